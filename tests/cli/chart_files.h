// SPDX-License-Identifier: MIT
// What the tests that run the command on chart files share.
#ifndef MIRROWEN_TESTS_CLI_CHART_FILES_H
#define MIRROWEN_TESTS_CLI_CHART_FILES_H

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command/mirrowen_command.h"
#include "cli/formats/bitmap/bitmap_file.h"
#include "cli/model/chart.h"
#include "mirrowen.h"
#include "scratch_directory.h"

using mirrowen_test::Bytes;
using mirrowen_test::ScratchDirectory;

// The whole file, or nothing when it cannot be read.
inline Bytes FileBytes(const std::string& path) {
    return mirrowen_test::ReadBytes(path).value_or(Bytes{});
}

// Runs the command line in process; returns the exit code.
inline int RunCommand(const mirrowen_cli::Arguments& args, std::string* out = nullptr,
                      std::string* err = nullptr) {
    std::ostringstream o;
    std::ostringstream e;
    const int code = mirrowen_cli::RunMirrowen(args, o, e);
    if (out != nullptr) {
        *out = o.str();
    }
    if (err != nullptr) {
        *err = e.str();
    }
    return code;
}

// The chart file with its pixels converted in memory by BmpBufferConvert.
inline Bytes ConvertedChartFile(std::int32_t cct, RgbTriple factors) {
    mirrowen_cli::Bitmap chart = mirrowen_cli::MakeTestChart();
    BmpBuffer image = {chart.width, chart.height, 24, chart.pixels.data()};
    EXPECT_EQ(BmpBufferConvert(&image, &factors, cct), 0);
    return mirrowen_cli::EncodeBitmapFile(chart);
}

// Blue, green and red of the chart's top-right patch, which is white.
inline Bytes WhitePatch(const Bytes& file) {
    const std::ptrdiff_t offset = 54 + 255 * 384 * 3 + 383 * 3;
    if (file.size() < static_cast<std::size_t>(offset) + 3) {
        return {};
    }
    return Bytes(file.begin() + offset, file.begin() + offset + 3);
}

#endif
