/*
 * Implements the socket calls over POSIX descriptors, and SocketAddress over a sockaddr_storage
 * with its length. Every socket is non-blocking and close-on-exec. Reads, writes, accepts and
 * connects try the call first; when it would block, they wait in poll until the deadline and try
 * again. CodeOfErrno turns system error numbers into CInternetException codes, and Unmapped
 * reduces IPv4-mapped IPv6 addresses to IPv4 before an address is shown or compared.
 */
#include "ftp/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "ftp/error_text.h"

namespace {

// Converts the time left into poll's int milliseconds: a deadline already past gives 0, which only
// looks, and anything above INT_MAX is capped.
int PollMs(std::chrono::milliseconds timeout) {
  auto ms = timeout.count();
  if (ms < 0) return 0;
  return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

// poll() for one fd, retried after signals with the time left.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
  // The deadline is fixed once, so a retry after EINTR waits only the time left, not the full
  // time-out again.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pollfd p{fd, events, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int r = poll(&p, 1, PollMs(left));
    if (r > 0) return true;
    // A return of 0 is the time-out; poll also reports errors and hang-ups as ready, and the
    // caller's next call then meets them.
    if (r == 0) return false;
    if (errno != EINTR) throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
  }
}

DWORD CodeOfErrno(int err) {
  switch (err) {
    case ETIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case ECONNRESET:
    case EPIPE:
      return ERROR_INTERNET_CONNECTION_RESET;
    case ECONNABORTED:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    default:
      // Refused, unreachable and any other number fall to the cannot-connect code.
      return ERROR_INTERNET_CANNOT_CONNECT;
  }
}

// The IPv4 address inside an IPv4-mapped IPv6 address, else the address.
sockaddr_storage Unmapped(const sockaddr_storage& s) {
  if (s.ss_family != AF_INET6) return s;
  auto* v6 = reinterpret_cast<const sockaddr_in6*>(&s);
  if (!IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) return s;
  sockaddr_storage out{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
  v4->sin_family = AF_INET;
  v4->sin_port = v6->sin6_port;
  std::memcpy(&v4->sin_addr, &v6->sin6_addr.s6_addr[12], 4);
  return out;
}

}  // namespace

bool SocketAddress::IsV6() const { return Unmapped(storage).ss_family == AF_INET6; }

std::string SocketAddress::Host() const {
  sockaddr_storage s = Unmapped(storage);
  // The text starts empty, so a family other than IPv4 or IPv6 gives an empty host.
  char text[INET6_ADDRSTRLEN] = "";
  if (s.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&s)->sin_addr, text, sizeof text);
  else if (s.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&s)->sin6_addr, text, sizeof text);
  return text;
}

uint16_t SocketAddress::Port() const {
  // The port is read without unmapping; a mapped address keeps its port in sin6_port.
  if (storage.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
  if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
  return 0;
}

bool SocketAddress::SameHost(const SocketAddress& other) const {
  sockaddr_storage a = Unmapped(storage), b = Unmapped(other.storage);
  if (a.ss_family != b.ss_family) return false;
  if (a.ss_family == AF_INET)
    return std::memcmp(&reinterpret_cast<sockaddr_in*>(&a)->sin_addr, &reinterpret_cast<sockaddr_in*>(&b)->sin_addr,
                       sizeof(in_addr)) == 0;
  if (a.ss_family == AF_INET6)
    return std::memcmp(&reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr,
                       &reinterpret_cast<sockaddr_in6*>(&b)->sin6_addr, sizeof(in6_addr)) == 0;
  return false;
}

Socket& Socket::operator=(Socket&& other) noexcept {
  // Self-assignment is skipped, because Close would otherwise close the descriptor about to be
  // kept.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void Socket::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Socket Socket::Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout) {
  if (host.empty()) throw CInternetException(ERROR_INTERNET_NAME_NOT_RESOLVED);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  // Name look-up is bounded by the resolver's own time-outs, not by `timeout`.
  int gai = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (gai != 0 || !list) throw CInternetException(ERROR_INTERNET_NAME_NOT_RESOLVED);
  // Frees the address list on every exit, including the throws below.
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(list, freeaddrinfo);

  DWORD last_error = ERROR_INTERNET_CANNOT_CONNECT;
  // Tries each resolved address in the resolver's order and returns the first that connects. A
  // failure only records its code, so the exception after the loop carries the last attempt's
  // cause; a failed attempt's socket closes when s leaves scope.
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    Socket s(::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol));
    if (!s.valid()) continue;
    int r = ::connect(s.fd(), ai->ai_addr, ai->ai_addrlen);
    if (r != 0 && errno != EINPROGRESS) {
      last_error = CodeOfErrno(errno);
      continue;
    }
    // With EINPROGRESS the connect goes on in the background until the socket becomes writable;
    // SO_ERROR then tells success from failure.
    if (r != 0) {
      if (!WaitFor(s.fd(), POLLOUT, timeout)) {
        // Each address gets the full time-out, so a host with several silent addresses can take
        // several time-outs in all.
        last_error = ERROR_INTERNET_TIMEOUT;
        continue;
      }
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) {
        last_error = CodeOfErrno(err);
        continue;
      }
    }
    return s;
  }
  throw CInternetException(last_error);
}

Socket Socket::Listen(const SocketAddress& host) {
  SocketAddress a = host;
  // The port is cleared so that the system picks a free one; the caller learns it from
  // LocalAddress.
  if (a.storage.ss_family == AF_INET) reinterpret_cast<sockaddr_in*>(&a.storage)->sin_port = 0;
  if (a.storage.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6*>(&a.storage)->sin6_port = 0;
  Socket s(::socket(a.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!s.valid() || ::bind(s.fd(), reinterpret_cast<sockaddr*>(&a.storage), a.length) != 0 ||
      ::listen(s.fd(), 4) != 0)
    throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
  return s;
}

SocketAddress Socket::LocalAddress() const {
  SocketAddress a;
  // length goes in as the room available and comes back as the size the system filled.
  a.length = sizeof a.storage;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&a.storage), &a.length) != 0)
    throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
  return a;
}

SocketAddress Socket::PeerAddress() const {
  SocketAddress a;
  a.length = sizeof a.storage;
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&a.storage), &a.length) != 0)
    throw CInternetException(ERROR_INTERNET_CONNECTION_ABORTED);
  return a;
}

std::optional<size_t> Socket::ReadNow(char* buffer, size_t n) {
  for (;;) {
    ssize_t r = ::recv(fd_, buffer, n, 0);
    if (r >= 0) return static_cast<size_t>(r);
    if (errno == EINTR) continue;
    // Would block: nothing is there yet, and Read waits on it.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
    throw CInternetException(CodeOfErrno(errno));
  }
}

size_t Socket::Read(char* buffer, size_t n, std::chrono::milliseconds timeout) {
  for (;;) {
    if (auto r = ReadNow(buffer, n)) return *r;
    if (!WaitFor(fd_, POLLIN, timeout)) throw CInternetException(ERROR_INTERNET_TIMEOUT);
  }
}

void Socket::WriteAll(std::string_view data, std::chrono::milliseconds timeout) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE signal.
    ssize_t r = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (r > 0) {
      data.remove_prefix(static_cast<size_t>(r));
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throw CInternetException(CodeOfErrno(errno));
    // Reached on would-block or a zero-byte send. It waits for room, and each stall gets the full
    // time-out, not the whole data.
    if (!WaitFor(fd_, POLLOUT, timeout)) throw CInternetException(ERROR_INTERNET_TIMEOUT);
  }
}

Socket Socket::Accept(SocketAddress& peer, std::chrono::milliseconds timeout) {
  for (;;) {
    peer.length = sizeof peer.storage;
    int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer.storage), &peer.length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) return Socket(fd);
    // ECONNABORTED is a caller that gave up while queued; the loop goes on to the next connection.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
    if (!WaitFor(fd_, POLLIN, timeout)) throw CInternetException(ERROR_INTERNET_TIMEOUT);
  }
}

// Polls both descriptors together and keeps the deadline across EINTR as WaitFor does; when both
// are ready, a wins.
int WaitReadable(int a, int b, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int r = poll(p, 2, PollMs(left));
    if (r == 0) return -1;
    if (r < 0) {
      if (errno == EINTR) continue;
      throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
    }
    if (a >= 0 && p[0].revents) return 0;
    if (b >= 0 && p[1].revents) return 1;
  }
}
