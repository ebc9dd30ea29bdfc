#include "ftp/error_text.h"

const char* InternetErrorText(DWORD error) {
  switch (error) {
    case ERROR_INTERNET_TIMEOUT:
      return "The operation timed out.";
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
    case ERROR_FTP_TRANSFER_IN_PROGRESS:
      return "The requested operation cannot be made on the FTP session handle because an operation is "
             "already in progress.";
    case ERROR_FTP_DROPPED:
      return "The FTP operation was not completed because the session was aborted.";
    case ERROR_INTERNET_INVALID_SERVER_RESPONSE:
      return "The server returned an invalid or unrecognized response.";
    default:
      return nullptr;
  }
}
