// SPDX-License-Identifier: MIT
#include "cli/printer/cups_queue.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cli/printer/child_process.h"

namespace mirrowen_cli {

namespace {

bool ReadWholeFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A private file (in TMPDIR, /tmp without it), removed when this object goes.
class TemporaryFile {
public:
    ~TemporaryFile() {
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }
    bool Write(const std::string& text, std::ostream& err) {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern =
            std::string(dir != nullptr && dir[0] == '/' ? dir : "/tmp") + "/mirrowen-XXXXXX.ppd";
        const int fd = mkstemps(pattern.data(), 4);
        if (fd < 0) {
            err << "mirrowen printer: cannot make a file in " << pattern << "\n";
            return false;
        }
        path_ = pattern;
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = write(fd, text.data() + done, text.size() - done);
            if (put <= 0) {
                close(fd);
                err << "mirrowen printer: cannot write " << path_ << "\n";
                return false;
            }
            done += static_cast<std::size_t>(put);
        }
        if (close(fd) != 0) {
            err << "mirrowen printer: cannot write " << path_ << "\n";
            return false;
        }
        return true;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// `text` with every byte but letters, digits and - . _ ~ percent-encoded.
std::string PercentEncoded(const std::string& text) {
    std::string encoded;
    for (const char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            encoded += escaped;
        }
    }
    return encoded;
}

}  // namespace

bool RunCupsTool(const std::vector<std::string>& argv, std::ostream& err) {
    const ChildResult result = RunProgram(argv);
    if (result.started && result.exitCode == 0) {
        return true;
    }
    err << "mirrowen printer: " << argv[0] << " failed";
    if (result.started) {
        err << " (exit status " << result.exitCode << ")";
    }
    err << ":\n" << result.err;
    return false;
}

bool QueueExists(const std::string& queue) {
    const ChildResult result = RunProgram({"lpstat", "-p" + queue});
    return result.started && result.exitCode == 0;
}

// In the C locale lpstat -a says "QUEUE accepting requests since ..." or
// "QUEUE not accepting requests since ...".
bool QueueAccepting(const std::string& queue) {
    const ChildResult result = RunProgram({"lpstat", "-a" + queue}, true);
    const std::string accepting = queue + " accepting ";
    return result.started && result.exitCode == 0 &&
           result.out.compare(0, accepting.size(), accepting) == 0;
}

bool FetchQueuePpd(const std::string& queue, std::string* text, std::ostream& err) {
    TemporaryFile file;
    if (!file.Write("", err)) {
        return false;
    }
    const int fd = open(file.Path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        err << "mirrowen printer: cannot write " << file.Path() << "\n";
        return false;
    }
    const std::string resource = "/printers/" + PercentEncoded(queue) + ".ppd";
    const http_status_t status = cupsGetFd(CUPS_HTTP_DEFAULT, resource.c_str(), fd);
    const bool closed = close(fd) == 0;
    if (status != HTTP_STATUS_OK) {
        err << "mirrowen printer: cannot get the PPD of " << queue << ": " << httpStatus(status)
            << "\n";
        return false;
    }
    if (!closed || !ReadWholeFile(file.Path(), text)) {
        err << "mirrowen printer: cannot read the PPD of " << queue << "\n";
        return false;
    }
    return true;
}

bool LoadQueuePpd(const std::string& queue, const std::string& ppd,
                  const std::vector<std::string>& args, std::ostream& err) {
    TemporaryFile file;
    if (!file.Write(ppd, err)) {
        return false;
    }
    std::vector<std::string> lpadmin = {"lpadmin", "-p" + queue, "-P", file.Path()};
    lpadmin.insert(lpadmin.end(), args.begin(), args.end());
    return RunCupsTool(lpadmin, err);
}

std::string FilterProblem(const std::string& queue) {
    const ChildResult result = RunProgram({"lpstat", "-l", "-p" + queue}, true);
    for (const char* reason : {"cups-missing-filter", "cups-insecure-filter"}) {
        if (result.out.find(reason) != std::string::npos) {
            return reason;
        }
    }
    return "";
}

}  // namespace mirrowen_cli
