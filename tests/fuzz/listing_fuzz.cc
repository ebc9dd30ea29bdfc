// Listings: whatever a server sends, an accepted entry's name is a plain name
// (never a path, never "." or ".."), so no download can leave the folder; and
// a search for "_MARCHE.EXE" answers only with an entry that is that file in
// some ASCII case, free of control characters, however the listing is cut
// into pieces.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ftp/entry_name.h"
#include "ftp/listing_parser.h"
#include "ftp/listing_reader.h"

namespace {

const int64_t kNow = 1796000000;  // December 2026

// Whether `name` is "_MARCHE.EXE" with some ASCII letters in lower case, and
// nothing else.
bool IsTheFile(const std::string& name) {
  const std::string wanted = "_MARCHE.EXE";
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != wanted[i]) return false;
  }
  return true;
}

void CheckLine(std::string_view search, std::string_view line) {
  std::optional<ListingEntry> e = ParseListingLine(line, kNow);
  if (!e) return;
  if (e->name.empty()) std::abort();
  std::optional<std::string> name = EntryName(e->name, search);
  if (name) {
    if (name->empty() || *name == "." || *name == "..") std::abort();
    if (name->find('/') != std::string::npos || name->find('\\') != std::string::npos) std::abort();
    if (IsEntryNamed(*name, "_MARCHE.EXE") != IsTheFile(*name)) std::abort();
  }
}

struct Read {
  std::optional<ListingEntry> first;
  uint64_t count, listed;
};

Read ReadListing(std::string_view search, std::string_view listing, size_t piece,
                 std::optional<std::string> wanted) {
  ListingReader reader{std::string(search), kNow, std::move(wanted)};
  for (size_t at = 0; at < listing.size(); at += piece) reader.Feed(listing.substr(at, piece));
  reader.Finish();
  return {reader.first(), reader.count(), reader.listed()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the search name the listing answers, the second the
  // size of the pieces it arrives in.
  const char* searches[] = {"", "_MARCHE.EXE", "/", "pub", "/pub/dir", "a\\b"};
  std::string_view search = searches[data[0] % 6];
  const size_t piece = 1 + data[1] % 64;
  std::string_view listing(reinterpret_cast<const char*>(data + 2), size - 2);
  CheckLine(search, listing.substr(0, listing.find('\n')));  // the reader splits at line feeds

  Read any = ReadListing(search, listing, listing.size() + 1, std::nullopt);
  Read named = ReadListing(search, listing, piece, "_MARCHE.EXE");
  if (any.count != any.listed || named.listed != any.listed || named.count > named.listed) std::abort();
  if (any.first.has_value() != (any.count > 0) || named.first.has_value() != (named.count > 0)) std::abort();
  if (named.first && !IsTheFile(named.first->name)) std::abort();
  // Pieces change nothing.
  Read whole = ReadListing(search, listing, listing.size() + 1, "_MARCHE.EXE");
  if (whole.count != named.count || whole.listed != named.listed) std::abort();
  if (whole.first.has_value() != named.first.has_value()) std::abort();
  if (whole.first && whole.first->name != named.first->name) std::abort();
  return 0;
}
