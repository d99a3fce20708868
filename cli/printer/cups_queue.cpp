// SPDX-License-Identifier: MIT
#include "cli/printer/cups_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/common/printable.h"
#include "cli/platform/file_system.h"
#include "cli/printer/child_process.h"

namespace mirrowen_cli {

namespace {

// The most bytes of a PPD read (ReadPpdFile).
constexpr std::size_t kMaxPpdBytes = 16 << 20;

// libcups keeps only the latest error, so this has to be called before another request replaces
// it.
std::string LastIppError() { return cupsLastErrorString(); }

// The text of a file written by `fill`, which gets its descriptor.
template <typename Fill>
bool ReadThroughFile(Fill fill, std::string* text, std::string* error) {
    TemporaryFile file;
    if (!file.made()) {
        *error = file.error();
        return false;
    }
    // There is no O_CREAT: the file must already exist, made by TemporaryFile.
    const int fd = open(file.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot write " + Quoted(file.path()) + ": " + std::strerror(errno);
        return false;
    }
    const bool filled = fill(fd, error);
    // close comes first in the condition so that the descriptor is closed whether or not `fill`
    // succeeded. A write error can surface only here, but when `fill` has failed its own message
    // is kept.
    if (close(fd) != 0 && filled) {
        *error = "cannot write " + Quoted(file.path()) + ": " + std::strerror(errno);
        return false;
    }
    if (!filled) {
        return false;
    }
    Bytes bytes;
    bool tooLarge = false;
    std::string readError;
    // Reading back through ReadPpdFile applies the same size limit to a PPD from cupsd as to one
    // from a file.
    if (!ReadPpdFile(file.path(), &bytes, &tooLarge, &readError)) {
        *error = tooLarge ? "the PPD is larger than 16 MiB"
                          : "cannot read " + Quoted(file.path()) + ": " + readError;
        return false;
    }
    text->assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

bool ReadPpdFile(const std::string& path, Bytes* bytes, bool* tooLarge, std::string* error) {
    *tooLarge = false;
    // The limit is 16 << 20 = 16777216 bytes. One byte more is asked for, so that a file of
    // exactly that size passes and a larger one can be told by its size.
    if (!ReadWholeFile(path, bytes, error, nullptr, kMaxPpdBytes + 1)) {
        return false;
    }
    *tooLarge = bytes->size() > kMaxPpdBytes;
    // A file that is too large returns false without a message in `*error`, so callers look at
    // `*tooLarge` first, as ReadThroughFile does.
    return !*tooLarge;
}

CupsServer::~CupsServer() {
    // `http_` is still null when Connect was not called or failed.
    if (http_ != nullptr) {
        httpClose(http_);
    }
}

bool CupsServer::Connect(std::string* error) {
    const char* server = cupsServer();
    // The connection is blocking and gives up after 10000 milliseconds. The requests of this class
    // are sent on it, and the destructor closes it.
    http_ =
        httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr);
    if (http_ == nullptr) {
        *error = "cupsd cannot be reached at " + Quoted(server) + ": " + LastIppError();
        return false;
    }
    return true;
}

bool CupsServer::Queue(const std::string& queue, QueueState* state, std::string* error) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kWanted[] = {"printer-is-accepting-jobs", "printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                  kWanted);
    // cupsDoRequest frees the request, while the response is the caller's, so each way out of this
    // method deletes it.
    ipp_t* response = cupsDoRequest(http_, request, "/");
    const ipp_status_t status = cupsLastError();
    QueueState result;
    // An unknown queue is an answer, not a failure: the method returns true with `exists` false.
    // This test has to come before the general error test, which would also match.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        *state = result;
        return true;
    }
    // Statuses up to IPP_STATUS_OK_CONFLICTING are successes with remarks, such as ignored
    // attributes, and the response is still used.
    if (response == nullptr || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        *error = "cupsd does not say what the queue " + Quoted(queue) + " is: " + LastIppError();
        return false;
    }
    result.exists = true;
    ipp_attribute_t* accepting =
        ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // A response without the attribute counts as a queue that does not accept jobs.
    result.accepting = accepting != nullptr && ippGetBoolean(accepting, 0) != 0;
    if (ipp_attribute_t* reasons =
            ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        // The reasons are copied into strings because the attribute's text goes away with the
        // response below.
        for (int i = 0; i < ippGetCount(reasons); ++i) {
            result.reasons.emplace_back(ippGetString(reasons, i, nullptr));
        }
    }
    ippDelete(response);
    *state = result;
    return true;
}

bool CupsServer::QueuePpd(const std::string& queue, std::string* text, std::string* error) {
    char resource[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, resource, sizeof resource, "ipp", nullptr, "localhost", 0,
                     "/printers/%s.ppd", queue.c_str());
    // The resource alone: the path after the host.
    const char* path = std::strstr(resource, "/printers/");
    return ReadThroughFile(
        [&](int fd, std::string* why) {
            const http_status_t status = cupsGetFd(http_, path, fd);
            if (status != HTTP_STATUS_OK) {
                *why = "cannot get the PPD of " + Quoted(queue) + ": " + httpStatus(status);
                return false;
            }
            return true;
        },
        text, error);
}

bool CupsServer::DriverPpd(const std::string& name, std::string* text, std::string* error) {
    return ReadThroughFile(
        [&](int fd, std::string* why) {
            ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PPD);
            ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "ppd-name", nullptr,
                         name.c_str());
            // The PPD comes as data after the IPP response and is written to `fd`; the -1 means
            // that no file is sent with the request. Only the status matters here, so the response
            // is deleted unread.
            ipp_t* response = cupsDoIORequest(http_, request, "/", -1, fd);
            const ipp_status_t status = cupsLastError();
            ippDelete(response);
            if (status == IPP_STATUS_ERROR_NOT_FOUND) {
                *why = "cupsd has no driver " + Quoted(name) + " (lpinfo -m lists them)";
                return false;
            }
            if (status > IPP_STATUS_OK_CONFLICTING) {
                *why = "cannot get the PPD of the driver " + Quoted(name) + ": " + LastIppError();
                return false;
            }
            return true;
        },
        text, error);
}

bool RunLpadmin(const std::vector<std::string>& args, std::string* error) {
    std::vector<std::string> argv = {"lpadmin"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The C locale keeps lpadmin's messages, which end up in `*error`, independent of the user's
    // language.
    const ChildResult result = RunProgram(argv, true);
    if (result.started && result.exitCode == 0) {
        return true;
    }
    // When lpadmin did not start, this holds RunProgram's reason instead of lpadmin's own output.
    std::string said = result.err;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) {
        said.pop_back();
    }
    *error = "lpadmin failed";
    // An exit status exists only for a program that ran; -1 here means it did not exit by itself.
    if (result.started) {
        *error += " (exit status " + std::to_string(result.exitCode) + ")";
    }
    *error += ": " + Printable(said, 300);
    return false;
}

bool LoadQueuePpd(const std::string& queue, const std::string& ppd,
                  const std::vector<std::string>& args, std::string* error) {
    TemporaryFile file;
    std::string written;
    // The file is written only if it could be made, and the same test then picks which of the two
    // errors to report.
    if (!file.made() || !WriteWholeFile(file.path(), Bytes(ppd.begin(), ppd.end()), &written)) {
        *error =
            file.made() ? "cannot write " + Quoted(file.path()) + ": " + written : file.error();
        return false;
    }
    std::vector<std::string> lpadmin = {"-p" + queue, "-P", file.path()};
    lpadmin.insert(lpadmin.end(), args.begin(), args.end());
    // `file` is a local object, so it lives until lpadmin has finished with the path.
    return RunLpadmin(lpadmin, error);
}

}  // namespace mirrowen_cli
