/*
 * Pulls a transfer's byte count out of FTP reply text: the last "(N bytes)" of a 150 reply, or the
 * value after "213 " in a SIZE reply. Both are read by Decimal, which accepts plain digits only.
 */
#include "ftp/announced_size.h"

namespace {

std::optional<uint64_t> Decimal(std::string_view s) {
  // A limit of 19 digits keeps the value below 10^19, which is under the uint64_t limit, so the
  // running sum cannot overflow.
  if (s.empty() || s.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

}  // namespace

std::optional<uint64_t> SizeFromOpeningReply(std::string_view text) {
  size_t end = text.rfind(" bytes)");
  if (end == std::string_view::npos) return std::nullopt;
  size_t open = text.rfind('(', end);
  if (open == std::string_view::npos) return std::nullopt;
  return Decimal(text.substr(open + 1, end - open - 1));
}

std::optional<uint64_t> SizeFromSizeReply(std::string_view line) {
  if (line.size() < 5 || line.substr(0, 4) != "213 ") return std::nullopt;
  std::string_view value = line.substr(4);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return Decimal(value);
}
