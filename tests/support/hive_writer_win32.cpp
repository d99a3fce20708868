// SPDX-License-Identifier: MIT
// The hive writer for the Windows registry: values are written with
// RegSetValueExW into HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, below the
// vendor's key under SOFTWARE that both settings keys share, where every
// settings key of the tests lives. The writer removes that tree from both
// hives (and from both views of the machine's SOFTWARE key on 64-bit
// Windows) when it starts, so that each test starts from empty hives, and
// again when it ends. It is meant for a throwaway registry such as a fresh
// Wine prefix's: it discards whatever the tree held.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hive_writer.h"
#include "reg_text.h"

namespace mirrowen_test {

namespace {

// The vendor's key below SOFTWARE: what both settings keys start with, up
// to a backslash.
std::u16string SharedTree() {
    const std::u16string_view user = mirrowen::kColorFollowKey;
    const std::u16string_view machine = mirrowen::kPrinterKey;
    std::size_t end = 0;
    for (std::size_t i = 0; i < user.size() && i < machine.size() && user[i] == machine[i]; ++i) {
        end = user[i] == u'\\' ? i : end;
    }
    return std::u16string(user.substr(0, end));
}

const std::u16string kTestTree = SharedTree();
// Its name below SOFTWARE.
const std::u16string kVendor = kTestTree.substr(kTestTree.find(u'\\') + 1);

HKEY Root(Hive hive) {
    return hive == Hive::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

// Registry paths compare without regard to case.
bool InTestTree(const std::u16string& key) {
    if (key.size() < kTestTree.size() ||
        (key.size() > kTestTree.size() && key[kTestTree.size()] != u'\\')) {
        return false;
    }
    for (std::size_t i = 0; i < kTestTree.size(); ++i) {
        if (Lower(key[i]) != Lower(kTestTree[i])) {
            return false;
        }
    }
    return true;
}

void Check(LONG status, const char* what) {
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error(std::string(what) + " failed with Windows error " +
                                 std::to_string(status));
    }
}

void CheckInTestTree(const std::u16string& key) {
    if (!InTestTree(key)) {
        throw std::invalid_argument("the registry hive writer only writes below " +
                                    Ascii(kTestTree));
    }
}

LONG DeleteTree(Hive hive, const std::u16string& key) {
    const LONG status = RegDeleteTreeW(Root(hive), Wide(key));
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// Removes the test tree from HKEY_CURRENT_USER and from both views of
// HKEY_LOCAL_MACHINE\SOFTWARE (one and the same on 32-bit Windows).
LONG DeleteTestTrees() {
    LONG status = DeleteTree(Hive::kCurrentUser, kTestTree);
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY software = nullptr;
        LONG result =
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | view, &software);
        if (result == ERROR_SUCCESS) {
            result = RegDeleteTreeW(software, Wide(kVendor));
            RegCloseKey(software);
        }
        if (status == ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
            status = result;
        }
    }
    return status;
}

class RegistryHiveWriter : public HiveWriter {
public:
    RegistryHiveWriter() { Check(DeleteTestTrees(), "removing the test tree"); }

    ~RegistryHiveWriter() override { DeleteTestTrees(); }

    void SetDword(Hive hive, const std::u16string& key, const std::u16string& name,
                  std::uint32_t value) override {
        SetRaw(hive, key, name, REG_DWORD,
               {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
    }

    void SetString(Hive hive, const std::u16string& key, const std::u16string& name,
                   const std::u16string& text) override {
        SetRaw(hive, key, name, REG_SZ, Utf16Bytes(text + u'\0'));
    }

    void SetRaw(Hive hive, const std::u16string& key, const std::u16string& name,
                std::uint32_t type, const std::vector<std::uint8_t>& data) override {
        CheckInTestTree(key);
        HKEY opened = nullptr;
        Check(RegCreateKeyExW(Root(hive), Wide(key), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &opened, nullptr),
              "RegCreateKeyExW");
        // For a string type the registry looks at the character just after
        // the data and, when it is zero, stores a terminator as well: the
        // data goes in a copy followed by a character that is not zero, so
        // that exactly `data` is stored and nothing beyond it is read.
        std::vector<std::uint8_t> guarded(data);
        guarded.push_back(0xFF);
        guarded.push_back(0xFF);
        const LONG status = RegSetValueExW(opened, Wide(name), 0, type,
                                           data.empty() ? nullptr : guarded.data(),
                                           static_cast<DWORD>(data.size()));
        RegCloseKey(opened);
        Check(status, "RegSetValueExW");
    }

    void DeleteKey(Hive hive, const std::u16string& key) override {
        CheckInTestTree(key);
        Check(DeleteTree(hive, key), "RegDeleteTreeW");
    }
};

}  // namespace

std::unique_ptr<HiveWriter> MakeHiveWriter() { return std::make_unique<RegistryHiveWriter>(); }

}  // namespace mirrowen_test
