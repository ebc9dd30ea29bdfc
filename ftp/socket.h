// TCP sockets with time limits: every wait is a poll with a deadline, so no
// call blocks for longer than the time-out it is given. Failures throw
// CInternetException with the layer's codes.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ftp/internet_exception.h"

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;

  bool IsV6() const;
  // The numeric host ("127.0.0.1", "::1"); an IPv4-mapped IPv6 address is
  // shown as its IPv4 form.
  std::string Host() const;
  uint16_t Port() const;
  // Whether both name the same host, ignoring the port.
  bool SameHost(const SocketAddress& other) const;
};

class Socket {
 public:
  Socket() = default;
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() { Close(); }
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Resolves `host` (IPv4 and IPv6) and tries each address in turn, each
  // within `timeout`. Throws 12007 for an empty or unknown name, 12002 when
  // the last attempt timed out, 12029 when it was refused or unreachable.
  static Socket Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
  // A socket listening on `host`'s address with a port of the system's choice.
  static Socket Listen(const SocketAddress& host);

  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Close();

  SocketAddress LocalAddress() const;
  SocketAddress PeerAddress() const;

  // Up to `n` bytes, as soon as any arrive; 0 at the end of the stream.
  // Throws 12002 when nothing arrives within `timeout`, 12031 on a reset.
  size_t Read(char* buffer, size_t n, std::chrono::milliseconds timeout);
  // Like Read without waiting: nothing when no byte is there yet.
  std::optional<size_t> ReadNow(char* buffer, size_t n);
  // Sends all of `data`; a peer gone away is an error (12031), never SIGPIPE.
  void WriteAll(std::string_view data, std::chrono::milliseconds timeout);
  // One connection from the listening socket; 12002 when none comes in time.
  Socket Accept(SocketAddress& peer, std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
};

// Waits until `a` or `b` (either may be -1) is readable. 0 for `a`, 1 for `b`,
// -1 when `timeout` passed first.
int WaitReadable(int a, int b, std::chrono::milliseconds timeout);
