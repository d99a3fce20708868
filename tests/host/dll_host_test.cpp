// SPDX-License-Identifier: MIT
// Mirrowen.dll as a print host uses it: loaded with LoadLibraryW, the
// functions resolved by their undecorated names with GetProcAddress and
// called with the calling convention of mirrowen.h. The host knows the DLL
// only by name; it finds it beside the test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "hive_writer.h"
#include "mirrowen.h"
#include "settings/settings_keys.h"
#include "scratch_directory.h"
#include "test_bitmap.h"

namespace {

using GetTemperFollowValueFn = std::int32_t(MIRROWEN_CALL*)(RgbTriple*, std::int32_t*);
using BmpBufferConvertFn = std::int32_t(MIRROWEN_CALL*)(const BmpBuffer*, RgbTriple*, std::int32_t);
using BmpPathConvertFn = std::int32_t(MIRROWEN_CALL*)(const char*, const char*, RgbTriple*,
                                                      std::int32_t);

// The DLL, loaded for one test and unloaded afterwards.
class LoadedDll {
public:
    LoadedDll() : module_(LoadLibraryW(L"Mirrowen.dll")) {}
    ~LoadedDll() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    LoadedDll(const LoadedDll&) = delete;
    LoadedDll& operator=(const LoadedDll&) = delete;

    HMODULE Module() const { return module_; }

    template <typename Fn>
    Fn Resolve(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};

// Converts one white pixel at the setting 5000 with the factors unset.
void ExpectWhiteAt5000(BmpBufferConvertFn convert) {
    std::uint8_t pixels[4] = {255, 255, 255, 7};
    BmpBuffer image = {1, 1, 24, pixels};
    RgbTriple factors = {0, 0, 0};
    ASSERT_EQ(convert(&image, &factors, 5000), 0);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 245);
    EXPECT_EQ(pixels[2], 249);
    EXPECT_EQ(pixels[3], 7);
    EXPECT_EQ(factors.red, 1.0);
}

TEST(DllHostTest, ResolvesTheFunctionsByTheirUndecoratedNames) {
    const LoadedDll dll;
    ASSERT_NE(dll.Module(), nullptr) << "LoadLibraryW failed with " << GetLastError();
    EXPECT_NE(dll.Resolve<GetTemperFollowValueFn>("GetTemperFollowValue"), nullptr);
    EXPECT_NE(dll.Resolve<BmpBufferConvertFn>("BmpBufferConvert"), nullptr);
    EXPECT_NE(dll.Resolve<BmpPathConvertFn>("BmpPathConvert"), nullptr);
}

TEST(DllHostTest, ConvertsAnImage) {
    const LoadedDll dll;
    ASSERT_NE(dll.Module(), nullptr);
    const auto convert = dll.Resolve<BmpBufferConvertFn>("BmpBufferConvert");
    ASSERT_NE(convert, nullptr);
    ExpectWhiteAt5000(convert);
    // A refused call returns through the same convention.
    RgbTriple factors = {0.5, 0.5, 0.5};
    EXPECT_EQ(convert(nullptr, &factors, 5000), -1);
    EXPECT_EQ(factors.red, 0.5);
}

TEST(DllHostTest, ConvertsABitmapFile) {
    const LoadedDll dll;
    ASSERT_NE(dll.Module(), nullptr);
    const auto convert = dll.Resolve<BmpPathConvertFn>("BmpPathConvert");
    ASSERT_NE(convert, nullptr);
    const mirrowen_test::ScratchDirectory dir;
    const std::string source = dir.File("source.bmp");
    const std::string destination = dir.File("destination.bmp");
    const mirrowen_test::Bytes bitmap = mirrowen_test::Bitmap(5, 3);
    mirrowen_test::WriteBytes(source, bitmap);
    RgbTriple factors = {0.5, 0.25, 1};
    ASSERT_EQ(convert(source.c_str(), destination.c_str(), &factors, 0), 0);
    EXPECT_EQ(mirrowen_test::ReadBytes(destination),
              mirrowen_test::Converted(bitmap, 0.5, 0.25, 1));
    // The runtime's error number from opening a missing source.
    EXPECT_EQ(convert(dir.File("missing.bmp").c_str(), destination.c_str(), &factors, 0), 2);
}

TEST(DllHostTest, ReadsTheSettingsFromTheRegistry) {
    const std::unique_ptr<mirrowen_test::HiveWriter> writer = mirrowen_test::MakeHiveWriter();
    const std::u16string colorFollow = mirrowen::kColorFollowKey;
    const std::u16string printer = mirrowen::kPrinterKey;
    writer->SetDword(mirrowen::Hive::kCurrentUser, colorFollow, mirrowen::kModeValue,
                     mirrowen::kModeAutomatic);
    writer->SetDword(mirrowen::Hive::kLocalMachine, printer, mirrowen::kSensorCctValue, 6500);
    writer->SetString(mirrowen::Hive::kLocalMachine, printer, mirrowen::kRedFactorValue, u"0.9");
    writer->SetString(mirrowen::Hive::kLocalMachine, printer, mirrowen::kGreenFactorValue, u"0.95");
    writer->SetString(mirrowen::Hive::kLocalMachine, printer, mirrowen::kBlueFactorValue, u"1");

    const LoadedDll dll;
    ASSERT_NE(dll.Module(), nullptr);
    const auto getSettings = dll.Resolve<GetTemperFollowValueFn>("GetTemperFollowValue");
    ASSERT_NE(getSettings, nullptr);
    RgbTriple factors = {7, 7, 7};
    std::int32_t cct = 7;
    EXPECT_EQ(getSettings(&factors, &cct), 0);
    EXPECT_EQ(cct, 6500);
    EXPECT_EQ(factors.red, 0.9);
    EXPECT_EQ(factors.green, 0.95);
    EXPECT_EQ(factors.blue, 1.0);

    writer->DeleteKey(mirrowen::Hive::kCurrentUser, colorFollow);
    EXPECT_EQ(getSettings(&factors, &cct), MIRROWEN_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(cct, 5000);
}

// The entry routine reports success for every reason: loading again after
// unloading works, and threads that start and end while the DLL is loaded
// (thread attach and detach) leave it working.
TEST(DllHostTest, WorksAfterReloadingAndAcrossThreads) {
    for (int load = 0; load < 2; ++load) {
        const LoadedDll dll;
        ASSERT_NE(dll.Module(), nullptr) << "load " << load;
        const auto convert = dll.Resolve<BmpBufferConvertFn>("BmpBufferConvert");
        ASSERT_NE(convert, nullptr);
        std::thread worker([convert] { ExpectWhiteAt5000(convert); });
        worker.join();
        ExpectWhiteAt5000(convert);
    }
}

// One string of the version resource's U.S. English, Unicode block.
std::wstring VersionString(const std::vector<std::uint8_t>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
        return L"(missing)";
    }
    return std::wstring(static_cast<const wchar_t*>(value));
}

std::wstring Wide(const char* text) { return std::wstring(text, text + std::string(text).size()); }

// The version resource of a shipped file: the project's version, name, maker
// and licence, and the file's own type and name.
void ExpectVersionResource(const std::wstring& path, DWORD fileType, const wchar_t* fileName) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<std::uint8_t> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(MIRROWEN_VERSION_MINOR, MIRROWEN_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, MIRROWEN_VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, fileType);

    EXPECT_EQ(VersionString(info, L"ProductName"), L"Mirrowen");
    EXPECT_EQ(VersionString(info, L"OriginalFilename"), fileName);
    EXPECT_EQ(VersionString(info, L"FileVersion"), Wide(MIRROWEN_VERSION));
    EXPECT_EQ(VersionString(info, L"ProductVersion"), Wide(MIRROWEN_VERSION));
    EXPECT_EQ(VersionString(info, L"CompanyName"), L"The Mirrowen authors");
    const std::wstring copyright = VersionString(info, L"LegalCopyright");
    EXPECT_EQ(copyright.rfind(L"Copyright (c) ", 0), 0u) << copyright.c_str();
    EXPECT_NE(copyright.find(L" The Mirrowen authors "), std::wstring::npos) << copyright.c_str();
    EXPECT_NE(copyright.find(L"MIT"), std::wstring::npos) << copyright.c_str();
}

// The folder of the loaded DLL, with a trailing backslash.
std::wstring FolderOf(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) {
        return L"";
    }
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

TEST(DllHostTest, CarriesTheLibrarysNameAndVersion) {
    const LoadedDll dll;
    ASSERT_NE(dll.Module(), nullptr);
    const std::wstring folder = FolderOf(dll.Module());
    ASSERT_FALSE(folder.empty());
    ExpectVersionResource(folder + L"Mirrowen.dll", VFT_DLL, L"Mirrowen.dll");
}

// The command, built beside the DLL, carries the same resource as a program.
TEST(DllHostTest, CommandCarriesTheVersionResource) {
    const LoadedDll dll;
    ASSERT_NE(dll.Module(), nullptr);
    const std::wstring folder = FolderOf(dll.Module());
    ASSERT_FALSE(folder.empty());
    ExpectVersionResource(folder + L"mirrowen.exe", VFT_APP, L"mirrowen.exe");
}

}  // namespace
