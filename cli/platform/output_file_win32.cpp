// SPDX-License-Identifier: MIT
// Output files on Windows. The new file ".NAME.mirrowen-K" (K the first
// free slot below kSlots) is made beside the output, opened without sharing
// and marked to be deleted when its handle closes, so that it goes with a
// killed writer's process. Commit takes the mark off, closes it and puts it
// in place with ReplaceFileW, which keeps the old file's attributes and
// security (MoveFileExW when there is no old file). A file of a slot that
// can be deleted is a leftover (a living writer's is open without sharing)
// and is removed by the next writer of that output.
#include <windows.h>

#include <filesystem>

#include "cli/common/printable.h"
#include "cli/platform/output_file.h"
#include "cli/platform/wide_text_win32.h"

namespace mirrowen_cli {

namespace {

constexpr int kSlots = 16;

HANDLE AsHandle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

std::filesystem::path FsPath(const std::string& path) { return std::filesystem::u8path(path); }

std::wstring SlotName(const std::filesystem::path& target, int slot) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    return (folder / (L"." + target.filename().wstring() + L".mirrowen-" + std::to_wstring(slot)))
        .wstring();
}

// Marks the open file `handle` to be deleted when it closes, or not.
bool MarkForDeletion(HANDLE handle, bool deleted) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// A new file in the first free slot of `target`, marked for deletion;
// INVALID_HANDLE_VALUE with the last error set when none could be made.
HANDLE CreateInSlot(const std::filesystem::path& target, std::wstring* name) {
    DWORD code = ERROR_BUSY;
    int attempts = 4 * kSlots;
    for (int slot = 0; slot < kSlots && attempts-- > 0;) {
        *name = SlotName(target, slot);
        const HANDLE handle = CreateFileW(name->c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            // Where the mark cannot be set, a leftover is removed later.
            MarkForDeletion(handle, true);
            return handle;
        }
        code = GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS &&
            code != ERROR_ACCESS_DENIED) {
            return INVALID_HANDLE_VALUE;
        }
        if (DeleteFileW(name->c_str()) == 0) {
            ++slot;
        }
    }
    SetLastError(code);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool ReadOnlyFile(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes =
        wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string FileBehindLinks(const std::string& path) {
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes =
        wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    // Opened without access rights, following the links, for its final name.
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return path;
    }
    wchar_t final[32768];
    const DWORD length = GetFinalPathNameByHandleW(handle, final, 32768, VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (length == 0 || length >= 32768) {
        return path;
    }
    std::wstring name(final, length);
    // "\\?\C:\..." for a drive, "\\?\UNC\server\..." for a share.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        name = L"\\\\" + name.substr(8);
    } else if (name.rfind(L"\\\\?\\", 0) == 0) {
        name = name.substr(4);
    }
    return Utf8FromWide(name);
}

void OutputFile::Discard() {
    if (AsHandle(file_) == INVALID_HANDLE_VALUE) {
        return;
    }
    // Still marked for deletion: closing removes it.
    CloseHandle(AsHandle(file_));
    file_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    if (!temporary_.empty()) {
        DeleteFileW(WideFromUtf8(temporary_).c_str());
        temporary_.clear();
    }
}

bool OutputFile::Open(const std::string& path, std::string* error) {
    target_ = FileBehindLinks(path);
    const std::wstring wide = WideFromUtf8(target_);
    if (wide.empty()) {
        *error = SystemMessage(ERROR_INVALID_NAME);
        return Fail(*error);
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            *error = "it is a folder";
            return Fail(*error);
        }
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            *error = "the file is read-only";
            return Fail(*error);
        }
        replacing_ = true;
    }
    // A device or a pipe cannot be replaced: it is written directly.
    const HANDLE existing =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        if (GetFileType(existing) != FILE_TYPE_DISK) {
            file_ = reinterpret_cast<std::intptr_t>(existing);
            direct_ = true;
            replacing_ = false;
            return true;
        }
        CloseHandle(existing);
    }

    const std::filesystem::path target = FsPath(target_);
    for (int slot = 0; slot < kSlots; ++slot) {
        DeleteFileW(SlotName(target, slot).c_str());
    }
    std::wstring name;
    const HANDLE created = CreateInSlot(target, &name);
    if (created == INVALID_HANDLE_VALUE) {
        std::filesystem::path folder = target.parent_path();
        const DWORD code = GetLastError();
        *error = "cannot make a new file in " +
                 Quoted(folder.empty() ? std::string(".") : folder.u8string()) + ": " +
                 SystemMessage(code);
        return Fail(*error);
    }
    file_ = reinterpret_cast<std::intptr_t>(created);
    temporary_ = Utf8FromWide(name);
    return true;
}

bool OutputFile::Write(const std::uint8_t* data, std::size_t size) {
    if (failed_ || AsHandle(file_) == INVALID_HANDLE_VALUE) {
        return Fail("the output is not open");
    }
    std::size_t done = 0;
    while (done < size) {
        const std::size_t left = size - done;
        const DWORD chunk = left > 1u << 30 ? 1u << 30 : static_cast<DWORD>(left);
        DWORD wrote = 0;
        if (!WriteFile(AsHandle(file_), data + done, chunk, &wrote, nullptr) || wrote == 0) {
            return Fail(SystemMessage(GetLastError()));
        }
        done += wrote;
    }
    return true;
}

bool OutputFile::Commit(std::string* error) {
    if (failed_ || AsHandle(file_) == INVALID_HANDLE_VALUE) {
        *error = failed_ ? error_ : "the output is not open";
        Discard();
        return false;
    }
    const HANDLE handle = AsHandle(file_);
    if (direct_) {
        file_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
        if (!CloseHandle(handle)) {
            *error = SystemMessage(GetLastError());
            return Fail(*error);
        }
        return true;
    }
    if (!FlushFileBuffers(handle) || !MarkForDeletion(handle, false)) {
        *error = SystemMessage(GetLastError());
        Fail(*error);
        Discard();
        return false;
    }
    file_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
    const bool closed = CloseHandle(handle) != 0;
    const std::wstring wideTarget = WideFromUtf8(target_);
    const std::wstring wideTemporary = WideFromUtf8(temporary_);
    // ReplaceFileW where there is a file to replace; MoveFileExW for a new
    // one, or when the old file went away meanwhile.
    bool placed = false;
    bool move = closed && !replacing_;
    if (closed && replacing_) {
        placed = ReplaceFileW(wideTarget.c_str(), wideTemporary.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        move = !placed && GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    if (move) {
        placed = MoveFileExW(wideTemporary.c_str(), wideTarget.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!placed) {
        *error = SystemMessage(GetLastError());
        Fail(*error);
        DeleteFileW(wideTemporary.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

}  // namespace mirrowen_cli
