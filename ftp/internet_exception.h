// The exception the internet layer throws when a session or connection fails.
#pragma once

#include <string>

#include "ftp/error_text.h"  // the codes m_dwError holds
#include "ftp/ftp_failure.h"
#include "platform/types.h"

class CInternetException {  // thrown by value, caught by reference
 public:
  explicit CInternetException(DWORD error, std::string server_reply = {});

  DWORD m_dwError;
  DWORD_PTR m_dwContext = 1;

  // Copies the text of the error into `buffer`, cut to `max` - 1 characters and
  // NUL-terminated: the string of the program's string table numbered like the
  // code, in the language the program's resources chose (the English text of
  // error_text.h when the table has none); for 12003 the server's last reply
  // as it sent it, e.g. "530 Login incorrect.". FALSE, with an emptied buffer,
  // when there is no text. `help_context`, when given, is set to 0.
  BOOL GetErrorMessage(char* buffer, UINT max, UINT* help_context = nullptr) const;
  // Releases the exception; it owns nothing, so this is harmless.
  void Delete() {}

  const std::string& server_reply() const { return server_reply_; }

  // The cause in the words of whoever saw it, when they said more than the
  // code does: the system ("Connection refused") or the layer ("timed out
  // after 60 s"). Returns the exception, for `throw e.WithDetail(...)`.
  CInternetException& WithDetail(std::string detail) {
    detail_ = std::move(detail);
    return *this;
  }
  // The step of the conversation that failed, when the thrower knew it.
  CInternetException& AtStep(std::string step) {
    if (step_.empty()) step_ = std::move(step);
    return *this;
  }
  const std::string& step() const { return step_; }
  // In English, one line: the server's reply for 12003, else the detail or
  // the code's English text, followed by the code ("Connection refused
  // (error 12029)").
  std::string Cause() const;
  FtpFailure Failure() const { return {step_, Cause()}; }

 private:
  std::string server_reply_;
  std::string detail_;
  std::string step_;
};
