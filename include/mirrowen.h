/* SPDX-License-Identifier: MIT */
/*
 * Mirrowen: printed colours that follow a colour temperature.
 *
 * The library turns a colour-temperature setting into red, green and blue
 * white-balance gains (blackbody white, CIE 1931 2-degree observer, Bradford
 * adaptation of the sRGB D65 white, 1/2.2 gamma, largest gain exactly 1) and
 * multiplies the pixels of 24-bit blue-green-red images by them.
 *
 * All functions are plain C, run on the caller's thread, keep no state
 * between calls and never throw. Every result is a signed 32-bit integer.
 */
#ifndef MIRROWEN_H
#define MIRROWEN_H

#include <stdint.h>

/* The library's version; the shared library's SONAME follows the major. */
#define MIRROWEN_VERSION_MAJOR 1
#define MIRROWEN_VERSION_MINOR 0
#define MIRROWEN_VERSION_PATCH 0

/* The results, each number given here once; the functions below name them.
 * Every function returns MIRROWEN_OK on success and MIRROWEN_FAILED for a
 * failure that has no result of its own. */
#define MIRROWEN_OK 0
#define MIRROWEN_FAILED (-1)
/* GetTemperFollowValue: colour follow is off, or manual mode found the
 * setting 0; the outputs hold the defaults 5000 and 1, 1, 1. */
#define MIRROWEN_FOLLOW_OFF 3
/* GetTemperFollowValue in manual mode passes on the Windows error number of
 * the failed open or read; these are the ones it meets. */
#define MIRROWEN_ERROR_FILE_NOT_FOUND 2     /* no such key or value */
#define MIRROWEN_ERROR_ACCESS_DENIED 5      /* the key may not be read */
#define MIRROWEN_ERROR_NOT_ENOUGH_MEMORY 8  /* no memory to read a settings file */
#define MIRROWEN_ERROR_MORE_DATA 234        /* the value is longer than can be read */
#define MIRROWEN_ERROR_BADDB 1009           /* a settings file is no valid .reg file */
/* BmpPathConvert: both paths name the same file, which is left unchanged.
 * It is the runtime's "access denied" error number (EACCES), which a failed
 * open also returns; other positive results are the runtime's error numbers
 * from opening a file. */
#define MIRROWEN_SAME_FILE 13

/* MIRROWEN_CALL: the platform's standard calling convention (__stdcall on
 * 32-bit Windows, where the exported names stay undecorated; the default
 * convention everywhere else). */
#if defined(_WIN32)
#define MIRROWEN_CALL __stdcall
#else
#define MIRROWEN_CALL
#endif

/* MIRROWEN_API: marks the exported functions. Define MIRROWEN_STATIC when
 * linking the library's objects directly instead of the shared library. On
 * Windows the DLL's module-definition file names its exports, so the
 * library's own objects carry no export marks. */
#if defined(MIRROWEN_STATIC)
#define MIRROWEN_API
#elif defined(_WIN32)
#if defined(MIRROWEN_BUILD)
#define MIRROWEN_API
#else
#define MIRROWEN_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define MIRROWEN_API __attribute__((visibility("default")))
#else
#define MIRROWEN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Red, green and blue, in that order: three consecutive doubles, passed as a
 * pointer to the first. As factors they are fractions from 0 to 1; a triple
 * whose red element is 0 means "no factors set" and is treated as 1, 1, 1. */
typedef struct RgbTriple {
    double red;
    double green;
    double blue;
} RgbTriple;

/* An image held by the caller: rows of 3-byte pixels in blue, green, red
 * order. Row y starts y * stride bytes after `pixels`, where
 * stride = ((bitsPerPixel * width) / 8 + 3) / 4 * 4, the row size of a
 * bitmap (3 * width rounded up to a multiple of 4 at 24 bits per pixel).
 * Row padding is never read or written. */
typedef struct BmpBuffer {
    int32_t width;        /* pixels per row */
    int32_t height;       /* number of rows, taken in memory order */
    int32_t bitsPerPixel; /* 24 for the images converted; 24 or more */
    uint8_t* pixels;      /* first byte of the first row */
} BmpBuffer;

/*
 * Reads the colour-follow settings: the mode and the user's manual setting
 * from the current user's key SOFTWARE\Quorvel\Ombrell\ColorFollow
 * (AutoColorFollow, ManualCCT), and in automatic mode the sensor's setting and
 * the red, green and blue factors from the machine-wide key
 * SOFTWARE\Quorvel\Glasswick\Printer (SensorCCT, "r", "g", "b"). Outside
 * Windows the two hives are the files mirrowen/user.reg and
 * mirrowen/system.reg of the XDG configuration directories (see docs/integrating.md).
 *
 * factors  written: 1, 1, 1 unless the result is MIRROWEN_OK; then 0, 0, 0
 *          in manual mode, or in automatic mode the three factors in [0, 1],
 *          each 0 where it cannot be read.
 * cct      written: 5000 unless the result is MIRROWEN_OK; then the manual
 *          setting, or in automatic mode the sensor's setting (0 where it
 *          cannot be read).
 *
 * Returns
 *   MIRROWEN_OK          the settings were read and copied out (manual or
 *                        automatic mode);
 *   MIRROWEN_FAILED      `cct` is null (nothing written) or `factors` is null
 *                        (only `cct` written);
 *   MIRROWEN_FOLLOW_OFF  colour follow is off (AutoColorFollow 0), or manual
 *                        mode found a ManualCCT of 0;
 *   MIRROWEN_ERROR_...   in manual mode (AutoColorFollow 2, or absent or
 *                        unreadable), the Windows error number with which
 *                        opening the current user's key or reading ManualCCT
 *                        failed: MIRROWEN_ERROR_FILE_NOT_FOUND no such key or
 *                        value, MIRROWEN_ERROR_ACCESS_DENIED access denied,
 *                        MIRROWEN_ERROR_MORE_DATA a value longer than four
 *                        bytes, MIRROWEN_ERROR_BADDB a hive file that does not
 *                        follow the .reg format.
 */
MIRROWEN_API int32_t MIRROWEN_CALL GetTemperFollowValue(RgbTriple* factors, int32_t* cct);

/*
 * Converts `image` in place: each pixel's red, green and blue bytes are
 * multiplied by gain * factor for that channel and truncated toward zero.
 *
 * cct      colour-temperature setting, as GetTemperFollowValue delivers it;
 *          0 means no temperature correction (gains 1, 1, 1).
 * factors  the caller's factor triple. If its red element is 0 it is
 *          replaced by 1, 1, 1 in the caller's memory.
 *
 * The memory at `pixels` must hold (height - 1) * stride + 3 * width bytes.
 *
 * Returns MIRROWEN_OK when the image was converted, or MIRROWEN_FAILED with
 * the pixels and the triple untouched when: `image` is null; bitsPerPixel is
 * below 24; bitsPerPixel * width does not fit 32 bits; `pixels` is null
 * while there are pixels to convert; `factors` is null.
 */
MIRROWEN_API int32_t MIRROWEN_CALL BmpBufferConvert(const BmpBuffer* image, RgbTriple* factors,
                                                    int32_t cct);

/*
 * Converts the 24-bit bitmap file `srcBmppath` into a new file `dstBmppath`,
 * its pixel rows converted as BmpBufferConvert does (bitsPerPixel 24).
 *
 * A file that starts with "BM" is converted when its information header (the
 * 32-bit size at offset 14) is 40, 52, 56, 108 or 124 bytes long, it has 24
 * bits per pixel (offset 28), no compression (0 at offset 30), a height
 * from 0 and a width from 0 to 100000 (offsets 22 and 18), and its pixel data
 * offset (offset 10) lies between the end of the information header and the
 * end of the file. The destination gets every byte before that offset as
 * read, the rows of (3 * width + 3) / 4 * 4 bytes converted with their
 * padding carried over, and after them the bytes up to the end of a colour
 * profile that a 124-byte header places there (embedded or linked); later
 * bytes are dropped. Every other file that starts with "BM" is refused.
 * A file without the mark is not examined beyond the width and height: its
 * rows are taken from byte 54 and the destination gets those 54 bytes and
 * the rows. The paths are narrow strings passed to the runtime's open; each
 * may be at most 260 bytes long.
 *
 * factors  the caller's factor triple. If its red element is 0 it is
 *          replaced by 1, 1, 1 in the caller's memory once the source has
 *          been read, even if a later step fails.
 *
 * The destination is opened only after the whole source has been read and
 * converted: every failure before that leaves it as it was.
 *
 * Returns
 *   MIRROWEN_OK         the destination was written;
 *   MIRROWEN_FAILED     a path is null or longer than 260 bytes; the file is
 *                       refused (see above: another depth, compression or
 *                       header form, a negative height, a width or height
 *                       out of range, a pixel data offset inside the headers
 *                       or beyond the file, a colour profile on the rows) or
 *                       is shorter than its headers, rows and profile; the
 *                       memory for the image cannot be obtained; `factors`
 *                       is null; or writing or closing a file failed, in
 *                       which case the destination keeps what was written;
 *   MIRROWEN_SAME_FILE  both paths name the same file (by any spelling or
 *                       link), which is left unchanged;
 *   other positive numbers: the runtime's error number from opening the
 *       source or the destination, such as ENOENT for a missing file or
 *       directory or EACCES for access denied.
 */
MIRROWEN_API int32_t MIRROWEN_CALL BmpPathConvert(const char* srcBmppath, const char* dstBmppath,
                                                  RgbTriple* factors, int32_t cct);

#ifdef __cplusplus
}
#endif

#endif /* MIRROWEN_H */
