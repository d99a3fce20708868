// SPDX-License-Identifier: MIT
// UTF-8, the command's own text, and UTF-16, the text of the Windows
// functions.
#ifndef MIRROWEN_CLI_PLATFORM_WIDE_TEXT_WIN32_H
#define MIRROWEN_CLI_PLATFORM_WIDE_TEXT_WIN32_H

#include <windows.h>

#include <string>

namespace mirrowen_cli {

// Empty for text that is not UTF-8 (and for empty text).
std::wstring WideFromUtf8(const std::string& text);

std::string Utf8FromWide(const wchar_t* text, std::size_t length);
std::string Utf8FromWide(const std::wstring& text);

// The system's words for a Windows error number, on one line.
std::string SystemMessage(DWORD error);

}  // namespace mirrowen_cli

#endif
