// The exception the internet layer throws when a session or connection fails.
#pragma once

#include <string>

#include "ftp/error_text.h"  // the codes m_dwError holds
#include "platform/types.h"

class CInternetException {  // thrown by value, caught by reference
 public:
  explicit CInternetException(DWORD error, std::string server_reply = {});

  DWORD m_dwError;
  DWORD_PTR m_dwContext = 1;

  // Copies the text of the error into `buffer`, cut to `max` - 1 characters and
  // NUL-terminated: a clear English sentence for the code; for 12003 the
  // server's last reply, e.g. "530 Login incorrect.". FALSE, with an emptied
  // buffer, when there is no text. `help_context`, when given, is set to 0.
  BOOL GetErrorMessage(char* buffer, UINT max, UINT* help_context = nullptr) const;
  // Releases the exception; it owns nothing, so this is harmless.
  void Delete() {}

  const std::string& server_reply() const { return server_reply_; }

 private:
  std::string server_reply_;
};
