// The errors a socket backend reports, as plain numbers, and the call that
// throws them as CInternetException. The Windows backend includes the
// system's headers, beside which the layer's own (platform/types.h) cannot
// stand; this header is its way to the exception.
#pragma once

#include <cstdint>
#include <string>

// The internet layer's codes (ftp/error_text.h) that sockets give.
enum class SocketError : uint32_t {
  kTimeout = 12002,          // a wait ran out
  kInternal = 12004,         // no socket, no bind, no listen, no accept
  kNameNotResolved = 12007,  // an empty or unknown host name
  kCannotConnect = 12029,    // refused or unreachable
  kAborted = 12030,          // the connection was given up
  kReset = 12031,            // the peer reset it or went away
};

// Throws CInternetException with the code of `error`; with `detail`, the
// system's words for the cause ("Connection refused").
[[noreturn]] void ThrowSocketError(SocketError error);
[[noreturn]] void ThrowSocketError(SocketError error, const std::string& detail);
