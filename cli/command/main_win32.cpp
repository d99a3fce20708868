// SPDX-License-Identifier: MIT
// mirrowen.exe: the colour-temperature conversion of the library, on the
// command line.
//
// The command works in UTF-8 throughout. Its arguments are taken from the
// wide-character command line, so every file name arrives whole whatever the
// code page; the application manifest (mirrowen.exe.manifest) makes UTF-8 the
// process's code page where Windows honours it (version 1903 and later), so
// that the library and the C runtime take the same UTF-8 paths.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>

#include "cli/command/mirrowen_command.h"
#include "cli/platform/file_system.h"
#include "cli/platform/wide_text_win32.h"

namespace {

// While it lives, a console shows the command's UTF-8 messages as UTF-8.
class Utf8Console {
public:
    Utf8Console() : before_(GetConsoleOutputCP()) {
        if (before_ != 0 && before_ != CP_UTF8) {
            SetConsoleOutputCP(CP_UTF8);
        }
    }
    ~Utf8Console() {
        if (before_ != 0 && before_ != CP_UTF8) {
            SetConsoleOutputCP(before_);
        }
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT before_;  // 0 without a console
};

}  // namespace

int main() {
    // Image data passes through standard input and output unchanged.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    mirrowen_cli::Arguments args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide != nullptr && i < count; ++i) {
        args.push_back(mirrowen_cli::Utf8FromWide(wide[i], wcslen(wide[i])));
    }
    LocalFree(wide);
    const Utf8Console utf8;
    const mirrowen_cli::Console console{std::cin, std::cout, std::cerr,
                                        mirrowen_cli::StandardErrorIsTerminal()};
    const int code = mirrowen_cli::RunMirrowen(args, console);
    std::cout.flush();
    return code;
}
