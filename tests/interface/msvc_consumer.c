/* SPDX-License-Identifier: MIT */
/* A host built for Microsoft's ABI, as link.exe users build theirs: compiled
 * against mirrowen.h (dllimport, __stdcall on x86) and linked with lld-link
 * against Mirrowen.lib, without any C runtime (its own entry point, kernel32
 * through an import library made for the test). It calls the three
 * functions, prints "ok" or what failed, and exits with 0 or the number of
 * the failed check. */
#include <stddef.h>

#include "mirrowen.h"

typedef void* Handle;
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

/* The compiler marks code that uses floating point with a reference to
 * _fltused, and may call memset and memcpy for initialisers (unoptimised
 * builds do), all of which the C runtime would define. The stores are
 * volatile, so that the loops never become calls to themselves. */
int _fltused = 0;

void* memset(void* target, int value, size_t size) {
    volatile unsigned char* to = (volatile unsigned char*)target;
    while (size-- > 0) {
        *to++ = (unsigned char)value;
    }
    return target;
}

void* memcpy(void* target, const void* source, size_t size) {
    volatile unsigned char* to = (volatile unsigned char*)target;
    const unsigned char* from = (const unsigned char*)source;
    while (size-- > 0) {
        *to++ = *from++;
    }
    return target;
}

static void Say(const char* text) {
    unsigned long size = 0;
    unsigned long written = 0;
    while (text[size] != '\0') {
        ++size;
    }
    WriteFile(GetStdHandle((unsigned long)-11), text, size, &written, 0);
}

static int Check(void) {
    /* The settings: whatever the prefix holds, the setting is written, and
     * anything but 0 comes with the defaults. */
    RgbTriple found = {9.0, 9.0, 9.0};
    int32_t cct = 7;
    const int32_t settings = GetTemperFollowValue(&found, &cct);
    if (cct == 7) {
        return 1;
    }
    if (settings != 0 && (cct != 5000 || found.red != 1.0 || found.blue != 1.0)) {
        return 2;
    }
    /* A white pixel at the setting 5000, the factors unset. */
    {
        uint8_t pixel[4] = {255, 255, 255, 7};
        BmpBuffer image = {1, 1, 24, pixel};
        RgbTriple factors = {0.0, 0.0, 0.0};
        if (BmpBufferConvert(&image, &factors, 5000) != MIRROWEN_OK) {
            return 3;
        }
        if (pixel[0] != 255 || pixel[1] != 245 || pixel[2] != 249 || pixel[3] != 7 ||
            factors.red != 1.0) {
            return 4;
        }
    }
    /* A file: a missing source is the runtime's "no such file" (2). */
    {
        RgbTriple factors = {1.0, 1.0, 1.0};
        if (BmpPathConvert("no-such-folder\\in.bmp", "out.bmp", &factors, 5000) != 2) {
            return 5;
        }
        if (BmpPathConvert(0, "out.bmp", &factors, 5000) != MIRROWEN_FAILED) {
            return 6;
        }
    }
    return 0;
}

void ConsumerMain(void) {
    static const char* const messages[] = {
        "ok\n",
        "failed: GetTemperFollowValue wrote no setting\n",
        "failed: GetTemperFollowValue failed without the defaults\n",
        "failed: BmpBufferConvert refused the pixel\n",
        "failed: BmpBufferConvert gave another pixel than 255, 245, 249\n",
        "failed: BmpPathConvert did not report the missing source\n",
        "failed: BmpPathConvert accepted a null path\n",
    };
    const int failed = Check();
    Say(messages[failed]);
    ExitProcess((unsigned int)failed);
}
