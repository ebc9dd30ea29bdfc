/*
 * Throws socket errors as CInternetException; the static_asserts hold each SocketError value equal
 * to the layer's code, so a plain cast yields it.
 */
#include "ftp/socket_error.h"

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"

static_assert(static_cast<DWORD>(SocketError::kTimeout) == ERROR_INTERNET_TIMEOUT);
static_assert(static_cast<DWORD>(SocketError::kInternal) == ERROR_INTERNET_INTERNAL_ERROR);
static_assert(static_cast<DWORD>(SocketError::kNameNotResolved) == ERROR_INTERNET_NAME_NOT_RESOLVED);
static_assert(static_cast<DWORD>(SocketError::kCannotConnect) == ERROR_INTERNET_CANNOT_CONNECT);
static_assert(static_cast<DWORD>(SocketError::kAborted) == ERROR_INTERNET_CONNECTION_ABORTED);
static_assert(static_cast<DWORD>(SocketError::kReset) == ERROR_INTERNET_CONNECTION_RESET);

void ThrowSocketError(SocketError error) { throw CInternetException(static_cast<DWORD>(error)); }

void ThrowSocketError(SocketError error, const std::string& detail) {
  // The detail is set on the exception before the throw, so the thrown object carries it.
  throw CInternetException(static_cast<DWORD>(error)).WithDetail(detail);
}
