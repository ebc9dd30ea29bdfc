// Addresses as the FTP code sees them: their text for PORT and EPRT, and which
// ones name the same host.
#include "ftp/socket_address.h"

#include <gtest/gtest.h>

namespace {

using V6Bytes = std::array<uint8_t, 16>;

constexpr V6Bytes kLoopback6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
constexpr V6Bytes kMappedLoopback = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};

struct HostCase {
  V6Bytes bytes;
  const char* text;
};

class V6Text : public ::testing::TestWithParam<HostCase> {};

TEST_P(V6Text, IsCanonical) {
  // The port is irrelevant to the text; only the bytes are checked.
  SocketAddress a = SocketAddress::V6(GetParam().bytes, 21);
  EXPECT_EQ(a.Host(), GetParam().text);
  // None of these bytes carry the mapped prefix, so every case stays IPv6.
  EXPECT_TRUE(a.IsV6());
}

// All-zero bytes make one run of eight, so the text is just "::"; bytes {0, 1} give group 0 the
// value 1 and seven zero groups after it, hence "1::".
INSTANTIATE_TEST_SUITE_P(
    Rfc5952, V6Text,
    ::testing::Values(HostCase{kLoopback6, "::1"},
                      HostCase{{}, "::"},
                      HostCase{{0, 1}, "1::"},
                      HostCase{{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "fe80::1"},
                      // two runs of two: the first becomes "::"
                      HostCase{{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "2001:db8::1:0:0:1"},
                      // the longer run wins even when it comes second
                      HostCase{{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:db8:0:1::1"},
                      // a lone zero group stays; leading zeros go; lower case
                      HostCase{{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0x00, 0x0a, 0xAB, 0xCD, 0, 1, 0, 2, 0, 3},
                               "2001:db8:0:a:abcd:1:2:3"},
                      HostCase{{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                0xff, 0xff},
                               "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"}));

TEST(SocketAddress, Ipv4AndItsMappedForm) {
  SocketAddress v4 = SocketAddress::V4({10, 20, 30, 255}, 1025);
  EXPECT_EQ(v4.Host(), "10.20.30.255");
  EXPECT_EQ(v4.Port(), 1025);
  EXPECT_FALSE(v4.IsV6());

  SocketAddress mapped = SocketAddress::V6(kMappedLoopback, 21);
  EXPECT_EQ(mapped.Host(), "127.0.0.1") << "PORT, not EPRT, for an IPv4 peer behind an IPv6 socket";
  EXPECT_FALSE(mapped.IsV6());
  // Host and IsV6 unmap, but family() reports the stored family unchanged.
  EXPECT_EQ(mapped.family(), SocketAddress::Family::kV6) << "kept as is, so that an IPv6 socket can bind it";

  // A default address has family kNone, so Host takes its final branch.
  EXPECT_EQ(SocketAddress().Host(), "");
}

TEST(SocketAddress, WithPortKeepsTheRest) {
  // WithPort replaces only the port, so scope 3, bytes and family must survive it.
  SocketAddress a = SocketAddress::V6(kLoopback6, 21, 3).WithPort(0);
  EXPECT_EQ(a.Port(), 0);
  EXPECT_EQ(a.scope_id(), 3u);
  EXPECT_EQ(a.bytes(), kLoopback6);
  EXPECT_EQ(a.family(), SocketAddress::Family::kV6);
}

struct SameHostCase {
  SocketAddress a, b;
  bool same;
};

class SameHost : public ::testing::TestWithParam<SameHostCase> {};

// Every pair is checked in both orders, so a result that depends on which side is unmapped would
// show.
TEST_P(SameHost, IgnoresPortScopeAndMapping) {
  EXPECT_EQ(GetParam().a.SameHost(GetParam().b), GetParam().same);
  EXPECT_EQ(GetParam().b.SameHost(GetParam().a), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SameHost,
    ::testing::Values(SameHostCase{SocketAddress::V4({127, 0, 0, 2}, 21), SocketAddress::V4({127, 0, 0, 2}, 40000), true},
                      SameHostCase{SocketAddress::V4({127, 0, 0, 1}, 21), SocketAddress::V4({127, 0, 0, 2}, 21), false},
                      SameHostCase{SocketAddress::V4({127, 0, 0, 1}, 21), SocketAddress::V6(kMappedLoopback, 5), true},
                      SameHostCase{SocketAddress::V4({0, 0, 0, 1}, 21), SocketAddress::V6(kLoopback6, 21), false},
                      SameHostCase{SocketAddress::V6(kLoopback6, 21, 0), SocketAddress::V6(kLoopback6, 22, 7), true},
                      SameHostCase{SocketAddress(), SocketAddress(), false}));

}  // namespace
