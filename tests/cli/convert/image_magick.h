// SPDX-License-Identifier: MIT
// ImageMagick's convert as an independent reader and writer of image files
// for the command's tests.
#ifndef MIRROWEN_TESTS_CLI_CONVERT_IMAGE_MAGICK_H
#define MIRROWEN_TESTS_CLI_CONVERT_IMAGE_MAGICK_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scratch_directory.h"

#ifndef MIRROWEN_CONVERT_TOOL
#error "MIRROWEN_CONVERT_TOOL names ImageMagick's convert"
#endif

namespace mirrowen_test {

inline std::string Quoted(const std::string& text) {
    EXPECT_EQ(text.find('\''), std::string::npos);
    return "'" + text + "'";
}

// Runs convert with `arguments` (quoted as the shell needs), its messages
// silenced; true when it succeeded.
inline bool Magick(const std::string& arguments) {
    const std::string command =
        Quoted(MIRROWEN_CONVERT_TOOL) + " " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// What convert prints for `format` (its -format escapes) of `file`.
inline std::string MagickInfo(const std::string& file, const std::string& options,
                              const std::string& format) {
    const std::string command = Quoted(MIRROWEN_CONVERT_TOOL) + " " + Quoted(file) + " " +
                                options + " -format '" + format + "' info: 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string text;
    char chunk[256];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        text.append(chunk, got);
    }
    pclose(pipe);
    return text;
}

// The 8-bit samples of `file` as convert reads them: "rgb" for red, green
// and blue, "a" for alpha alone. Empty when it cannot read the file.
inline Bytes MagickSamples(const std::string& file, const std::string& channels,
                           const std::string& scratch) {
    const std::string raw = scratch + ".raw";
    const std::string extract = channels == "a" ? "-alpha extract -depth 8 gray:" : "-depth 8 rgb:";
    if (!Magick(Quoted(file) + " " + extract + Quoted(raw))) {
        return {};
    }
    return ReadBytes(raw).value_or(Bytes{});
}

}  // namespace mirrowen_test

#endif
