// Listing lines: whatever a server sends, an accepted entry's name is a plain
// name (never a path, never "." or ".."), so no download can leave the folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ftp/entry_name.h"
#include "ftp/listing_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the search name the listing answers.
  const char* searches[] = {"", "_MARCHE.EXE", "/", "pub", "/pub/dir", "a\\b"};
  std::string_view search = searches[data[0] % 6];
  std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  line = line.substr(0, line.find('\n'));  // the listing reader splits at line feeds
  const int64_t now = 1796000000;  // December 2026
  std::optional<ListingEntry> e = ParseListingLine(line, now);
  if (!e) return 0;
  if (e->name.empty()) std::abort();
  std::optional<std::string> name = EntryName(e->name, search);
  if (name) {
    if (name->empty() || *name == "." || *name == "..") std::abort();
    if (name->find('/') != std::string::npos || name->find('\\') != std::string::npos) std::abort();
  }
  return 0;
}
