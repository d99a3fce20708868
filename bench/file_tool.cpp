// One conversion or one copy of a file in a process of its own, so that
// the file benchmark can take that process's peak memory.
// Usage: mirrowen_file_tool convert|copy SOURCE DESTINATION
#include <cstring>

#include "file_copy.h"
#include "mirrowen.h"
#include "page_image.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    if (std::strcmp(argv[1], "convert") == 0) {
        RgbTriple factors = mirrowen_bench::kPrintFactors;
        return BmpPathConvert(argv[2], argv[3], &factors, mirrowen_bench::kPrintCct) == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[1], "copy") == 0) {
        return mirrowen_bench::CopyWholeFile(argv[2], argv[3]) ? 0 : 1;
    }
    return 2;
}
