// SocketAddress to and from the system's socket address structures, for the
// socket backends only: each includes its system's socket headers
// (<netinet/in.h>, <ws2tcpip.h>) before this one. sockaddr_in and
// sockaddr_in6 have the same fields on every system.
#pragma once

#include <cstring>

#include "ftp/socket_address.h"

// The address in `s`; no address for a family other than IPv4 and IPv6.
inline SocketAddress FromSockaddr(const sockaddr_storage& s) {
  if (s.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<const sockaddr_in*>(&s);
    std::array<uint8_t, 4> bytes;
    std::memcpy(bytes.data(), &v4->sin_addr, 4);
    return SocketAddress::V4(bytes, ntohs(v4->sin_port));
  }
  if (s.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<const sockaddr_in6*>(&s);
    std::array<uint8_t, 16> bytes;
    std::memcpy(bytes.data(), &v6->sin6_addr, 16);
    return SocketAddress::V6(bytes, ntohs(v6->sin6_port), v6->sin6_scope_id);
  }
  return {};
}

// Fills `s` with `a`; the length of the structure filled, 0 for no address.
inline int ToSockaddr(const SocketAddress& a, sockaddr_storage& s) {
  s = {};
  if (a.family() == SocketAddress::Family::kV4) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&s);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(a.Port());
    std::memcpy(&v4->sin_addr, a.bytes().data(), 4);
    return sizeof *v4;
  }
  if (a.family() == SocketAddress::Family::kV6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&s);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(a.Port());
    v6->sin6_scope_id = a.scope_id();
    std::memcpy(&v6->sin6_addr, a.bytes().data(), 16);
    return sizeof *v6;
  }
  return 0;
}
