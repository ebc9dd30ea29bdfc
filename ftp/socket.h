// TCP sockets with time limits: every wait has a deadline, so no call blocks
// for longer than the time-out it is given.
//
// The interface is the same on every system; one backend file implements it
// (socket_posix.cc, socket_win32.cc), except Connect, which is shared
// (socket_connect.cc) and built on the backend's Resolve, StartConnect,
// WaitConnectEnded and CheckConnected. What a backend must do:
//  - keep every socket non-blocking and do each wait with the system's poll
//    and the time left, resumed after an interruption; StartConnect is a
//    non-blocking connect, WaitConnectEnded such a wait on several at once;
//  - report failures only as CInternetException with the codes named below,
//    never as a system error number, and never let a peer that went away
//    raise a signal; where the system names the cause, hand its words on
//    with WithDetail ("Connection refused");
//  - prepare the system's socket library itself, before the first socket;
//  - end every wait at once with TerminationException once termination is
//    requested (platform/termination.h), also a wait that starts after it.
// Name look-up is the one wait bounded by the resolver rather than by a
// time-out given here, and the one a termination request does not cut short.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ftp/socket_address.h"

class Socket {
 public:
  Socket() = default;  // no socket: valid() is false

  // Connects to `host`'s addresses (Resolve) as Connect below does. Throws
  // 12007 for an empty or unknown name.
  static Socket Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout);
  // Connects to the first of `addresses` that answers, all within `timeout`
  // in all. They are tried in order; each later attempt starts once the
  // earlier ones have been pending for `stagger` (RFC 8305), or at once when
  // one fails, and the earlier ones go on meanwhile: an address that never
  // answers costs a stagger, not the limit. Throws 12002 when the limit
  // passed, else the last attempt's failure (12029 refused or unreachable).
  static constexpr std::chrono::milliseconds kConnectStagger{250};
  static Socket Connect(const std::vector<SocketAddress>& addresses, std::chrono::milliseconds timeout,
                        std::chrono::milliseconds stagger = kConnectStagger);

  // What Connect is built on, one backend's part.
  // The addresses of `host` (IPv4 and IPv6, in the resolver's order) with
  // `port`. Throws 12007 for an empty or unknown name.
  static std::vector<SocketAddress> Resolve(const std::string& host, uint16_t port);
  // Starts connecting to `address` without waiting. Throws (12029) when the
  // system refuses at once.
  static Socket StartConnect(const SocketAddress& address);
  // Of an attempt that WaitConnectEnded reported: returns when it connected,
  // throws its failure (12029, 12002) when not.
  void CheckConnected() const;

  // A socket listening on `host`'s address with a port of the system's choice
  // (the port in `host` is ignored). Throws 12004 when none can be had.
  static Socket Listen(const SocketAddress& host);

  bool valid() const { return native_ != nullptr; }
  void Close() { native_.reset(); }

  // Throw 12004 (local) or 12030 (peer) when the system cannot tell.
  SocketAddress LocalAddress() const;
  SocketAddress PeerAddress() const;

  // Up to `n` bytes, as soon as any arrive; 0 at the end of the stream.
  // Throws 12002 when nothing arrives within `timeout`, 12031 on a reset.
  size_t Read(char* buffer, size_t n, std::chrono::milliseconds timeout);
  // Like Read without waiting: nothing when no byte is there yet.
  std::optional<size_t> ReadNow(char* buffer, size_t n);
  // Sends all of `data`; a peer gone away is an error (12031), never a signal.
  // Throws 12002 when the peer takes nothing within `timeout`.
  void WriteAll(std::string_view data, std::chrono::milliseconds timeout);
  // One connection from the listening socket, its address in `peer`; 12002
  // when none comes in time. A caller that gave up before it was taken is
  // skipped.
  Socket Accept(SocketAddress& peer, std::chrono::milliseconds timeout);
  // Whether a byte, the end of the stream or (listening) a connection waits,
  // within `timeout`; 0 only looks.
  bool WaitReadable(std::chrono::milliseconds timeout) const;

  // The backend's handle and whatever it keeps with it.
  struct Native;

 private:
  // Closes the handle and frees it; defined by the backend.
  struct Closer {
    void operator()(Native* native) const;
  };
  explicit Socket(Native* native) : native_(native) {}
  friend int WaitReadable(const Socket& a, const Socket& b, std::chrono::milliseconds timeout);
  friend int WaitConnectEnded(const std::vector<Socket>& attempts, std::chrono::milliseconds timeout);

  std::unique_ptr<Native, Closer> native_;
};

// Waits until `a` or `b` is readable. 0 for `a` (also when both are), 1 for
// `b`, -1 when `timeout` passed first.
int WaitReadable(const Socket& a, const Socket& b, std::chrono::milliseconds timeout);
// Waits until one of `attempts` (from StartConnect) has connected or failed:
// its index, or -1 when `timeout` passed first.
int WaitConnectEnded(const std::vector<Socket>& attempts, std::chrono::milliseconds timeout);
