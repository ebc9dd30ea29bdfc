// A numeric IPv4 or IPv6 address with a port, as sockets report and take them.
//
// Plain data on every system: each socket backend converts it to and from its
// own address structures, and everything the FTP code asks of an address (its
// text for PORT or EPRT, its port, whether two name the same host) is worked
// out here, the same way everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class SocketAddress {
 public:
  enum class Family : uint8_t { kNone, kV4, kV6 };

  SocketAddress() = default;  // no address (Family::kNone)
  static SocketAddress V4(const std::array<uint8_t, 4>& bytes, uint16_t port);
  // `scope_id` names the interface of a link-local address; 0 for any other.
  static SocketAddress V6(const std::array<uint8_t, 16>& bytes, uint16_t port, uint32_t scope_id = 0);

  // As stored: an IPv4-mapped IPv6 address ("::ffff:127.0.0.1") stays IPv6
  // here, so that a socket of that family can bind it.
  Family family() const { return family_; }
  // Network order; an IPv4 address uses the first 4 bytes.
  const std::array<uint8_t, 16>& bytes() const { return bytes_; }
  uint32_t scope_id() const { return scope_id_; }
  // The same address with another port.
  SocketAddress WithPort(uint16_t port) const;

  // The rest sees an IPv4-mapped IPv6 address as the IPv4 address inside it.
  bool IsV6() const;
  // The numeric host: "127.0.0.1", or IPv6 in its canonical text (RFC 5952:
  // lower-case hex, no leading zeros, the longest run of two or more zero
  // groups, the first of equals, as "::"), e.g. "::1", "2001:db8::1:0:0:1".
  // "" for no address.
  std::string Host() const;
  uint16_t Port() const { return port_; }
  // Whether both name the same host, ignoring the port and the scope.
  bool SameHost(const SocketAddress& other) const;

 private:
  // The IPv4 address inside an IPv4-mapped IPv6 address, else this one.
  SocketAddress Unmapped() const;

  Family family_ = Family::kNone;
  std::array<uint8_t, 16> bytes_{};
  uint16_t port_ = 0;
  uint32_t scope_id_ = 0;
};
