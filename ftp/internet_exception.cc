/*
 * Turns a stored error code into text in two ways: GetErrorMessage for display, preferring the
 * server's reply, then the string table, then the English table; and Cause for diagnostics, always
 * in English with the code appended.
 */
#include "ftp/internet_exception.h"

#include <cstring>

#include "ftp/error_text.h"
#include "platform/cstring.h"

CInternetException::CInternetException(DWORD error, std::string server_reply)
    : m_dwError(error), server_reply_(std::move(server_reply)) {}

BOOL CInternetException::GetErrorMessage(char* buffer, UINT max, UINT* help_context) const {
  if (help_context) *help_context = 0;
  if (!buffer || max == 0) return FALSE;
  std::string text;
  CString translated;
  // Only the extended-error code with a non-empty reply takes the server's words; an empty reply
  // falls through to the code's own text.
  if (m_dwError == ERROR_INTERNET_EXTENDED_ERROR && !server_reply_.empty()) {
    text = server_reply_;  // the server's own words, never translated
  } else if (translated.LoadString(m_dwError) && !translated.IsEmpty()) {
    text = translated.str();
  } else if (const char* english = InternetErrorText(m_dwError)) {
    // A program without the string table (a test, a tool) still says what
    // went wrong, rather than nothing.
    text = english;
  }
  // max is at least 1 here, so max - 1 leaves room for the NUL; with max 4 and "530 Login", n is 3
  // and the buffer holds "530".
  size_t n = std::min<size_t>(text.size(), max - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n > 0 ? TRUE : FALSE;
}

std::string CInternetException::Cause() const {
  if (m_dwError == ERROR_INTERNET_EXTENDED_ERROR && !server_reply_.empty()) return server_reply_;
  std::string text = detail_;
  if (text.empty()) {
    const char* english = InternetErrorText(m_dwError);
    text = english ? english : "error";
  }
  return text + " (error " + std::to_string(m_dwError) + ")";
}
