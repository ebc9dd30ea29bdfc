// Reads a LIST reply as it streams in, keeping only what a search needs: the
// first entry it answers with, the number of such entries and the number of
// entries in all. Memory stays the same whatever the length of the listing; a
// line longer than kMaxLineLength is skipped whole. A listing longer than its
// limit (kMaxListingBytes unless told) is taken for one that never ends: the
// reader stops there and the search cannot be answered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ftp/listing_parser.h"

class ListingReader {
 public:
  static constexpr size_t kMaxLineLength = 16384;
  // A folder of 200,000 entries lists about 14 MiB; a listing that goes on
  // past this is a server streaming without end, which would otherwise hold
  // the search for as long as it liked.
  static constexpr uint64_t kMaxListingBytes = uint64_t{64} << 20;

  // `search` is the name given to LIST (see EntryName); `now` in seconds since
  // 1970 UTC dates year-less lines. With `wanted`, only entries that are that
  // file (IsEntryNamed) answer the search; without it every entry does.
  // `max_bytes` is the longest listing taken.
  ListingReader(std::string search, int64_t now, std::optional<std::string> wanted = std::nullopt,
                uint64_t max_bytes = kMaxListingBytes)
      : search_(std::move(search)), now_(now), wanted_(std::move(wanted)), max_bytes_(max_bytes) {}

  // Takes the next bytes of the listing. False once the listing has gone past
  // `max_bytes`: those bytes are not read, nor any that follow (too_long).
  bool Feed(std::string_view bytes);
  // Takes a last line that has no line end.
  void Finish();
  // Whether the listing went past `max_bytes`; it then answers nothing.
  bool too_long() const { return too_long_; }

  // The first entry that answers the search, and how many do.
  const std::optional<ListingEntry>& first() const { return first_; }
  uint64_t count() const { return count_; }
  // Every entry of the listing, whether it answers or not.
  uint64_t listed() const { return listed_; }

 private:
  void Line(std::string_view line);

  std::string search_;
  int64_t now_;
  std::optional<std::string> wanted_;
  uint64_t max_bytes_;
  uint64_t fed_ = 0;
  bool too_long_ = false;
  std::string partial_;
  bool skipping_ = false;  // inside an overlong line
  std::optional<ListingEntry> first_;
  uint64_t count_ = 0;
  uint64_t listed_ = 0;
};
