// SPDX-License-Identifier: MIT
// A temporary XDG configuration for the .reg stand-in of the registry.
#ifndef MIRROWEN_TESTS_SUPPORT_XDG_ENVIRONMENT_H
#define MIRROWEN_TESTS_SUPPORT_XDG_ENVIRONMENT_H

#include <string>
#include <vector>

namespace mirrowen_test {

// While it lives, HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS point into a
// fresh temporary directory: XDG_CONFIG_HOME=<root>/home and
// XDG_CONFIG_DIRS=<root>/dir0:<root>/dir1:<root>/dir2, all empty at first.
// The variables are restored and the directory removed afterwards.
class XdgEnvironment {
public:
    XdgEnvironment();
    ~XdgEnvironment();
    XdgEnvironment(const XdgEnvironment&) = delete;
    XdgEnvironment& operator=(const XdgEnvironment&) = delete;

    const std::string& Root() const { return root_; }
    // The per-user hive's file.
    std::string UserFile() const;
    // The machine-wide hive's file in directory `index` of XDG_CONFIG_DIRS.
    std::string SystemFile(int index) const;

private:
    struct Saved {
        std::string name;
        bool set;
        std::string value;
    };
    std::string root_;
    std::vector<Saved> saved_;
};

// Writes `bytes` to `path`, creating its directories.
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace mirrowen_test

#endif
