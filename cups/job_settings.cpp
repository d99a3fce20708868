// SPDX-License-Identifier: MIT
#include "job_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mirrowen_filter {

namespace {

// GetTemperFollowValue: colour follow off, or a manual setting of 0.
constexpr std::int32_t kFollowOff = MIRROWEN_FOLLOW_OFF;

std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// A folder made for one job and removed with everything put in it.
class PrivateFolder {
public:
    ~PrivateFolder() {
        if (!file_.empty()) {
            unlink(file_.c_str());
        }
        if (!inner_.empty()) {
            rmdir(inner_.c_str());
        }
        if (!root_.empty()) {
            rmdir(root_.c_str());
        }
    }

    // Makes <temporaryRoot>/mirrowen-XXXXXX/mirrowen/user.reg holding `text`.
    bool Make(const std::string& temporaryRoot, const std::string& text, std::string* error) {
        std::string pattern = temporaryRoot + "/mirrowen-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            *error = ErrnoText("cannot make a folder in", temporaryRoot);
            return false;
        }
        root_ = pattern;
        const std::string inner = root_ + "/mirrowen";
        if (mkdir(inner.c_str(), 0700) != 0) {
            *error = ErrnoText("cannot make", inner);
            return false;
        }
        inner_ = inner;
        const std::string file = inner_ + "/user.reg";
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = ErrnoText("cannot create", file);
            return false;
        }
        file_ = file;
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = write(fd, text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                *error = ErrnoText("cannot write", file_);
                close(fd);
                return false;
            }
            done += static_cast<std::size_t>(put);
        }
        if (close(fd) != 0) {
            *error = ErrnoText("cannot write", file_);
            return false;
        }
        return true;
    }

    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::string inner_;
    std::string file_;
};

// Sets a variable for the lifetime of this object, then puts back what was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        wasSet_ = old != nullptr;
        if (wasSet_) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (wasSet_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool wasSet_ = false;
    std::string old_;
};

std::string FactorsText(const RgbTriple& factors) {
    char text[96];
    std::snprintf(text, sizeof text, "%.17g, %.17g, %.17g", factors.red, factors.green,
                  factors.blue);
    return text;
}

}  // namespace

std::string UserSettingsFile(const FollowRequest& request) {
    // The mode values of AutoColorFollow: 0 off, 1 automatic, 2 manual.
    const std::uint32_t mode =
        request.mode == FollowMode::kOff ? 0 : request.mode == FollowMode::kAuto ? 1 : 2;
    std::string text =
        "Windows Registry Editor Version 5.00\n"
        "\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvel\\Ombrell\\ColorFollow]\n"
        "\"AutoColorFollow\"=dword:" +
        Hex8(mode) + "\n";
    if (request.mode == FollowMode::kManual && request.hasCct) {
        text += "\"ManualCCT\"=dword:" + Hex8(static_cast<std::uint32_t>(request.cct)) + "\n";
    }
    return text;
}

bool ReadJobSetting(const FollowRequest& request, const std::string& temporaryRoot,
                    JobSetting* setting, std::vector<std::string>* messages, std::string* error) {
    std::int32_t result = 0;
    std::int32_t cct = 0;
    RgbTriple factors = {0.0, 0.0, 0.0};
    {
        PrivateFolder folder;
        if (!folder.Make(temporaryRoot, UserSettingsFile(request), error)) {
            return false;
        }
        ScopedVariable home("XDG_CONFIG_HOME", folder.Root());
        result = GetTemperFollowValue(&factors, &cct);
    }
    if (request.mode != FollowMode::kManual && request.hasCct) {
        messages->push_back("WARNING: " + std::string(kCctOption) + "=" +
                            std::to_string(request.cct) + " is ignored: " + kFollowOption +
                            " is not manual");
    }
    if (result == MIRROWEN_FAILED) {
        *error = "GetTemperFollowValue failed";
        return false;
    }
    setting->convert = result != kFollowOff;
    setting->cct = cct;
    setting->factors = factors;
    if (result == kFollowOff) {
        messages->push_back(request.mode == FollowMode::kOff
                                ? "DEBUG: colour follow is off: the pages pass through unchanged"
                                : "DEBUG: the manual setting is 0: the pages pass through unchanged");
    } else if (result != MIRROWEN_OK) {
        if (request.mode == FollowMode::kManual && !request.hasCct) {
            messages->push_back("WARNING: " + std::string(kFollowOption) + "=manual without " +
                                kCctOption + ": converting at the default setting " +
                                std::to_string(cct));
        } else {
            messages->push_back("WARNING: the settings could not be read (result " +
                                std::to_string(result) + "): converting at the default setting " +
                                std::to_string(cct));
        }
    }
    if (setting->convert) {
        messages->push_back("DEBUG: converting at setting " + std::to_string(cct) +
                            " with factors " + FactorsText(factors));
    }
    return true;
}

}  // namespace mirrowen_filter
