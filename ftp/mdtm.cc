#include "ftp/mdtm.h"

#include "ftp/civil_time.h"

namespace {

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The value of a short run of digits (the fields are four digits at most, so
// the value cannot overflow).
std::optional<int> Digits(std::string_view s) {
  if (!AllDigits(s)) return std::nullopt;
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

std::optional<int64_t> ParseTimestamp14(std::string_view text) {
  if (text.size() < 14) return std::nullopt;
  std::string_view rest = text.substr(14);
  if (!rest.empty()) {
    // The fraction of a second may have any number of digits; only its form counts.
    if (rest[0] != '.' || rest.size() < 2 || !AllDigits(rest.substr(1))) return std::nullopt;
  }
  auto year = Digits(text.substr(0, 4));
  auto month = Digits(text.substr(4, 2));
  auto day = Digits(text.substr(6, 2));
  auto hour = Digits(text.substr(8, 2));
  auto minute = Digits(text.substr(10, 2));
  auto second = Digits(text.substr(12, 2));
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (!IsValidDate(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  // A leap second is the last second of its minute as far as a time value goes.
  return UtcSeconds(*year, *month, *day, *hour, *minute, *second == 60 ? 59 : *second);
}

std::optional<int64_t> ParseMdtmReply(std::string_view line) {
  if (line.size() < 4 || line.substr(0, 4) != "213 ") return std::nullopt;
  std::string_view value = line.substr(4);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
  return ParseTimestamp14(value);
}

std::optional<int64_t> ParseMlstModify(std::string_view entry) {
  while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
  // Facts end at the first blank; the name follows it.
  std::string_view facts = entry.substr(0, entry.find(' '));
  while (!facts.empty()) {
    size_t semi = facts.find(';');
    std::string_view fact = facts.substr(0, semi);
    size_t eq = fact.find('=');
    if (eq == 6) {
      bool is_modify = true;
      static const char kName[] = "modify";
      for (size_t i = 0; i < 6; ++i)
        if ((fact[i] | 0x20) != kName[i]) is_modify = false;
      if (is_modify) return ParseTimestamp14(fact.substr(7));
    }
    if (semi == std::string_view::npos) break;
    facts.remove_prefix(semi + 1);
  }
  return std::nullopt;
}
