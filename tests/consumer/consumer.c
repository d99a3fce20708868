/* SPDX-License-Identifier: MIT */
/* Converts one white pixel at the setting 5000 through the installed
 * library; exits 0 when it becomes blue 255, green 245, red 249. */
#include <stdio.h>

#include "mirrowen.h"

int main(void) {
    uint8_t pixel[4] = {255, 255, 255, 0};
    BmpBuffer image = {1, 1, 24, pixel};
    RgbTriple factors = {1.0, 1.0, 1.0};
    int32_t result = BmpBufferConvert(&image, &factors, 5000);
    printf("result %d, blue %d, green %d, red %d\n", (int)result, pixel[0], pixel[1], pixel[2]);
    return result == 0 && pixel[0] == 255 && pixel[1] == 245 && pixel[2] == 249 ? 0 : 1;
}
