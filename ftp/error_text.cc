/*
 * Gives the English text for each internet-layer error code and formats time limits for timeout
 * causes. InternetErrorText returns fixed strings, or nullptr for an unlisted code. TimedOutAfter
 * builds its message on Seconds.
 */
#include "ftp/error_text.h"

#include <cstdio>

const char* InternetErrorText(DWORD error) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
      return "The operation timed out.";
    case ERROR_INTERNET_EXTENDED_ERROR:
      return "The server refused the request without saying why.";
    case ERROR_INTERNET_INTERNAL_ERROR:
      return "An internal error occurred in the internet client.";
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return "The server name or address could not be resolved.";
    case ERROR_INTERNET_INCORRECT_USER_NAME:
      return "The user name is not valid.";
    case ERROR_INTERNET_INCORRECT_PASSWORD:
      return "The password is not valid.";
    case ERROR_INTERNET_CANNOT_CONNECT:
      return "A connection with the server could not be established.";
    case ERROR_INTERNET_CONNECTION_ABORTED:
      return "The connection with the server was terminated abnormally.";
    case ERROR_INTERNET_CONNECTION_RESET:
      return "The connection with the server was reset.";
    case ERROR_FTP_DROPPED:
      return "The FTP operation was not completed because the session was aborted.";
    case ERROR_INTERNET_INVALID_SERVER_RESPONSE:
      return "The server returned an invalid or unrecognized response.";
    default:
      // Any code not listed above gets no text.
      return nullptr;
  }
}

std::string Seconds(std::chrono::milliseconds limit) {
  char seconds[32];
  long long ms = limit.count();
  // Whole seconds print as an integer, so 60000 ms gives "60 s"; otherwise "%.3g" keeps three
  // significant digits, so 1500 ms gives "1.5 s" and 700 ms gives "0.7 s".
  if (ms % 1000 == 0)
    std::snprintf(seconds, sizeof seconds, "%lld s", ms / 1000);
  else
    std::snprintf(seconds, sizeof seconds, "%.3g s", static_cast<double>(ms) / 1000.0);
  return seconds;
}

std::string TimedOutAfter(std::chrono::milliseconds limit) { return "timed out after " + Seconds(limit); }
