// Reads a LIST reply as it streams in, keeping only what a search needs: the
// first entry it answers with, the number of such entries and the number of
// entries in all. Memory stays the same whatever the length of the listing; a
// line longer than kMaxLineLength is skipped whole.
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

  // `search` is the name given to LIST (see EntryName); `now` in seconds since
  // 1970 UTC dates year-less lines. With `wanted`, only entries that are that
  // file (IsEntryNamed) answer the search; without it every entry does.
  ListingReader(std::string search, int64_t now, std::optional<std::string> wanted = std::nullopt)
      : search_(std::move(search)), now_(now), wanted_(std::move(wanted)) {}

  void Feed(std::string_view bytes);
  // Takes a last line that has no line end.
  void Finish();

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
  std::string partial_;
  bool skipping_ = false;  // inside an overlong line
  std::optional<ListingEntry> first_;
  uint64_t count_ = 0;
  uint64_t listed_ = 0;
};
