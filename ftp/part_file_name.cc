/*
 * Makes and recognises the names of new files written beside a path: the mark, then three
 * dash-joined decimal numbers. Recognition is strict, so only that exact shape after the
 * byte-exact file name is accepted.
 */
#include "ftp/part_file_name.h"

namespace {
constexpr std::string_view kMark = ".part-";
}  // namespace

std::string PartFileSuffix(unsigned long long process, unsigned long long counter, unsigned long long ticks) {
  return std::string(kMark) + std::to_string(process) + "-" + std::to_string(counter) + "-" + std::to_string(ticks);
}

bool IsPartFileSuffix(std::string_view suffix) {
  if (!suffix.starts_with(kMark)) return false;
  suffix.remove_prefix(kMark.size());
  // Exactly three runs of at least one digit with single dashes between them; a sign, a letter or
  // an empty run returns false, and so does anything left after the third run.
  for (int run = 0; run < 3; ++run) {
    if (run > 0) {
      if (!suffix.starts_with('-')) return false;
      suffix.remove_prefix(1);
    }
    size_t digits = 0;
    while (digits < suffix.size() && suffix[digits] >= '0' && suffix[digits] <= '9') ++digits;
    if (digits == 0) return false;
    suffix.remove_prefix(digits);
  }
  return suffix.empty();
}

bool IsPartFileNameOf(std::string_view entry, std::string_view file_name) {
  return entry.starts_with(file_name) && IsPartFileSuffix(entry.substr(file_name.size()));
}
