/*
 * Holds a numeric IPv4 or IPv6 address with port and scope, and derives its text and host identity
 * from the bytes. The V4 and V6 factories set the family; Unmapped turns an IPv4-mapped IPv6
 * address into the IPv4 address inside it, and IsV6, Host and SameHost all go through it, so a
 * mapped address reads and compares as IPv4 while family() still reports IPv6.
 */
#include "ftp/socket_address.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Dotted(const uint8_t* b) {
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

std::string CanonicalV6(const std::array<uint8_t, 16>& b) {
  uint16_t groups[8];
  // Each group is built big-endian from a byte pair, so bytes {0x0d, 0xb8} give 0xdb8.
  for (int i = 0; i < 8; ++i) groups[i] = static_cast<uint16_t>(b[2 * i] << 8 | b[2 * i + 1]);
  // The longest run of zero groups, the first of equals; a single one stays.
  int best = -1, best_length = 1;
  // best_length starts at 1 and a run replaces the best only when strictly longer, so a lone zero
  // group never qualifies and the first of equal runs wins. For groups 2001,db8,0,0,1,0,0,1 the
  // run at 2 sets best=2, length 2, and the run at 5 (also 2) does not replace it.
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > best_length) best = i, best_length = j - i;
    // Jumps past a zero run just measured, or moves one group on a non-zero one.
    i = j == i ? i + 1 : j;
  }
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == best) {
      text += "::";
      // Skips the rest of the run; the loop's ++i then lands on the group after it.
      i += best_length - 1;
      continue;
    }
    // No colon at the start or right after "::", so all-zero bytes give "::" and a final run gives
    // e.g. "1::".
    if (!text.empty() && text.back() != ':') text += ':';
    char hex[8];
    // %x writes lower-case hex without leading zeros; at most four digits fit the buffer.
    std::snprintf(hex, sizeof hex, "%x", groups[i]);
    text += hex;
  }
  return text;
}

}  // namespace

SocketAddress SocketAddress::V4(const std::array<uint8_t, 4>& bytes, uint16_t port) {
  SocketAddress a;
  a.family_ = Family::kV4;
  // Only the first four bytes are written; the other twelve keep their zero initialisation.
  std::copy(bytes.begin(), bytes.end(), a.bytes_.begin());
  a.port_ = port;
  return a;
}

SocketAddress SocketAddress::V6(const std::array<uint8_t, 16>& bytes, uint16_t port, uint32_t scope_id) {
  SocketAddress a;
  a.family_ = Family::kV6;
  a.bytes_ = bytes;
  a.port_ = port;
  a.scope_id_ = scope_id;
  return a;
}

SocketAddress SocketAddress::WithPort(uint16_t port) const {
  SocketAddress a = *this;
  a.port_ = port;
  return a;
}

SocketAddress SocketAddress::Unmapped() const {
  static constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  // The prefix is ten zero bytes then 0xff 0xff; the scope id is not carried into the IPv4 result.
  if (family_ != Family::kV6 || !std::equal(kMappedPrefix, kMappedPrefix + 12, bytes_.begin())) return *this;
  return V4({bytes_[12], bytes_[13], bytes_[14], bytes_[15]}, port_);
}

bool SocketAddress::IsV6() const { return Unmapped().family_ == Family::kV6; }

std::string SocketAddress::Host() const {
  SocketAddress a = Unmapped();
  if (a.family_ == Family::kV4) return Dotted(a.bytes_.data());
  if (a.family_ == Family::kV6) return CanonicalV6(a.bytes_);
  return "";
}

bool SocketAddress::SameHost(const SocketAddress& other) const {
  SocketAddress a = Unmapped(), b = other.Unmapped();
  // A kNone address matches nothing, not even another kNone.
  if (a.family_ != b.family_ || a.family_ == Family::kNone) return false;
  // Only the family's own bytes are compared; port and scope id play no part.
  size_t n = a.family_ == Family::kV4 ? 4 : 16;
  return std::equal(a.bytes_.begin(), a.bytes_.begin() + n, b.bytes_.begin());
}
