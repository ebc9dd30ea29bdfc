// Connecting to the addresses of a name, the same on every system: the
// backend starts the attempts and says when one ended; the order, the stagger
// and the one limit for all are decided here.
#include <algorithm>

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "ftp/socket.h"

Socket Socket::Connect(const std::string& host, uint16_t port, std::chrono::milliseconds timeout) {
  return Connect(Resolve(host, port), timeout);
}

Socket Socket::Connect(const std::vector<SocketAddress>& addresses, std::chrono::milliseconds timeout,
                       std::chrono::milliseconds stagger) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  std::vector<Socket> attempts;  // started and not yet ended
  size_t next = 0;               // the next address to try
  Clock::time_point next_start = Clock::now();
  CInternetException last_failure(ERROR_INTERNET_CANNOT_CONNECT);
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    if (next < addresses.size() && (attempts.empty() || now >= next_start)) {
      try {
        attempts.push_back(StartConnect(addresses[next]));
      } catch (const CInternetException& e) {
        last_failure = e;
      }
      ++next;
      next_start = now + stagger;
      continue;
    }
    if (attempts.empty()) break;  // every address failed
    const Clock::time_point wake = next < addresses.size() ? std::min(next_start, deadline) : deadline;
    int ended = WaitConnectEnded(attempts, std::chrono::ceil<std::chrono::milliseconds>(wake - now));
    if (ended < 0) continue;
    try {
      attempts[ended].CheckConnected();
      return std::move(attempts[ended]);  // the others are closed as they go
    } catch (const CInternetException& e) {
      last_failure = e;
      attempts.erase(attempts.begin() + ended);
      next_start = Clock::now();  // a failure hands over to the next address at once
    }
  }
  if (!attempts.empty() || (next < addresses.size()))
    throw CInternetException(ERROR_INTERNET_TIMEOUT).WithDetail(TimedOutAfter(timeout));
  throw last_failure;
}
