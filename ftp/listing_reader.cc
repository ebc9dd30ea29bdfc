#include "ftp/listing_reader.h"

#include "ftp/entry_name.h"

void ListingReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t lf = bytes.find('\n');
    std::string_view piece = bytes.substr(0, lf);
    if (!skipping_) {
      if (partial_.size() + piece.size() > kMaxLineLength) {
        skipping_ = true;
        partial_.clear();
        partial_.shrink_to_fit();
      } else if (lf != std::string_view::npos && partial_.empty()) {
        Line(piece);  // the whole line is in this piece: no copy
      } else {
        partial_.append(piece);
        if (lf != std::string_view::npos) {
          Line(partial_);
          partial_.clear();
        }
      }
    }
    if (lf == std::string_view::npos) break;
    skipping_ = false;
    bytes.remove_prefix(lf + 1);
  }
}

void ListingReader::Finish() {
  if (!skipping_ && !partial_.empty()) Line(partial_);
  partial_.clear();
  skipping_ = false;
}

void ListingReader::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::optional<ListingEntry> entry = ParseListingLine(line, now_);
  if (!entry) return;
  std::optional<std::string> name = EntryName(entry->name, search_);
  if (!name) return;
  ++listed_;
  if (wanted_ && !IsEntryNamed(*name, *wanted_)) return;
  ++count_;
  if (!first_) {
    entry->name = std::move(*name);
    first_ = std::move(entry);
  }
}
