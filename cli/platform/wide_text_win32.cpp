// SPDX-License-Identifier: MIT
#include "cli/platform/wide_text_win32.h"

namespace mirrowen_cli {

// Converts text between UTF-8 and UTF-16 with the Windows conversion functions, and turns a
// Windows error number into a short UTF-8 message. Each direction converts twice, first without a
// buffer to learn the length, then into a string of that length. Lengths are passed explicitly, so
// no terminator is counted or stored. SystemMessage sends what Windows returns through
// Utf8FromWide.
std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text, std::size_t length) {
    if (length == 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr,
                        nullptr);
    return narrow;
}

std::string Utf8FromWide(const std::wstring& text) {
    return Utf8FromWide(text.data(), text.size());
}

std::string SystemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text and stores its address in `buffer`,
    // hence the cast of a pointer to the pointer. IGNORE_INSERTS leaves marks such as %1 in place,
    // since no arguments are passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string message = length > 0 ? Utf8FromWide(buffer, length) : std::string();
    // On failure `buffer` is still null, which LocalFree accepts.
    LocalFree(buffer);
    // "Access is denied.\r\n" becomes "Access is denied", so that callers can put it inside a
    // sentence of their own.
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
            message.back() == '.')) {
        message.pop_back();
    }
    if (message.empty()) {
        message = "Windows error " + std::to_string(error);
    }
    return message;
}

}  // namespace mirrowen_cli
