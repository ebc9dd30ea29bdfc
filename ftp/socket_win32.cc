// Sockets on Windows, over Winsock 2.
//
// Supports everything socket.h asks: IPv4 and IPv6 (getaddrinfo), sockets
// kept non-blocking with every wait bounded by its time-out, the error codes
// of the POSIX backend, sockets that child processes do not inherit.
// How it waits: connects with select() on the write and except sets, since
// WSAPoll before Windows 10 2004 never reports a refused connect (at most
// FD_SETSIZE, 64, attempts at once); every other wait with WSAPoll. Winsock raises no signal for a peer gone away: a write
// to it fails, which is all socket.h wants.
// Leaves out: WSACleanup. Winsock is started once, before the first socket,
// and stays until the process ends with its sockets.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "ftp/sockaddr.h"
#include "ftp/socket.h"
#include "ftp/socket_error.h"
#include "platform/system_file.h"

struct Socket::Native {
  SOCKET s;
  bool connect_failed = false;  // a connect select() put in the except set
};

void Socket::Closer::operator()(Native* native) const {
  ::closesocket(native->s);
  delete native;
}

namespace {

void StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) ThrowSocketError(SocketError::kInternal);
}

int WaitMs(std::chrono::milliseconds timeout) {
  const auto ms = timeout.count();
  if (ms < 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

SocketError ErrorOf(int wsa_error) {
  switch (wsa_error) {
    case WSAETIMEDOUT:
      return SocketError::kTimeout;
    case WSAECONNRESET:
    case WSAENETRESET:
    case WSAESHUTDOWN:  // what a write to a peer gone away gives under Wine
      return SocketError::kReset;
    case WSAECONNABORTED:
      return SocketError::kAborted;
    default:
      return SocketError::kCannotConnect;
  }
}

// A TCP socket of `family`, non-blocking and not inherited; INVALID_SOCKET
// when the system has none to give.
SOCKET NewSocket(int family) {
  SOCKET s = WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return s;
  u_long non_blocking = 1;
  if (ioctlsocket(s, FIONBIO, &non_blocking) != 0) {
    ::closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// Whether `s` became ready for `events` (POLLRDNORM, POLLWRNORM) within
// `timeout`; an error or a hang-up on it counts as ready, so that the call
// that follows reports it.
bool WaitFor(SOCKET s, SHORT events, std::chrono::milliseconds timeout) {
  WSAPOLLFD p{s, events, 0};
  const int r = WSAPoll(&p, 1, WaitMs(timeout));
  if (r == SOCKET_ERROR) ThrowSocketError(SocketError::kInternal);
  return r > 0;
}

using AddressCall = int(WSAAPI*)(SOCKET, sockaddr*, int*);

// What getsockname() or getpeername() says of `native`; `error` when it cannot.
SocketAddress AddressOf(const Socket::Native* native, AddressCall ask, SocketError error) {
  sockaddr_storage a{};
  int length = sizeof a;
  if (!native || ask(native->s, reinterpret_cast<sockaddr*>(&a), &length) != 0) ThrowSocketError(error);
  return FromSockaddr(a);
}

int Clamp(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

}  // namespace

std::vector<SocketAddress> Socket::Resolve(const std::string& host, uint16_t port) {
  if (host.empty()) ThrowSocketError(SocketError::kNameNotResolved);
  StartWinsock();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (error != 0 || !list) ThrowSocketError(SocketError::kNameNotResolved, SystemErrorText(error));
  std::unique_ptr<addrinfo, void(WSAAPI*)(addrinfo*)> owner(list, freeaddrinfo);
  std::vector<SocketAddress> addresses;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    sockaddr_storage a{};
    std::memcpy(&a, ai->ai_addr, std::min<size_t>(ai->ai_addrlen, sizeof a));
    const SocketAddress address = FromSockaddr(a);
    if (address.family() != SocketAddress::Family::kNone) addresses.push_back(address);
  }
  if (addresses.empty()) ThrowSocketError(SocketError::kNameNotResolved);
  return addresses;
}

Socket Socket::StartConnect(const SocketAddress& address) {
  StartWinsock();
  sockaddr_storage a;
  const int length = ToSockaddr(address, a);
  if (length == 0) ThrowSocketError(SocketError::kCannotConnect);
  SOCKET s = NewSocket(a.ss_family);
  if (s == INVALID_SOCKET) ThrowSocketError(SocketError::kCannotConnect, SystemErrorText(WSAGetLastError()));
  Socket socket(new Native{s});
  if (::connect(s, reinterpret_cast<const sockaddr*>(&a), length) == 0) return socket;
  const int error = WSAGetLastError();
  if (error != WSAEWOULDBLOCK) ThrowSocketError(ErrorOf(error), SystemErrorText(error));
  return socket;
}

void Socket::CheckConnected() const {
  int error = 0;
  int length = sizeof error;
  if (getsockopt(native_->s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
    error = WSAGetLastError();
  if (error == 0 && native_->connect_failed) error = WSAECONNREFUSED;
  if (error != 0) ThrowSocketError(ErrorOf(error), SystemErrorText(error));
}

int WaitConnectEnded(const std::vector<Socket>& attempts, std::chrono::milliseconds timeout) {
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  const size_t n = std::min<size_t>(attempts.size(), FD_SETSIZE);
  for (size_t i = 0; i < n; ++i) {
    FD_SET(attempts[i].native_->s, &writable);
    FD_SET(attempts[i].native_->s, &failed);
  }
  const int ms = WaitMs(timeout);
  timeval limit{ms / 1000, (ms % 1000) * 1000};
  const int r = ::select(0, nullptr, &writable, &failed, &limit);
  if (r == SOCKET_ERROR) ThrowSocketError(SocketError::kInternal);
  for (size_t i = 0; r > 0 && i < n; ++i) {
    Socket::Native& native = *attempts[i].native_;
    if (FD_ISSET(native.s, &failed)) native.connect_failed = true;
    if (native.connect_failed || FD_ISSET(native.s, &writable)) return static_cast<int>(i);
  }
  return -1;
}

Socket Socket::Listen(const SocketAddress& host) {
  StartWinsock();
  sockaddr_storage a;
  const int length = ToSockaddr(host.WithPort(0), a);
  if (length == 0) ThrowSocketError(SocketError::kInternal);
  SOCKET s = NewSocket(a.ss_family);
  if (s == INVALID_SOCKET) ThrowSocketError(SocketError::kInternal);
  Socket socket(new Native{s});
  if (a.ss_family == AF_INET6) {
    // Windows makes IPv6 sockets IPv6-only; an IPv4-mapped address ("::ffff:
    // 127.0.0.1") is reachable only with that switched off, as Linux has it.
    DWORD off = 0;
    if (setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off) != 0)
      ThrowSocketError(SocketError::kInternal);
  }
  // No other socket may then bind this port with SO_REUSEADDR and take the
  // server's data connection.
  BOOL exclusive = TRUE;
  if (setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                 sizeof exclusive) != 0)
    ThrowSocketError(SocketError::kInternal);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&a), length) != 0 || ::listen(s, 4) != 0)
    ThrowSocketError(SocketError::kInternal);
  return socket;
}

SocketAddress Socket::LocalAddress() const {
  return AddressOf(native_.get(), getsockname, SocketError::kInternal);
}

SocketAddress Socket::PeerAddress() const {
  return AddressOf(native_.get(), getpeername, SocketError::kAborted);
}

std::optional<size_t> Socket::ReadNow(char* buffer, size_t n) {
  const int r = ::recv(native_->s, buffer, Clamp(n), 0);
  if (r >= 0) return static_cast<size_t>(r);
  const int error = WSAGetLastError();
  if (error == WSAEWOULDBLOCK) return std::nullopt;
  ThrowSocketError(ErrorOf(error));
}

size_t Socket::Read(char* buffer, size_t n, std::chrono::milliseconds timeout) {
  for (;;) {
    if (auto r = ReadNow(buffer, n)) return *r;
    if (!WaitFor(native_->s, POLLRDNORM, timeout)) ThrowSocketError(SocketError::kTimeout);
  }
}

void Socket::WriteAll(std::string_view data, std::chrono::milliseconds timeout) {
  while (!data.empty()) {
    const int r = ::send(native_->s, data.data(), Clamp(data.size()), 0);
    if (r > 0) {
      data.remove_prefix(static_cast<size_t>(r));
      continue;
    }
    if (r == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) ThrowSocketError(ErrorOf(WSAGetLastError()));
    if (!WaitFor(native_->s, POLLWRNORM, timeout)) ThrowSocketError(SocketError::kTimeout);
  }
}

Socket Socket::Accept(SocketAddress& peer, std::chrono::milliseconds timeout) {
  for (;;) {
    sockaddr_storage a{};
    int length = sizeof a;
    SOCKET s = ::accept(native_->s, reinterpret_cast<sockaddr*>(&a), &length);
    if (s != INVALID_SOCKET) {
      Socket socket(new Native{s});
      // An accepted socket takes the listening socket's blocking mode; said
      // again all the same, since every wait here relies on it.
      u_long non_blocking = 1;
      if (ioctlsocket(s, FIONBIO, &non_blocking) != 0) ThrowSocketError(SocketError::kInternal);
      peer = FromSockaddr(a);
      return socket;
    }
    const int error = WSAGetLastError();
    if (error == WSAECONNRESET) continue;  // the caller gave up before it was taken
    if (error != WSAEWOULDBLOCK) ThrowSocketError(SocketError::kInternal);
    if (!WaitFor(native_->s, POLLRDNORM, timeout)) ThrowSocketError(SocketError::kTimeout);
  }
}

bool Socket::WaitReadable(std::chrono::milliseconds timeout) const {
  return WaitFor(native_->s, POLLRDNORM, timeout);
}

int WaitReadable(const Socket& a, const Socket& b, std::chrono::milliseconds timeout) {
  WSAPOLLFD p[2] = {{a.native_->s, POLLRDNORM, 0}, {b.native_->s, POLLRDNORM, 0}};
  const int r = WSAPoll(p, 2, WaitMs(timeout));
  if (r == SOCKET_ERROR) ThrowSocketError(SocketError::kInternal);
  if (r == 0) return -1;
  return p[0].revents ? 0 : 1;
}
