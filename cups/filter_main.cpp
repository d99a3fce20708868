// SPDX-License-Identifier: MIT
// mirrowen, the CUPS filter: converts the job's raster pages at the
// colour-follow setting the job follows, as BmpBufferConvert converts them.
//
//   mirrowen job-id user title copies options [file]
//
// The raster comes from `file` or standard input and goes to standard
// output in the form FINAL_CONTENT_TYPE (or CONTENT_TYPE) names. Messages
// are ERROR:, WARNING: and DEBUG: lines on standard error; the exit status
// is 0 when every page was written, 1 otherwise, a cancel included.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cancel_signal.h"
#include "filter_arguments.h"
#include "filter_messages.h"
#include "job_settings.h"
#include "raster_pass.h"
#include "raster_stream.h"

namespace {

using namespace mirrowen_filter;

int Fail(const std::string& message) {
    WriteMessage("ERROR: " + message);
    return 1;
}

// What stopped a stream early, for the ERROR line.
std::string StreamProblem(const DescriptorState& state, const char* what) {
    if (state.error != 0) {
        return std::string(" (") + what + ": " + std::strerror(state.error) + ")";
    }
    return "";
}

int Run(int argc, const char* const* argv) {
    FilterCommandLine line;
    if (!ParseFilterCommandLine(argc, argv, &line)) {
        WriteMessage("Usage: mirrowen job-id user title copies options [file]");
        return 1;
    }
    if (!InstallCancelHandling()) {
        return Fail(std::string("cannot set up the signal handling: ") + std::strerror(errno));
    }
    FollowRequest request;
    std::string error;
    if (!ParseFollowRequest(line.options, &request, &error)) {
        return Fail(error);
    }
    cups_mode_t outputMode = CUPS_RASTER_WRITE_PWG;
    if (!ChooseOutputMode(std::getenv("FINAL_CONTENT_TYPE"), std::getenv("CONTENT_TYPE"),
                          &outputMode)) {
        return Fail("neither FINAL_CONTENT_TYPE nor CONTENT_TYPE is image/pwg-raster or image/urf");
    }

    JobSetting setting;
    std::vector<std::string> messages;
    ReadJobSetting(request, &setting, &messages);
    for (const std::string& message : messages) {
        WriteMessage(message);
    }
    if (setting.convert && !SettingConverts(setting)) {
        return Fail("BmpBufferConvert refuses the setting " + std::to_string(setting.cct));
    }

    DescriptorState input;
    input.fd = STDIN_FILENO;
    if (!line.inputPath.empty()) {
        input.fd = open(line.inputPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (input.fd < 0) {
            return Fail("cannot open " + line.inputPath + ": " + std::strerror(errno));
        }
    }
    DescriptorState output;
    output.fd = STDOUT_FILENO;
    cups_raster_t* in = OpenDescriptorRaster(&input, CUPS_RASTER_READ);
    if (in == nullptr) {
        if (input.cancelled) {
            WriteMessage("DEBUG: cancelled before the first page");
            return 1;
        }
        return Fail("the input is not a raster stream" + StreamProblem(input, "reading"));
    }
    cups_raster_t* out = OpenDescriptorRaster(&output, outputMode);
    if (out == nullptr) {
        cupsRasterClose(in);
        return Fail("cannot start the output" + StreamProblem(output, "writing"));
    }
    const PassResult pass = CopyRasterPages(in, out, setting, WriteMessage);
    cupsRasterClose(in);
    cupsRasterClose(out);
    if (input.cancelled || output.cancelled) {
        WriteMessage("DEBUG: cancelled after " + std::to_string(pass.pages) + " page(s)");
        return 1;
    }
    if (!pass.ok) {
        return Fail(pass.error + StreamProblem(input, "reading") +
                    StreamProblem(output, "writing"));
    }
    if (input.error != 0) {
        return Fail("reading the input failed after " + std::to_string(pass.pages) +
                    " page(s)" + StreamProblem(input, "reading"));
    }
    if (pass.pages == 0) {
        return Fail("no pages found");
    }
    WriteMessage("DEBUG: " + std::to_string(pass.pages) + " page(s) written");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
