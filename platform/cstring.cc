/*
 * Resource loading, search and slicing for CString; out-of-range positions give -1 or an empty
 * string instead of reading past the bytes.
 */
#include "platform/cstring.h"

#include "platform/resources.h"

BOOL CString::LoadString(UINT id) {
  std::optional<std::string> text = Resources().FindString(id);
  s_ = text.value_or("");
  return text.has_value() ? TRUE : FALSE;
}

int CString::Find(std::string_view needle, int start) const {
  if (start < 0 || static_cast<size_t>(start) > s_.size()) return -1;
  size_t at = s_.find(needle, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(char c, int start) const { return Find(std::string_view(&c, 1), start); }

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  // substr clamps the count to what remains: Mid(2, 100) on "abcd" gives "cd"; a negative first
  // counts as 0.
  if (count <= 0 || static_cast<size_t>(first) >= s_.size()) return CString();
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }
