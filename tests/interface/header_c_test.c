/* SPDX-License-Identifier: MIT */
/* Compiled as C: the public header must be valid C99. */
#include "mirrowen.h"

/* Checks from C that the header's declarations fit explicitly typed function pointers, then
   converts one pixel through such a pointer and returns 0 on success. */
int mirrowen_header_compiles_as_c(void) {
    unsigned char pixels[4] = {10, 20, 30, 0};
    BmpBuffer image = {1, 1, 24, pixels};
    RgbTriple factors = {1.0, 1.0, 1.0};
    int32_t (MIRROWEN_CALL *convert)(const BmpBuffer*, RgbTriple*, int32_t) = BmpBufferConvert;
    int32_t (MIRROWEN_CALL *settings)(RgbTriple*, int32_t*) = GetTemperFollowValue;
    int32_t (MIRROWEN_CALL *file)(const char*, const char*, RgbTriple*, int32_t) = BmpPathConvert;
    if (settings == 0 || file == 0) {
        return 1;
    }
    /* Setting 0 with unit factors must leave the first byte at 10. */
    return convert(&image, &factors, 0) == 0 && pixels[0] == 10 ? 0 : 1;
}
