#include "ftp/internet_exception.h"

#include <cstring>

#include "ftp/error_text.h"

CInternetException::CInternetException(DWORD error, std::string server_reply)
    : m_dwError(error), server_reply_(std::move(server_reply)) {}

BOOL CInternetException::GetErrorMessage(char* buffer, UINT max, UINT* help_context) const {
  if (help_context) *help_context = 0;
  if (!buffer || max == 0) return FALSE;
  std::string text;
  if (m_dwError == ERROR_INTERNET_EXTENDED_ERROR) {
    text = server_reply_.empty() ? "The server refused the request without saying why." : server_reply_;
  } else if (const char* fixed = InternetErrorText(m_dwError)) {
    text = fixed;
  }
  size_t n = std::min<size_t>(text.size(), max - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n > 0 ? TRUE : FALSE;
}
