// What every socket backend must do, over real loopback connections.
#include "ftp/socket.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "platform/termination.h"

namespace {

using std::chrono::milliseconds;

// kPatient for waits that should succeed, kBrief for waits expected to run out.
const milliseconds kPatient(5000);
const milliseconds kBrief(200);

// Both ends of one loopback connection.
struct Pair {
  Socket client, server;
  SocketAddress server_sees;  // the client's address, as Accept reported it
};

Pair Connected(Socket& listener) {
  Pair p;
  // Connects by text host and port, so the path goes through Resolve too.
  p.client = Socket::Connect(listener.LocalAddress().Host(), listener.LocalAddress().Port(), kPatient);
  // The connection already sits in the listener's queue, so Accept does not block long.
  p.server = listener.Accept(p.server_sees, kPatient);
  return p;
}

std::string ReadSome(Socket& s) {
  char buffer[64];
  // A single Read, so each message is expected to arrive in one piece.
  return std::string(buffer, s.Read(buffer, sizeof buffer, kPatient));
}

// 0 when `work` throws nothing; exceptions of other types pass through.
DWORD ErrorOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const CInternetException& e) {
    return e.m_dwError;
  }
  return 0;
}

TEST(Socket, LoopbackConnectionCarriesBytesBothWays) {
  // Port 21 is asked for but Listen replaces it with 0.
  Socket listener = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 21));
  ASSERT_TRUE(listener.valid());
  EXPECT_NE(listener.LocalAddress().Port(), 21) << "the port is the system's choice";
  EXPECT_EQ(listener.LocalAddress().Host(), "127.0.0.1");
  Pair p = Connected(listener);
  EXPECT_TRUE(p.server_sees.SameHost(p.client.LocalAddress()));
  EXPECT_EQ(p.server_sees.Port(), p.client.LocalAddress().Port());
  EXPECT_EQ(p.client.PeerAddress().Port(), listener.LocalAddress().Port());

  p.client.WriteAll("hello", kPatient);
  EXPECT_EQ(ReadSome(p.server), "hello");
  p.server.WriteAll("x", kPatient);
  EXPECT_EQ(ReadSome(p.client), "x");

  char c;
  // The "x" was already read, so nothing is pending.
  EXPECT_EQ(p.client.ReadNow(&c, 1), std::nullopt) << "nothing there yet";
  p.server.Close();
  EXPECT_FALSE(p.server.valid());
  // After the server end closes, Read reports 0 bytes rather than waiting.
  EXPECT_EQ(p.client.Read(&c, 1, kPatient), 0u) << "the end of the stream";
}

TEST(Socket, WaitsEndWithTheTimeOutCode) {
  Socket listener = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
  SocketAddress peer;
  EXPECT_EQ(ErrorOf([&] { listener.Accept(peer, kBrief); }), ERROR_INTERNET_TIMEOUT);
  // A zero timeout only checks: no caller is queued yet.
  EXPECT_FALSE(listener.WaitReadable(milliseconds(0)));
  Pair p = Connected(listener);
  char buffer[8];
  EXPECT_EQ(ErrorOf([&] { p.client.Read(buffer, sizeof buffer, kBrief); }), ERROR_INTERNET_TIMEOUT);
}

TEST(Socket, WaitingOnTwoTellsWhichIsReadable) {
  Socket listener = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
  Pair a = Connected(listener);
  Pair b = Connected(listener);
  // Nothing sent yet, so the wait runs out and gives -1.
  EXPECT_EQ(WaitReadable(a.client, b.client, kBrief), -1);
  b.server.WriteAll("b", kPatient);
  EXPECT_EQ(WaitReadable(a.client, b.client, kPatient), 1);
  a.server.WriteAll("a", kPatient);
  EXPECT_EQ(WaitReadable(a.client, b.client, kPatient), 0) << "the first when both are";
  EXPECT_EQ(ReadSome(a.client), "a");
  // Reading a's byte leaves only b's pending.
  EXPECT_EQ(WaitReadable(a.client, b.client, kPatient), 1);
  EXPECT_FALSE(listener.WaitReadable(milliseconds(0)));
  // The third connection waits in the backlog, which makes the listener readable.
  Socket third = Socket::Connect("127.0.0.1", listener.LocalAddress().Port(), kPatient);
  EXPECT_TRUE(listener.WaitReadable(kPatient)) << "a caller waits to be accepted";
}

// A peer that went away is an error of its own, and never ends the process.
TEST(Socket, WritingToAPeerGoneAwayIsAReset) {
  Socket listener = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
  Pair p = Connected(listener);
  p.server.Close();
  // The first writes can still land in buffers before the reset is noticed, hence blocks of 64 KiB
  // and up to 100 tries.
  std::string block(64 * 1024, 'x');
  DWORD error = 0;
  for (int i = 0; i < 100 && error == 0; ++i) error = ErrorOf([&] { p.client.WriteAll(block, kPatient); });
  EXPECT_EQ(error, ERROR_INTERNET_CONNECTION_RESET);
}

TEST(Socket, ConnectFailures) {
  Socket listener = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
  uint16_t closed_port = listener.LocalAddress().Port();
  listener.Close();
  // A closed port refuses; an empty host fails in Resolve without any network lookup.
  EXPECT_EQ(ErrorOf([&] { Socket::Connect("127.0.0.1", closed_port, kPatient); }), ERROR_INTERNET_CANNOT_CONNECT);
  EXPECT_EQ(ErrorOf([&] { Socket::Connect("", 21, kPatient); }), ERROR_INTERNET_NAME_NOT_RESOLVED);
}

TEST(Socket, Ipv6Loopback) {
  Socket listener = Socket::Listen(SocketAddress::V6({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0));
  EXPECT_TRUE(listener.LocalAddress().IsV6());
  Pair p = Connected(listener);
  // The IPv6 client appears to the server as ::1.
  EXPECT_EQ(p.server_sees.Host(), "::1");
  EXPECT_TRUE(p.server_sees.SameHost(listener.LocalAddress()));
}

// Asked to end the process, a wait ends at once with TerminationException,
// and so does every wait after it. (A request cannot be taken back: the case
// runs in a child process of its own.)
TEST(SocketDeathTest, ATerminationRequestEndsEveryWait) {
  // The threadsafe style starts the child as a fresh run of the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        Socket listener = Socket::Listen(SocketAddress::V4({127, 0, 0, 1}, 0));
        Pair p = Connected(listener);  // the server end never sends
        std::thread([] {
          std::this_thread::sleep_for(kBrief);
          RequestTermination(143);
        }).detach();
        const auto start = std::chrono::steady_clock::now();
        int ended = 0;
        for (int wait = 0; wait < 2; ++wait) {
          try {
            char c;
            p.client.Read(&c, 1, std::chrono::minutes(1));
          } catch (const TerminationException&) {
            ++ended;
          }
        }
        // Both well short of the minute, however busy the machine.
        _exit(ended == 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(30) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
