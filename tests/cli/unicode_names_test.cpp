// SPDX-License-Identifier: MIT
// Windows: file names beyond the ANSI code page. mirrowen.exe carries a
// manifest that makes UTF-8 its code page and takes its arguments as wide
// text; the command opens its files through the wide-character functions,
// so that any name works, in a process without that manifest too (this
// test program).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "chart_files.h"

namespace {

// Japanese and Hebrew: no single legacy code page has both.
const std::string kName =
    "\xE3\x83\x81\xE3\x83\xA3\xE3\x83\xBC\xE3\x83\x88-\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
const std::wstring kWideName = L"\u30C1\u30E3\u30FC\u30C8-\u05E9\u05DC\u05D5\u05DD";

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path().wstring();
}

// Runs mirrowen.exe with `arguments` in `folder`, standard input from the
// file `in` when given and standard output into `out` when given; its exit
// code, and what it wrote to standard error in `*err`.
DWORD RunMirrowenExe(const std::wstring& folder, const std::wstring& arguments, std::string* err,
                     const std::wstring& in = L"", const std::wstring& out = L"") {
    const std::wstring program = ProgramFolder() + L"\\mirrowen.exe";
    std::wstring line = L"\"" + program + L"\" " + arguments;
    const std::wstring errFile = folder + L"\\stderr.txt";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE errHandle = CreateFileW(errFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, 0, nullptr);
    HANDLE inHandle = in.empty() ? GetStdHandle(STD_INPUT_HANDLE)
                                 : CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                                               OPEN_EXISTING, 0, nullptr);
    HANDLE outHandle = out.empty() ? errHandle
                                   : CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                                 &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inHandle;
    startup.hStdOutput = outHandle;
    startup.hStdError = errHandle;
    PROCESS_INFORMATION process = {};
    DWORD code = 9999;
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.c_str(), &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(errHandle);
    if (!in.empty()) {
        CloseHandle(inHandle);
    }
    if (!out.empty()) {
        CloseHandle(outHandle);
    }
    std::ifstream said(std::filesystem::path(errFile), std::ios::binary);
    *err = std::string(std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>());
    return code;
}

TEST(UnicodeNamesTest, TheCommandTakesAnyName) {
    ScratchDirectory dir;
    const std::wstring folder = std::filesystem::path(dir.Path()).wstring();
    std::string err;
    ASSERT_EQ(RunMirrowenExe(folder, L"chart \"" + kWideName + L".bmp\"", &err), 0u) << err;
    ASSERT_EQ(RunMirrowenExe(folder,
                             L"convert --cct 5000 \"" + kWideName + L".bmp\" \"" + kWideName +
                                 L"-warm.bmp\"",
                             &err),
              0u)
        << err;
    // The status line names the files in UTF-8.
    EXPECT_NE(err.find("converted '" + kName + ".bmp' to '" + kName +
                       "-warm.bmp' at setting 5000"),
              std::string::npos)
        << err;
    const std::filesystem::path warm = std::filesystem::path(folder) / (kWideName + L"-warm.bmp");
    std::ifstream file(warm, std::ios::binary);
    ASSERT_TRUE(file.is_open());
    const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, ConvertedChartFile(5000, {1, 1, 1}));
}

// Standard input and output in binary mode: the bitmap's bytes (CR, LF and
// Ctrl-Z among them) pass unchanged.
TEST(UnicodeNamesTest, PipesCarryBinaryImages) {
    ScratchDirectory dir;
    const std::wstring folder = std::filesystem::path(dir.Path()).wstring();
    ASSERT_EQ(RunCommand({"chart", "-q", dir.File("chart.bmp")}), 0);
    std::string err;
    ASSERT_EQ(RunMirrowenExe(folder, L"convert - - --cct 5000", &err, folder + L"\\chart.bmp",
                             folder + L"\\piped.bmp"),
              0u)
        << err;
    EXPECT_EQ(FileBytes(dir.File("piped.bmp")), ConvertedChartFile(5000, {1, 1, 1}));
    EXPECT_NE(err.find("converted standard input to standard output"), std::string::npos) << err;
}

TEST(UnicodeNamesTest, WithoutTheManifestAnyNameWorksToo) {
    if (GetACP() == CP_UTF8) {
        GTEST_SKIP() << "this system's code page is UTF-8 already";
    }
    ScratchDirectory dir;
    const std::string chart = (std::filesystem::u8path(dir.Path()) / (kName + ".bmp")).u8string();
    const std::string warm =
        (std::filesystem::u8path(dir.Path()) / (kName + "-warm.bmp")).u8string();
    ASSERT_EQ(RunCommand({"chart", "-q", chart}), 0);
    std::string err;
    EXPECT_EQ(RunCommand({"convert", chart, warm, "--cct", "5000"}, nullptr, &err), 0) << err;
    std::ifstream file(std::filesystem::u8path(warm), std::ios::binary);
    ASSERT_TRUE(file.is_open());
    const Bytes bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, ConvertedChartFile(5000, {1, 1, 1}));
}

}  // namespace
