// SPDX-License-Identifier: MIT
// BmpPathConvert on a page-sized bitmap against a plain user-space copy of
// the same file, with cp (which copies inside the kernel) as the floor, and
// the peak memory of a conversion and of a copy, each in a process of its own
// (the file tool). The page file's directory must not contain a quote.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "file_copy.h"
#include "mirrowen.h"
#include "page_image.h"
#include "paired_turns.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "target_program.h"
#include "test_bitmap.h"

namespace mirrowen_bench {
namespace {


// The page as a 24-bit bitmap in a directory of its own under $TMPDIR (or
// /tmp), written once and so in the page cache; removed at exit.
class PageFile {
public:
    PageFile() : source_(directory_.File("page.bmp")), destination_(directory_.File("out.bmp")) {
        std::vector<std::uint8_t> file = mirrowen_test::BitmapHeader(kPageWidth, kPageHeight);
        const std::vector<std::uint8_t> pixels = MakePagePixels();
        file.insert(file.end(), pixels.begin(), pixels.end());
        mirrowen_test::WriteBytes(source_, file);
    }

    const char* source() const { return source_.c_str(); }
    const char* destination() const { return destination_.c_str(); }

private:
    mirrowen_test::ScratchDirectory directory_;
    std::string source_;
    std::string destination_;
};

const PageFile& Page() {
    static const PageFile page;
    return page;
}

// The peak resident bytes that the file tool reports for one `mode` run,
// or -1 when it fails.
double ToolPeakBytes(const char* mode, const PageFile& page) {
    const std::string command = mirrowen_test::TargetProgramShell(MIRROWEN_FILE_TOOL) + " " +
                                mode + " '" + page.source() + "' '" + page.destination() + "'";
    std::FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return -1;
    }
    long long bytes = -1;
    if (std::fscanf(output, "%lld", &bytes) != 1) {
        bytes = -1;
    }
    return pclose(output) == 0 ? static_cast<double>(bytes) : -1;
}

void FileBmpPathConvert(benchmark::State& state) {
    const PageFile& page = Page();
    for (auto _ : state) {
        RgbTriple factors = kPrintFactors;
        if (BmpPathConvert(page.source(), page.destination(), &factors, kPrintCct) != 0) {
            state.SkipWithError("BmpPathConvert failed");
        }
    }
}

void FileUserSpaceCopy(benchmark::State& state) {
    const PageFile& page = Page();
    for (auto _ : state) {
        if (!CopyWholeFile(page.source(), page.destination())) {
            state.SkipWithError("copy failed");
        }
    }
}

// The copy and the conversion in turns.
void FileInTurns(benchmark::State& state) {
    const PageFile& page = Page();
    TimeInTurns(
        state, [&] { return CopyWholeFile(page.source(), page.destination()); },
        [&] {
            RgbTriple factors = kPrintFactors;
            return BmpPathConvert(page.source(), page.destination(), &factors, kPrintCct) == 0;
        });
}

void FileCp(benchmark::State& state) {
    const PageFile& page = Page();
    for (auto _ : state) {
        if (!RunProgram({"cp", page.source(), page.destination()})) {
            state.SkipWithError("cp failed");
        }
    }
}

void FilePeakMemory(benchmark::State& state) {
    const PageFile& page = Page();
    double convert = 0;
    double copy = 0;
    for (auto _ : state) {
        convert = ToolPeakBytes("convert", page);
        copy = ToolPeakBytes("copy", page);
    }
    if (convert < 0 || copy < 0) {
        state.SkipWithError("the file tool failed");
        return;
    }
    state.counters["convert_peak"] = convert / static_cast<double>(kPageBytes);
    state.counters["copy_peak"] = copy / static_cast<double>(kPageBytes);
}

BENCHMARK(FileBmpPathConvert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FileUserSpaceCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FileInTurns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FileCp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilePeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace mirrowen_bench
