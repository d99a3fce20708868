// SPDX-License-Identifier: MIT
// Through libcups's PPD interface, the one that reads a queue's PPD in a
// filter, which libcups marks deprecated. The file is opened here, so that
// what is not a regular file is refused without waiting (opening a FIFO
// waits for a writer, with SIGTERM held back), and the two options' own
// defaults are read as the PPD writes them.
#include "ppd_defaults.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/file.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "job_options.h"

namespace mirrowen_filter {

namespace {

const char kNotRegular[] = "it is not a regular file";

std::string MarkedChoice(ppd_file_t* ppd, const char* option) {
    const ppd_choice_t* choice = ppdFindMarkedChoice(ppd, option);
    return choice != nullptr ? choice->choice : "";
}

// The text of the option's *Default line, or "" when the PPD has no such
// option. libcups keeps at most PPD_MAX_NAME - 1 bytes of it: a text of
// that length may have been cut, and gets "..." so that it is never taken
// for a value. (libcups's own reading of a custom default, custom_int,
// wraps numbers outside 32 bits and reads what is no number as 0.)
std::string DefaultText(ppd_file_t* ppd, const char* option) {
    const ppd_option_t* found = ppdFindOption(ppd, option);
    if (found == nullptr) {
        return "";
    }
    const std::size_t size = strnlen(found->defchoice, sizeof found->defchoice);
    std::string text(found->defchoice, size);
    if (size >= sizeof found->defchoice - 1) {
        text += "...";
    }
    return text;
}

// `path` open for reading when it is a regular file, or -1 with `*error`
// set. Links are followed: a queue's PPD in /etc/cups/ppd is a regular
// file, but one that cupsfilter -p names is often a link into a driver's
// folder, and reading through a link changes nothing. What is not a
// regular file is refused before it is opened; the open does not wait, and
// what it opened is looked at again, in case the name changed in between.
int OpenRegularFile(const std::string& path, std::string* error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        *error = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = kNotRegular;
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = kNotRegular;
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool ReadPpdDefaults(const std::string& path, PpdDefaults* defaults, std::string* error) {
    const int fd = OpenRegularFile(path, error);
    if (fd < 0) {
        return false;
    }
    // The file closes the descriptor with it (a compressed PPD is read too).
    cups_file_t* file = cupsFileOpenFd(fd, "r");
    if (file == nullptr) {
        *error = std::strerror(errno != 0 ? errno : EIO);
        close(fd);
        return false;
    }
    ppd_file_t* ppd = ppdOpen2(file);
    cupsFileClose(file);
    if (ppd == nullptr) {
        int line = 0;
        const ppd_status_t status = ppdLastError(&line);
        *error = std::string(ppdErrorString(status)) + " (line " + std::to_string(line) + ")";
        return false;
    }
    ppdMarkDefaults(ppd);
    defaults->follow = DefaultText(ppd, mirrowen::kFollowPpdOption);
    defaults->setting = DefaultText(ppd, mirrowen::kSettingPpdOption);
    defaults->colorModel = MarkedChoice(ppd, mirrowen::kColorModelOption);
    ppdClose(ppd);
    return true;
}

}  // namespace mirrowen_filter

#pragma GCC diagnostic pop
