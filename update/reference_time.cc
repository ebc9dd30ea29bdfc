#include "update/reference_time.h"

#include <climits>
#include <cstdint>

namespace {

constexpr int kFirstYear = 1969;
constexpr int kLastYear = 2039;

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Characters [first, first + count) of `text`, clamped to its end.
std::string_view Field(std::string_view text, size_t first, size_t count) {
  if (first >= text.size()) return {};
  return text.substr(first, count);
}

// Floor division by 12 for the year a month count carries into.
int64_t YearsCarried(int64_t month) {
  const int64_t zero_based = month - 1;
  return zero_based >= 0 ? zero_based / 12 : -((-zero_based + 11) / 12);
}

}  // namespace

int ReadDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) value = int64_t{INT_MAX} + 1;  // saturate; the sign is applied below
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

CTime ReferenceTime(const CString& ref_date) {
  const std::string_view text = ref_date.str();
  const int day = ReadDecimal(Field(text, 0, 2));
  const int month = ReadDecimal(Field(text, 3, 2));
  // The year is the last four characters of the ten-character field: 6..9 in
  // a whole date, and still the year when the command line ended early in a
  // shorter one.
  const std::string_view field = text.substr(0, 10);
  const int year = ReadDecimal(Field(field, field.size() > 4 ? field.size() - 4 : 0, 4));
  const int64_t carried_year = year + YearsCarried(month);
  if (year < kFirstYear || year > kLastYear || carried_year < kFirstYear ||
      carried_year > kLastYear)
    return CTime(-1);
  return CTime(year, month, day, 0, 0, 0);
}

bool IsLater(CTime remote, CTime reference) { return remote.GetTime() > reference.GetTime(); }
