// Sockets on POSIX systems: non-blocking sockets waited on with poll(),
// getaddrinfo() for names, MSG_NOSIGNAL so that a peer gone away is an error
// and never SIGPIPE. Every descriptor is close-on-exec.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "ftp/sockaddr.h"
#include "ftp/socket.h"
#include "platform/termination.h"
#include "platform/termination_posix.h"

// Owned by Socket through Closer, which closes the descriptor and then frees this struct.
struct Socket::Native {
  int fd;
};

void Socket::Closer::operator()(Native* native) const {
  ::close(native->fd);
  delete native;
}

namespace {

int PollMs(std::chrono::milliseconds timeout) {
  auto ms = timeout.count();
  // A deadline already passed gives 0, so poll only checks and returns; counts above the int range
  // are capped at 0x7fffffff.
  if (ms < 0) return 0;
  return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

// poll() on `fds`, retried after signals with the time left. The number of
// ready descriptors, 0 when `timeout` passed first. A termination request
// ends the wait, or keeps it from starting, with TerminationException: the
// pipe that announces it is polled with `fds`.
int PollWithin(pollfd* fds, nfds_t n, std::chrono::milliseconds timeout) {
  // A copy, so the caller's array needs no room for the wake descriptor, which sits last at index
  // n.
  std::vector<pollfd> all(fds, fds + n);
  all.push_back({TerminationWakeDescriptor(), POLLIN, 0});
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before each poll, so a request made earlier, or during an EINTR retry, stops the
    // wait from starting.
    ThrowIfTerminationRequested();
    // Recomputed each round, so a retry after a signal waits only for what remains of the timeout.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int r = poll(all.data(), n + 1, PollMs(left));
    if (r >= 0) {
      ThrowIfTerminationRequested();
      // Only the caller's n entries are copied back; the wake entry stays internal.
      std::copy(all.begin(), all.begin() + n, fds);
      return r;
    }
    if (errno != EINTR) throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
  }
}

bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  return PollWithin(&p, 1, timeout) > 0;
}

// Errors not listed here, such as a refusal or an unreachable network, map to cannot connect.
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
      return ERROR_INTERNET_CANNOT_CONNECT;
  }
}

// The failure `err` as the layer reports it, in the system's words.
CInternetException SystemFailure(DWORD code, int err) { return CInternetException(code).WithDetail(std::strerror(err)); }

// What getsockname() or getpeername() says of `native`; `error` when it cannot.
SocketAddress AddressOf(const Socket::Native* native, int (*ask)(int, sockaddr*, socklen_t*), DWORD error) {
  // sockaddr_storage fits either family; a null native (a closed socket) gets the caller's error
  // code.
  sockaddr_storage a{};
  socklen_t length = sizeof a;
  if (!native || ask(native->fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) throw CInternetException(error);
  return FromSockaddr(a);
}

}  // namespace

std::vector<SocketAddress> Socket::Resolve(const std::string& host, uint16_t port) {
  // An empty host is rejected before getaddrinfo is asked.
  if (host.empty()) throw CInternetException(ERROR_INTERNET_NAME_NOT_RESOLVED);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // The port goes in as a numeric service, so every result already carries it.
  std::string service = std::to_string(port);
  int gai = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (gai != 0 || !list) throw CInternetException(ERROR_INTERNET_NAME_NOT_RESOLVED).WithDetail(gai_strerror(gai));
  // From here the list is freed on every path, including a throw from FromSockaddr.
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(list, freeaddrinfo);
  std::vector<SocketAddress> addresses;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    sockaddr_storage s{};
    std::memcpy(&s, ai->ai_addr, std::min<size_t>(ai->ai_addrlen, sizeof s));
    SocketAddress a = FromSockaddr(s);
    // Entries that FromSockaddr yields as kNone are dropped; if none remain the name counts as
    // unresolved.
    if (a.family() != SocketAddress::Family::kNone) addresses.push_back(a);
  }
  if (addresses.empty()) throw CInternetException(ERROR_INTERNET_NAME_NOT_RESOLVED);
  return addresses;
}

Socket Socket::StartConnect(const SocketAddress& address) {
  sockaddr_storage a;
  socklen_t length = ToSockaddr(address, a);
  int fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) throw SystemFailure(ERROR_INTERNET_CANNOT_CONNECT, errno);
  // Wrapped before connect, so the descriptor is closed if connect throws.
  Socket s(new Native{fd});
  // A non-blocking connect normally answers EINPROGRESS; the caller then waits with
  // WaitConnectEnded and asks CheckConnected.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 && errno != EINPROGRESS)
    throw SystemFailure(CodeOfErrno(errno), errno);
  return s;
}

void Socket::CheckConnected() const {
  int err = 0;
  socklen_t len = sizeof err;
  // SO_ERROR holds the result of the pending connect; if it cannot be read, getsockopt's own errno
  // is reported.
  if (getsockopt(native_->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) throw SystemFailure(CodeOfErrno(err), err);
}

int WaitConnectEnded(const std::vector<Socket>& attempts, std::chrono::milliseconds timeout) {
  std::vector<pollfd> p;
  for (const Socket& s : attempts) p.push_back({s.native_->fd, POLLOUT, 0});
  if (PollWithin(p.data(), p.size(), timeout) == 0) return -1;
  // Lowest index first: an attempt counts as ended on any event, writable, error or hangup.
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].revents) return static_cast<int>(i);
  return -1;
}

Socket Socket::Listen(const SocketAddress& host) {
  sockaddr_storage a;
  // Port 0 lets the system choose, whatever port `host` carries.
  socklen_t length = ToSockaddr(host.WithPort(0), a);
  int fd = ::socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
  Socket s(new Native{fd});
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), length) != 0 || ::listen(fd, 4) != 0)
    throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
  return s;
}

SocketAddress Socket::LocalAddress() const {
  return AddressOf(native_.get(), getsockname, ERROR_INTERNET_INTERNAL_ERROR);
}

SocketAddress Socket::PeerAddress() const {
  return AddressOf(native_.get(), getpeername, ERROR_INTERNET_CONNECTION_ABORTED);
}

std::optional<size_t> Socket::ReadNow(char* buffer, size_t n) {
  for (;;) {
    ssize_t r = ::recv(native_->fd, buffer, n, 0);
    // 0 means the peer ended the stream; nullopt below means nothing is there yet.
    if (r >= 0) return static_cast<size_t>(r);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
    throw SystemFailure(CodeOfErrno(errno), errno);
  }
}

size_t Socket::Read(char* buffer, size_t n, std::chrono::milliseconds timeout) {
  for (;;) {
    if (auto r = ReadNow(buffer, n)) return *r;
    // The timeout bounds each wait, not the whole call.
    if (!WaitFor(native_->fd, POLLIN, timeout)) throw CInternetException(ERROR_INTERNET_TIMEOUT);
  }
}

void Socket::WriteAll(std::string_view data, std::chrono::milliseconds timeout) {
  while (!data.empty()) {
    ssize_t r = ::send(native_->fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (r > 0) {
      data.remove_prefix(static_cast<size_t>(r));
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throw SystemFailure(CodeOfErrno(errno), errno);
    // Reached after a full send buffer or a send of 0 bytes: wait until writable, then send the
    // rest.
    if (!WaitFor(native_->fd, POLLOUT, timeout)) throw CInternetException(ERROR_INTERNET_TIMEOUT);
  }
}

Socket Socket::Accept(SocketAddress& peer, std::chrono::milliseconds timeout) {
  for (;;) {
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    int fd = ::accept4(native_->fd, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      peer = FromSockaddr(a);
      return Socket(new Native{fd});
    }
    // A connection that went away before being accepted is skipped and the next one taken.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
    if (!WaitFor(native_->fd, POLLIN, timeout)) throw CInternetException(ERROR_INTERNET_TIMEOUT);
  }
}

bool Socket::WaitReadable(std::chrono::milliseconds timeout) const { return WaitFor(native_->fd, POLLIN, timeout); }

int WaitReadable(const Socket& a, const Socket& b, std::chrono::milliseconds timeout) {
  pollfd p[2] = {{a.native_->fd, POLLIN, 0}, {b.native_->fd, POLLIN, 0}};
  if (PollWithin(p, 2, timeout) == 0) return -1;
  // Only a's events are looked at: when both are readable the answer is 0.
  return p[0].revents ? 0 : 1;
}
