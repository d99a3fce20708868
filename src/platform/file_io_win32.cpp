// SPDX-License-Identifier: MIT
// The file layer on Windows: fopen_s, and file identity by volume serial
// number and file index.
#include <windows.h>
#include <io.h>

#include <cerrno>

#include "platform/file_io.h"

namespace mirrowen {

static_assert(MIRROWEN_SAME_FILE == EACCES, "the same file reads as access denied");

namespace {

std::int32_t OpenStream(const char* path, const char* mode, std::FILE** file) {
    const errno_t error = fopen_s(file, path, mode);
    if (error != 0) {
        *file = nullptr;
        return error > 0 ? error : MIRROWEN_FAILED;
    }
    return MIRROWEN_OK;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

// Whether `path` names the file open as `file`.
bool NamesOpenFile(const char* path, std::FILE* file) {
    const intptr_t osHandle = _get_osfhandle(_fileno(file));
    BY_HANDLE_FILE_INFORMATION opened = {};
    if (osHandle == -1 ||
        !GetFileInformationByHandle(reinterpret_cast<HANDLE>(osHandle), &opened)) {
        return false;
    }
    // No access rights and full sharing: the look does not disturb anyone,
    // and is not refused while the file is open elsewhere. The backup
    // semantics flag lets a directory be opened too.
    const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION named = {};
    const bool known = GetFileInformationByHandle(handle, &named) != 0;
    CloseHandle(handle);
    return known && SameFile(opened, named);
}

}  // namespace

std::int32_t OpenForReading(const char* path, std::FILE** file) noexcept {
    return OpenStream(path, "rb", file);
}

std::int32_t OpenDestination(const char* path, std::FILE* source, std::FILE** file) noexcept {
    if (NamesOpenFile(path, source)) {
        *file = nullptr;
        return MIRROWEN_SAME_FILE;
    }
    return OpenStream(path, "wb+", file);
}

std::int64_t RegularFileSize(std::FILE* file) noexcept {
    const intptr_t osHandle = _get_osfhandle(_fileno(file));
    const HANDLE handle = reinterpret_cast<HANDLE>(osHandle);
    LARGE_INTEGER size = {};
    if (osHandle == -1 || GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
        return -1;
    }
    return static_cast<std::int64_t>(size.QuadPart);
}

}  // namespace mirrowen
