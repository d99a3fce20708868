// SPDX-License-Identifier: MIT
// The command's files on Windows: the wide-character file functions, so that
// any file name works, and file identity by volume serial number and file
// index (outputs: output_file_win32.cpp).
#include <windows.h>
#include <io.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/common/printable.h"
#include "cli/platform/file_system.h"
#include "cli/platform/wide_text_win32.h"

namespace mirrowen_cli {

namespace {

// A handle closed on every way out.
class Handle {
public:
    // Takes ownership: the handle passed in must not be closed elsewhere.
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not as null.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closes now; false when closing failed.
    bool Close() {
        const HANDLE handle = handle_;
        // Cleared before closing, so that the destructor does not close the same handle again.
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

HANDLE OpenPath(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
    const std::wstring wide = WideFromUtf8(path);
    // CreateFileW is not called here, so the error code is set by hand for callers that read
    // GetLastError.
    if (wide.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // Sharing everything lets other programs write, rename or delete the file while it is open
    // here.
    return CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, flags, nullptr);
}

// u8path takes the bytes as UTF-8; the plain path constructor would read them in the system's
// narrow encoding.
std::filesystem::path FsPath(const std::string& path) { return std::filesystem::u8path(path); }

// Whether two open handles are one file: the same volume and file index.
bool SameIdentity(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x = {};
    BY_HANDLE_FILE_INFORMATION y = {};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

bool InputFile::Open(const std::string& path, std::string* error, bool* missing) {
    Close();
    if (missing != nullptr) {
        *missing = false;
    }
    // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: it is
    // refused as access denied.
    const HANDLE file = OpenPath(path, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        // Saved at once, since later system calls may overwrite it.
        const DWORD code = GetLastError();
        if (missing != nullptr) {
            *missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        }
        *error = SystemMessage(code);
        return false;
    }
    // INVALID_HANDLE_VALUE is -1 as an integer, so it matches the "none" value of handle_.
    handle_ = reinterpret_cast<std::intptr_t>(file);
    LARGE_INTEGER size = {};
    // For a pipe or a console the size stays at the -1 that Close set above.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size)) {
        regularBytes_ = size.QuadPart;
    }
    return true;
}

std::int64_t InputFile::Read(std::uint8_t* data, std::size_t size, std::string* error) {
    DWORD got = 0;
    // ReadFile counts in 32 bits: a size of 4 GiB cast directly would become 0 and look like the
    // end of the file. Capped at 1 GiB a call, a larger request comes back short and the caller
    // reads on.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), data, want, &got, nullptr)) {
        const DWORD code = GetLastError();
        // When the writer has closed its end, ReadFile fails instead of reporting zero bytes.
        if (code == ERROR_BROKEN_PIPE) {
            return 0;  // the end of a pipe
        }
        *error = SystemMessage(code);
        return -1;
    }
    return got;
}

bool InputFile::Seek(std::uint64_t offset, std::string* error) {
    LARGE_INTEGER to = {};
    to.QuadPart = static_cast<LONGLONG>(offset);
    // FILE_BEGIN makes the offset absolute, independent of what was read before.
    if (!SetFilePointerEx(reinterpret_cast<HANDLE>(handle_), to, nullptr, FILE_BEGIN)) {
        *error = SystemMessage(GetLastError());
        return false;
    }
    return true;
}

void InputFile::Close() {
    // Safe to repeat: Open calls it first and the destructor last, and a closed object is left
    // alone.
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
        handle_ = -1;
    }
    regularBytes_ = -1;
}

bool SameFile(const std::string& a, const std::string& b) {
    // No access rights and full sharing: the look disturbs nobody.
    Handle first(OpenPath(a, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    Handle second(OpenPath(b, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    return first.valid() && second.valid() && SameIdentity(first.get(), second.get());
}

bool StandardInputIs(const std::string& path) {
    // A console or a pipe is never a file that a path opens.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    Handle named(OpenPath(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    return input != nullptr && input != INVALID_HANDLE_VALUE && named.valid() &&
           SameIdentity(input, named.get());
}

bool CreateFolders(const std::string& path, std::string* error) {
    std::error_code failure;
    std::filesystem::create_directories(FsPath(path), failure);
    // The error code decides, not the return value, which is also false when the folder already
    // existed.
    if (failure) {
        *error = "cannot create the folder " + Quoted(path) + ": " + failure.message();
        return false;
    }
    return true;
}

TemporaryFile::TemporaryFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // With 0 as its number, GetTempFileNameW picks an unused name and creates the empty file
    // itself, so there is no handle to close.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"mrw", 0, name) == 0) {
        error_ = "cannot create a temporary file: " + SystemMessage(GetLastError());
        return;
    }
    path_ = Utf8FromWide(name, wcslen(name));
}

TemporaryFile::~TemporaryFile() {
    // An empty path means that the constructor made no file.
    if (!path_.empty()) {
        DeleteFileW(WideFromUtf8(path_).c_str());
    }
}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so a stream redirected to a file or a pipe
    // gives false.
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace mirrowen_cli
