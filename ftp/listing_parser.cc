/*
 * Turns one line of a LIST reply into an entry. ParseListingLine strips the line ending and picks
 * the DOS or the Unix parser. Both split the line with Tokens, which keeps each token's offset, so
 * the name is cut from the raw line by position and keeps its inner blanks. Any field that fails
 * its check yields no entry rather than a partial one.
 */
#include "ftp/listing_parser.h"

#include <vector>

#include "ftp/civil_time.h"

namespace {

struct Token {
  std::string_view text;
  size_t begin;  // offset in the line
};

// Stops after max_tokens tokens so the rest of the line, the name, is never split; blanks and tabs
// before a token are skipped.
std::vector<Token> Tokens(std::string_view line, size_t max_tokens) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size() && tokens.size() < max_tokens) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    tokens.push_back({line.substr(start, i - start), start});
  }
  return tokens;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<uint64_t> Number(std::string_view s) {
  // Nineteen digits at most keeps v below 10^19, under the uint64_t limit of about 1.8 x 10^19, so
  // the loop cannot overflow.
  if (!AllDigits(s) || s.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) v = v * 10 + static_cast<uint64_t>(c - '0');
  return v;
}

int MonthOf(std::string_view s) {
  static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
  if (s.size() != 3) return 0;
  for (int m = 0; m < 12; ++m) {
    bool same = true;
    for (int i = 0; i < 3; ++i)
      if ((s[i] | 0x20) != kMonths[m][i]) same = false;
    if (same) return m + 1;
  }
  return 0;
}

// "HH:MM" into hour and minute.
bool ClockOf(std::string_view s, int& hour, int& minute) {
  size_t colon = s.find(':');
  // The colon must sit at offset 1 or 2 with exactly two characters after it: "9:05" and "10:00"
  // pass, "100:00" and "10:5" do not.
  if (colon == std::string_view::npos || colon == 0 || colon > 2 || s.size() - colon != 3) return false;
  auto h = Number(s.substr(0, colon));
  auto m = Number(s.substr(colon + 1));
  if (!h || !m || *h > 23 || *m > 59) return false;
  hour = static_cast<int>(*h);
  minute = static_cast<int>(*m);
  return true;
}

// The most recent moment at or before `now` with these fields and no year.
std::optional<int64_t> RecentPast(int month, int day, int hour, int minute, int64_t now) {
  int64_t year = YearOf(now);
  // A 29 February goes back to the last leap year; every other date is found
  // in this year or the one before.
  for (int back = 0; back < 9; ++back, --year) {
    // Nine tries cover the longest gap between two leap years, eight years as around 2100; a date
    // invalid in every tried year gives no time.
    if (!IsValidDate(year, month, day)) continue;
    int64_t t = UtcSeconds(year, month, day, hour, minute, 0);
    // Example: with now at 2027-01-01 00:30, "Dec 31 23:59" in 2027 lies after now, so the loop
    // steps back and returns 2026-12-31 23:59.
    if (t <= now) return t;
  }
  return std::nullopt;
}

bool IsPermissions(std::string_view s) {
  if (s.size() < 10) return false;
  if (std::string_view("-dlcbpsD").find(s[0]) == std::string_view::npos) return false;
  for (size_t i = 1; i < 10; ++i)
    if (std::string_view("rwxsStTlL-").find(s[i]) == std::string_view::npos) return false;
  return true;
}

std::optional<ListingEntry> ParseUnix(std::string_view line, int64_t now) {
  // Enough tokens to reach the date even with a split device number.
  std::vector<Token> t = Tokens(line, 12);
  if (t.empty() || !IsPermissions(t[0].text)) return std::nullopt;
  // The date is found by scanning for a month from the third token on; t[i - 1] is then the size
  // column, and t[i + 2] must exist for the time or year.
  for (size_t i = 2; i + 2 < t.size(); ++i) {
    int month = MonthOf(t[i].text);
    if (!month) continue;
    auto day = Number(t[i + 1].text);
    if (!day || *day < 1 || *day > 31) continue;
    std::string_view when = t[i + 2].text;
    int hour = 0, minute = 0;
    std::optional<int64_t> time;
    if (ClockOf(when, hour, minute)) {
      time = RecentPast(month, static_cast<int>(*day), hour, minute, now);
    } else if (when.size() == 4 && AllDigits(when)) {
      int64_t year = static_cast<int64_t>(*Number(when));
      if (IsValidDate(year, month, static_cast<int>(*day)))
        time = UtcSeconds(year, month, static_cast<int>(*day), 0, 0, 0);
    } else {
      continue;
    }
    if (!time) return std::nullopt;
    // Exactly one separator after the time or year is skipped, so a name that itself starts with a
    // blank keeps it, as in " leading blank".
    size_t name_at = t[i + 2].begin + when.size() + 1;
    if (name_at >= line.size()) return std::nullopt;
    ListingEntry e;
    e.name = std::string(line.substr(name_at));
    e.is_dir = line[0] == 'd';
    if (line[0] == 'l') {
      size_t arrow = e.name.find(" -> ");
      if (arrow != std::string::npos) e.name.resize(arrow);
    }
    if (e.name.empty()) return std::nullopt;
    // A link's size is that of the link, a device's is its minor number: only
    // a plain file's says how many bytes a download brings.
    if (line[0] == '-') e.size = Number(t[i - 1].text);
    e.time = *time;
    return e;
  }
  return std::nullopt;
}

std::optional<ListingEntry> ParseDos(std::string_view line) {
  // Three tokens reach the size or <DIR>; the name is cut from the line by offset so its blanks
  // survive.
  std::vector<Token> t = Tokens(line, 3);
  if (t.size() < 3) return std::nullopt;
  std::string_view date = t[0].text;
  // MM-DD-YY or MM-DD-YYYY
  if ((date.size() != 8 && date.size() != 10) || date[2] != '-' || date[5] != '-') return std::nullopt;
  auto month = Number(date.substr(0, 2));
  auto day = Number(date.substr(3, 2));
  auto year = Number(date.substr(6));
  if (!month || !day || !year) return std::nullopt;
  int64_t y = static_cast<int64_t>(*year);
  // Two-digit years pivot at 70: 98 gives 1998, 03 gives 2003.
  if (date.size() == 8) y += y < 70 ? 2000 : 1900;
  if (!IsValidDate(y, static_cast<int>(*month), static_cast<int>(*day))) return std::nullopt;

  std::string_view clock = t[1].text;
  int pm = -1;  // -1: 24-hour clock
  if (clock.size() > 2) {
    std::string_view suffix = clock.substr(clock.size() - 2);
    if ((suffix[0] | 0x20) == 'a' && (suffix[1] | 0x20) == 'm') pm = 0;
    if ((suffix[0] | 0x20) == 'p' && (suffix[1] | 0x20) == 'm') pm = 1;
    if (pm >= 0) clock.remove_suffix(2);
  }
  int hour = 0, minute = 0;
  if (!ClockOf(clock, hour, minute)) return std::nullopt;
  if (pm >= 0) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 AM becomes 0 and 12 PM stays 12: "12:05AM" gives hour 0, and "10:00PM" gives 10 + 12 =
    // 22; "13:00PM" was already refused above.
    hour = hour % 12 + (pm ? 12 : 0);
  }

  ListingEntry e;
  std::string_view kind = t[2].text;
  if (kind == "<DIR>") {
    e.is_dir = true;
  } else {
    e.size = Number(kind);
    if (!e.size) return std::nullopt;
  }
  size_t name_at = t[2].begin + kind.size();
  while (name_at < line.size() && (line[name_at] == ' ' || line[name_at] == '\t')) ++name_at;
  if (name_at >= line.size()) return std::nullopt;
  e.name = std::string(line.substr(name_at));
  e.time = UtcSeconds(y, static_cast<int>(*month), static_cast<int>(*day), hour, minute, 0);
  return e;
}

}  // namespace

std::optional<ListingEntry> ParseListingLine(std::string_view line, int64_t now) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.empty()) return std::nullopt;
  // A leading digit means a DOS date; everything else, including "total 12", goes to the Unix
  // parser, which rejects it for its permissions.
  if (line[0] >= '0' && line[0] <= '9') return ParseDos(line);
  return ParseUnix(line, now);
}
