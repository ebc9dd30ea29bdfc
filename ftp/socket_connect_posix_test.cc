// Connecting to several addresses of one name, with addresses that never
// answer. On Linux a listening socket whose backlog is full drops further
// connection requests unanswered, so the connect hangs as it would on a
// filtered address; elsewhere (Windows) it is refused, hence the suffix.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "ftp/socket.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A loopback address whose connects neither succeed nor fail: a listener
// that never accepts, its backlog filled with connections that stay open.
struct DeadAddress {
  DeadAddress() : listener(Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0))) {
    address = listener.LocalAddress();
    for (int i = 0; i < 64; ++i) {
      std::vector<Socket> attempt;
      attempt.push_back(Socket::StartConnect(address));
      if (WaitConnectEnded(attempt, milliseconds(300)) < 0) return;  // this one hangs: full
      queued.push_back(std::move(attempt[0]));
    }
    ADD_FAILURE() << "the backlog never filled";
  }
  Socket listener;
  SocketAddress address;
  std::vector<Socket> queued;
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(ConnectToAddresses, DeadAddressesDoNotStarveALiveOne) {
  DeadAddress dead[3];
  Socket live = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
  std::vector<SocketAddress> addresses = {dead[0].address, dead[1].address, dead[2].address, live.LocalAddress()};
  auto start = Clock::now();
  Socket s = Socket::Connect(addresses, milliseconds(10000));
  double took = SecondsSince(start);
  std::printf("three dead addresses, then a live one: connected after %.2f s\n", took);
  EXPECT_EQ(s.PeerAddress().Port(), live.LocalAddress().Port());
  // Each dead address costs a stagger; the old way cost each the whole limit.
  EXPECT_LT(took, 5.0);
}

TEST(ConnectToAddresses, AllDeadShareOneLimit) {
  DeadAddress dead[3];
  std::vector<SocketAddress> addresses = {dead[0].address, dead[1].address, dead[2].address};
  auto start = Clock::now();
  DWORD error = 0;
  std::string cause;
  try {
    Socket::Connect(addresses, milliseconds(1000));
  } catch (const CInternetException& e) {
    error = e.m_dwError;
    cause = e.Cause();
  }
  double took = SecondsSince(start);
  std::printf("three dead addresses, limit 1 s: gave up after %.2f s\n", took);
  EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
  EXPECT_EQ(cause, "timed out after 1 s (error 12002)");
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 2.5) << "one limit for all, not one each";
}

TEST(ConnectToAddresses, ARefusalHandsOverAtOnce) {
  Socket closed = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
  SocketAddress refusing = closed.LocalAddress();
  closed.Close();
  Socket live = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
  // A stagger longer than the limit: only a refusal can start the next attempt in time.
  Socket s = Socket::Connect({refusing, live.LocalAddress()}, milliseconds(5000), milliseconds(60000));
  EXPECT_EQ(s.PeerAddress().Port(), live.LocalAddress().Port());
  // Only refusals: the last refusal is the error, in the system's words.
  try {
    Socket::Connect({refusing, refusing}, milliseconds(5000));
    ADD_FAILURE() << "connected";
  } catch (const CInternetException& e) {
    EXPECT_EQ(e.m_dwError, ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_EQ(e.Cause(), "Connection refused (error 12029)");
  }
}

}  // namespace
