// SPDX-License-Identifier: MIT
// mirrowen, the CUPS filter: converts the job's raster pages at the
// colour-follow setting the job follows, as BmpBufferConvert converts them.
//
//   mirrowen job-id user title copies options [file]
//
// The raster (PWG, Apple or CUPS raster) comes from `file` or standard
// input and goes to standard output in the form FINAL_CONTENT_TYPE names,
// or in the input's own form when a driver follows. Messages are ERROR:,
// WARNING:, INFO:, DEBUG: and PAGE: lines on standard error; the exit
// status is 0 when every page was written, 1 otherwise, a cancel included.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cancel_signal.h"
#include "descriptor_stream.h"
#include "filter_arguments.h"
#include "filter_messages.h"
#include "follow_request.h"
#include "job_settings.h"
#include "page_log.h"
#include "peak_memory.h"
#include "ppd_defaults.h"
#include "raster_input.h"
#include "raster_pass.h"

namespace {

using namespace mirrowen_filter;

int Fail(const std::string& message) {
    WriteMessage("ERROR: " + message);
    return 1;
}

// Why a stream stopped early, for the ERROR line.
std::string StreamProblem(const DescriptorState& state, const char* what) {
    if (state.error != 0) {
        return std::string(" (") + what + ": " + std::strerror(state.error) + ")";
    }
    return "";
}

// The defaults of the queue's PPD options, when CUPS names a PPD.
PpdDefaults QueueDefaults() {
    PpdDefaults defaults;
    const char* ppd = std::getenv("PPD");
    std::string error;
    if (ppd != nullptr && ppd[0] != '\0' && !ReadPpdDefaults(ppd, &defaults, &error)) {
        WriteMessage("WARNING: cannot read the PPD " + Shown(ppd) + ": " + Shown(error) +
                     "; its option defaults are not followed");
    }
    return defaults;
}

// The setting to convert at, with its messages; false when the job must
// fail.
bool ChooseSetting(const FilterCommandLine& line, JobSetting* setting) {
    FollowRequest request;
    std::string error;
    if (!ParseFollowRequest(line.options, QueueDefaults(), &request, &error)) {
        WriteMessage("ERROR: " + error);
        return false;
    }
    if (!request.unusableDefault.empty()) {
        WriteMessage("WARNING: " + request.unusableDefault + "; the pages pass unchanged");
        setting->convert = false;
        return true;
    }
    std::vector<std::string> messages;
    ReadJobSetting(request, setting, &messages);
    for (const std::string& message : messages) {
        WriteMessage(message);
    }
    if (!setting->convert) {
        return true;
    }
    if (!request.grayOption.empty()) {
        WriteMessage("INFO: " + request.grayOption + " prints gray: the pages pass unchanged");
        setting->convert = false;
        return true;
    }
    switch (EffectOf(*setting)) {
        case SettingEffect::kRefused:
            WriteMessage("ERROR: BmpBufferConvert refuses the setting " +
                         std::to_string(setting->cct));
            return false;
        case SettingEffect::kUnchanged:
            WriteMessage("DEBUG: the setting " + std::to_string(setting->cct) +
                         " changes no pixel: the pages pass through unchanged");
            setting->convert = false;
            return true;
        case SettingEffect::kChanges: break;
    }
    return true;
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
    PassOptions options;
    if (!ChooseSetting(line, &options.setting)) {
        return 1;
    }
    options.cancelled = CancelRequested;
    const char* finalType = std::getenv("FINAL_CONTENT_TYPE");
    options.finalContentType = finalType;
    if (CountsPages(std::getenv("CONTENT_TYPE"), finalType)) {
        options.pageDone = [&line](unsigned page) { WriteMessage(PageLine(page, line.copies)); };
    }

    int inputFd = STDIN_FILENO;
    if (!line.inputPath.empty()) {
        // Without waiting: a FIFO waits for its writer in the reads, where
        // a cancel is let in, not in the open.
        inputFd = open(line.inputPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (inputFd < 0) {
            return Fail("cannot open " + Shown(line.inputPath) + ": " + std::strerror(errno));
        }
    }
    DescriptorSource source(inputFd);
    DescriptorSink sink(STDOUT_FILENO);
    RasterInput input(source);
    if (!input.Open()) {
        if (source.state().cancelled) {
            WriteMessage("DEBUG: cancelled before the first page");
            return 1;
        }
        return Fail("the input is not a raster stream (PWG, Apple or CUPS raster)" +
                    StreamProblem(source.state(), "reading"));
    }
    const PassResult pass = CopyRasterPages(input, sink, options, WriteMessage);
    if (pass.cancelled || source.state().cancelled || sink.state().cancelled) {
        WriteMessage("DEBUG: cancelled after " + std::to_string(pass.pages) + " page(s)");
        return 1;
    }
    if (!pass.ok) {
        return Fail(pass.error + StreamProblem(source.state(), "reading") +
                    StreamProblem(sink.state(), "writing"));
    }
    if (pass.trailingBytes > 0) {
        WriteMessage("WARNING: " + std::to_string(pass.trailingBytes) + " byte(s) after page " +
                     std::to_string(pass.pages) + " begin no page: they were left out");
    }
    WriteMessage("DEBUG: " + std::to_string(pass.pages) + " page(s) written; peak memory " +
                 std::to_string(PeakKilobytes()) + " KiB");
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
