// Code-page conversions and the user's language on Windows, through
// MultiByteToWideChar, WideCharToMultiByte and GetUserDefaultUILanguage.
// Supports what platform/code_page.h declares; leaves out every code page
// but the ANSI one, UTF-8 and 1252.
#include <windows.h>

#include <climits>

#include "platform/code_page.h"

namespace {

std::wstring Widen(UINT code_page, std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

}  // namespace

std::wstring WideFromAnsi(std::string_view ansi) { return Widen(CP_ACP, ansi); }

std::string Cp1252FromUtf8(std::string_view utf8) {
  const std::wstring wide = Widen(CP_UTF8, utf8);
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, "?", nullptr);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, wide.data(), length, text.data(), n, "?", nullptr);
  return text;
}

unsigned UserInterfaceLanguage() { return GetUserDefaultUILanguage(); }
