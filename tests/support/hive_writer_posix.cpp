// SPDX-License-Identifier: MIT
// The hive writer for the .reg stand-in: each hive is written out as the
// export file that regedit would make of it, after every change.
#include <cstdio>
#include <string>
#include <vector>

#include "hive_writer.h"
#include "reg_text.h"
#include "xdg_environment.h"

namespace mirrowen_test {

namespace {

// The registry's own type numbers for REG_SZ, REG_BINARY and REG_DWORD. Data prints the number in
// hexadecimal inside "hex(...)" for a value without a shorter form.
constexpr std::uint32_t kTypeString = 1;
constexpr std::uint32_t kTypeBinary = 3;
constexpr std::uint32_t kTypeDword = 4;

// The data is the exact content of the value. The text is an additional copy that lets Data choose
// the quoted form; it is empty for the other setters.
struct Value {
    std::u16string name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    std::u16string text;  // the text of a REG_SZ written with SetString
};

struct Key {
    std::u16string path;
    std::vector<Value> values;
};

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            // Joins a surrogate pair into one code point and steps over its second half: D83D DE00
            // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The length check above keeps the step
            // inside the string.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Shifts bind tighter than the bitwise or, so the lead byte takes the top bits. U+20AC
            // becomes E2 82 AC.
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Escaping after the conversion to UTF-8 is possible byte by byte, because the bytes of a
// multi-byte character are 0x80 or above and cannot equal a quote or a backslash.
std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : Utf8(text)) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string Data(const Value& value) {
    char buffer[16];
    // The bytes are stored lowest first but a dword is written highest first: 64 19 00 00 becomes
    // 00001964. A raw REG_DWORD of another length fails the size check and is written as hex(4),
    // which keeps its exact bytes.
    if (value.type == kTypeDword && value.data.size() == 4) {
        std::snprintf(buffer, sizeof buffer, "dword:%02x%02x%02x%02x", value.data[3], value.data[2],
                      value.data[1], value.data[0]);
        return buffer;
    }
    // Strings given through SetRaw have no text and are written as hex(1), so a missing terminator
    // or an odd length survives. An empty SetString takes the same way, as the two bytes of its
    // zero character.
    if (value.type == kTypeString && !value.text.empty()) {
        return Quoted(value.text);
    }
    std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
    std::string out = value.type == kTypeBinary ? "hex:" : buffer;
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%02x" : ",%02x", value.data[i]);
        out += buffer;
    }
    return out;
}

// The hives are held in memory and the file of the changed hive is written anew after each call.
// The writer creates no file before the first call, and one hive's file can be absent while the
// other exists.
class RegFileHiveWriter : public HiveWriter {
public:
    void SetDword(Hive hive, const std::u16string& key, const std::u16string& name,
                  std::uint32_t value) override {
        Set(hive, key,
            Value{name, kTypeDword,
                  {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)},
                  {}});
    }

    void SetString(Hive hive, const std::u16string& key, const std::u16string& name,
                   const std::u16string& text) override {
        // The terminating zero goes into the data only; the quoted form in the file does not show
        // it.
        Set(hive, key, Value{name, kTypeString, Utf16Bytes(text + u'\0'), text});
    }

    void SetRaw(Hive hive, const std::u16string& key, const std::u16string& name,
                std::uint32_t type, const std::vector<std::uint8_t>& data) override {
        Set(hive, key, Value{name, type, data, {}});
    }

    void DeleteKey(Hive hive, const std::u16string& key) override {
        std::vector<Key>& keys = Keys(hive);
        for (auto it = keys.begin(); it != keys.end();) {
            // A matching prefix is not enough: deleting A\B removes A\B and A\B\C but keeps A\BC.
            // The character after the prefix is looked at only when the path is longer than the
            // key.
            const bool below = it->path.compare(0, key.size(), key) == 0 &&
                               (it->path.size() == key.size() || it->path[key.size()] == u'\\');
            it = below ? keys.erase(it) : it + 1;
        }
        // A hive whose last key is gone still has a file, holding just the header.
        Write(hive);
    }

private:
    std::vector<Key>& Keys(Hive hive) { return hives_[hive == Hive::kCurrentUser ? 0 : 1]; }

    void Set(Hive hive, const std::u16string& key, const Value& value) {
        std::vector<Key>& keys = Keys(hive);
        Key* found = nullptr;
        for (Key& k : keys) {
            found = k.path == key ? &k : found;
        }
        if (found == nullptr) {
            keys.push_back(Key{key, {}});
            // The pointer is taken after push_back, which may move the vector's elements.
            found = &keys.back();
        }
        for (Value& v : found->values) {
            if (v.name == value.name) {
                // Replacing in place keeps a name unique within its key and in its first position,
                // so the file never holds two definitions of it.
                v = value;
                Write(hive);
                return;
            }
        }
        found->values.push_back(value);
        Write(hive);
    }

    void Write(Hive hive) {
        const bool user = hive == Hive::kCurrentUser;
        std::string file = "Windows Registry Editor Version 5.00\r\n";
        for (const Key& key : Keys(hive)) {
            file += "\r\n[" + Utf8(std::u16string(mirrowen::HiveName(hive))) + "\\" +
                    Utf8(key.path) + "]\r\n";
            for (const Value& value : key.values) {
                // An empty name stands for the key's default value, which the format writes as an
                // unquoted @.
                file +=
                    (value.name.empty() ? "@" : Quoted(value.name)) + "=" + Data(value) + "\r\n";
            }
        }
        // The machine-wide file sits in the second configuration directory,
        // so that the search passes over the first.
        WriteWholeFile(user ? environment_.UserFile() : environment_.SystemFile(1), file);
    }

    XdgEnvironment environment_;
    std::vector<Key> hives_[2];
};

}  // namespace

std::unique_ptr<HiveWriter> MakeHiveWriter() { return std::make_unique<RegFileHiveWriter>(); }

}  // namespace mirrowen_test
