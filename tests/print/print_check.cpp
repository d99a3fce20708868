// SPDX-License-Identifier: MIT
// The print-path test's helper: waits for CUPS jobs and compares what the
// printer received through the filter with the library's conversion of
// what it received without it.
//
//   print_check wait QUEUE JOB-ID SECONDS
//       prints the job's state once it is stopped, canceled, aborted or
//       completed (exit 0), or "timeout" (exit 1)
//   print_check compare RECEIVED CONTROL unchanged
//   print_check compare RECEIVED CONTROL CCT RED GREEN BLUE
//       exit 0 when RECEIVED holds CONTROL's pages with the same headers and
//       every byte the same, or for a setting with every 8-bit RGB page as
//       BmpBufferConvert converts it at CCT with the factors (some byte
//       must change then) and every other page the same
//   print_check raster OUT pwg|apple|cups2|cups3 TYPE...
//       writes one patterned 300 x 200 page of each PWG type (srgb_8, ...)
//   print_check counts QUEUE JOB-ID
//       prints the job's job-impressions-completed and
//       job-media-sheets-completed
#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_raster.h"

namespace {

using mirrowen_test::RasterPage;

// The switch has no default, so a compiler can warn when a state is not handled; the return below
// it covers values outside the enumeration.
const char* StateName(ipp_jstate_t state) {
    switch (state) {
        case IPP_JSTATE_PENDING: return "pending";
        case IPP_JSTATE_HELD: return "held";
        case IPP_JSTATE_PROCESSING: return "processing";
        case IPP_JSTATE_STOPPED: return "stopped";
        case IPP_JSTATE_CANCELED: return "canceled";
        case IPP_JSTATE_ABORTED: return "aborted";
        case IPP_JSTATE_COMPLETED: return "completed";
    }
    return "unknown";
}

int Wait(const char* queue, int id, int seconds) {
    // The steady clock keeps the limit right when the system time is changed. With 0 seconds the
    // loop is not entered and the result is a timeout.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Also what a timeout reports for a job that was never found in the queue.
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    while (std::chrono::steady_clock::now() < deadline) {
        cups_job_t* jobs = nullptr;
        // Finished jobs must be in the list, or a completed job would drop out of it and the wait
        // would run into its limit. The 0 asks for the jobs of every user. On failure the count is
        // -1, so the loop below is skipped and the next round asks again.
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < count; ++i) {
            if (jobs[i].id == id) {
                state = jobs[i].state;
            }
        }
        cupsFreeJobs(count, jobs);
        // Relies on the numeric order of the IPP job states: pending, held and processing lie
        // below stopped; canceled, aborted and completed lie above it.
        if (state >= IPP_JSTATE_STOPPED) {
            std::printf("%s\n", StateName(state));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("timeout (%s)\n", StateName(state));
    return 1;
}

// The first differing byte of two pages, or -1.
long FirstDifference(const RasterPage& a, const RasterPage& b) {
    // Pages of different length count as differing from byte 0, without a search for the place.
    if (a.pixels.size() != b.pixels.size()) {
        return 0;
    }
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] != b.pixels[i]) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Works through the pages in order and stops at the first difference. The setting and the factors
// matter only when `convert` is true; otherwise each page must equal its control.
int Compare(const char* receivedPath, const char* controlPath, bool convert, std::int32_t cct,
            RgbTriple factors) {
    std::vector<RasterPage> received;
    std::vector<RasterPage> control;
    if (!mirrowen_test::ReadRasterFile(receivedPath, &received)) {
        std::printf("cannot read the raster stream %s\n", receivedPath);
        return 1;
    }
    if (!mirrowen_test::ReadRasterFile(controlPath, &control)) {
        std::printf("cannot read the raster stream %s\n", controlPath);
        return 1;
    }
    // Two streams without pages would otherwise count as equal, and a print that produced nothing
    // would pass.
    if (received.size() != control.size() || control.empty()) {
        std::printf("%zu pages received, %zu in the control\n", received.size(), control.size());
        return 1;
    }
    std::size_t converted = 0;
    std::size_t changed = 0;
    for (std::size_t p = 0; p < control.size(); ++p) {
        if (!mirrowen_test::SameHeader(received[p].header, control[p].header)) {
            std::printf("page %zu: the headers differ\n", p + 1);
            return 1;
        }
        // Starts as a copy of the control page and stays one unless the page is converted, so the
        // comparison below serves both cases.
        RasterPage expected = control[p];
        if (convert && mirrowen_test::IsRgb8Page(control[p].header)) {
            if (!mirrowen_test::ConvertedPage(control[p], cct, factors, &expected)) {
                std::printf("BmpBufferConvert fails at setting %d\n", cct);
                return 1;
            }
            ++converted;
            for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
                // Adds 1 for each byte the conversion alters in the control page, not for
                // differences in the received one. A 300 x 200 page of 8-bit RGB can add 180000 at
                // most.
                changed += expected.pixels[i] != control[p].pixels[i];
            }
        }
        const long at = FirstDifference(received[p], expected);
        if (at >= 0) {
            // Pages are numbered from 1, bytes from 0. A received page too short to have the byte
            // shows -1, which no real byte can be.
            std::printf(
                "page %zu: byte %ld is %d, expected %d (control %d)\n", p + 1, at,
                at < static_cast<long>(received[p].pixels.size()) ? received[p].pixels[at] : -1,
                expected.pixels[at], control[p].pixels[at]);
            return 1;
        }
    }
    std::printf("%zu pages equal, %zu of them converted, %zu bytes changed by the conversion\n",
                control.size(), converted, changed);
    // If the conversion leaves each byte as it was, a filter that did nothing would match as well,
    // so such a run has to fail.
    if (convert && changed == 0) {
        std::printf("but the conversion changed no byte: the comparison shows nothing\n");
        return 1;
    }
    return 0;
}

int Raster(const char* path, const char* form, int count, char** types) {
    std::vector<RasterPage> pages;
    for (int i = 0; i < count; ++i) {
        // The index serves as the page's seed, so a list naming one type twice gives the two pages
        // different seeds, 0 and 1 for instance.
        pages.push_back(mirrowen_test::PatternPage(types[i], 300, 200, static_cast<unsigned>(i)));
    }
    const std::string name = form;
    // A form other than the three named here is written as PWG raster; the word is not checked.
    const cups_mode_t mode = name == "apple"   ? CUPS_RASTER_WRITE_APPLE
                             : name == "cups2" ? CUPS_RASTER_WRITE_COMPRESSED
                             : name == "cups3" ? CUPS_RASTER_WRITE
                                               : CUPS_RASTER_WRITE_PWG;
    const mirrowen_test::Bytes bytes = mirrowen_test::WriteRaster(pages, mode);
    // Binary mode keeps the bytes from being changed by line-ending translation.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened is reported here too, since writing to a failed stream
    // leaves it failed.
    return out ? 0 : 1;
}

int Counts(const char* queue, int id) {
    char uri[HTTP_MAX_URI];
    // Builds the printer's URI with the queue name percent-encoded where needed. The job is then
    // named by this URI together with job-id.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // cupsDoRequest frees the request, so only the response is left to delete, on the failure path
    // as well.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // The successful IPP statuses end at IPP_STATUS_OK_CONFLICTING; anything above it is an error,
    // even when a response came back.
    if (response == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        std::printf("cannot get job %d: %s\n", id, cupsLastErrorString());
        ippDelete(response);
        return 1;
    }
    // -1 is printed for an attribute the response does not have as an integer, which keeps it
    // apart from a real count of 0.
    int counts[2] = {-1, -1};
    const char* names[2] = {"job-impressions-completed", "job-media-sheets-completed"};
    for (int i = 0; i < 2; ++i) {
        if (ipp_attribute_t* attribute = ippFindAttribute(response, names[i], IPP_TAG_INTEGER)) {
            counts[i] = ippGetInteger(attribute, 0);
        }
    }
    ippDelete(response);
    std::printf("%d %d\n", counts[0], counts[1]);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: print_check wait QUEUE JOB-ID SECONDS\n"
                 "       print_check compare RECEIVED CONTROL unchanged|CCT RED GREEN BLUE\n"
                 "       print_check raster OUT pwg|apple|cups2|cups3 TYPE...\n"
                 "       print_check counts QUEUE JOB-ID\n");
    // Differs from the 1 of a failed check, so a script can tell a wrong call from a wrong result.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string action = argc > 1 ? argv[1] : "";
    if (action == "wait" && argc == 5) {
        return Wait(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    // Must match the word exactly: five arguments with anything else in this place end in the
    // usage text. The factors given here are not used.
    if (action == "compare" && argc == 5 && std::strcmp(argv[4], "unchanged") == 0) {
        return Compare(argv[2], argv[3], false, 0, RgbTriple{1, 1, 1});
    }
    if (action == "compare" && argc == 8) {
        const RgbTriple factors = {std::strtod(argv[5], nullptr), std::strtod(argv[6], nullptr),
                                   std::strtod(argv[7], nullptr)};
        return Compare(argv[2], argv[3], true, std::atoi(argv[4]), factors);
    }
    if (action == "counts" && argc == 4) {
        return Counts(argv[2], std::atoi(argv[3]));
    }
    if (action == "raster" && argc >= 5) {
        // The types begin at argv[4]: "raster out pwg srgb_8 sgray_8" has an argc of 6, which
        // leaves a count of 2.
        return Raster(argv[2], argv[3], argc - 4, argv + 4);
    }
    return Usage();
}
