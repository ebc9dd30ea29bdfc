// CString: the framework's byte string. Bytes in the program's code page, of any
// length; searches are exact and case-sensitive.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s ? s : "") {}
  CString(std::string s) : s_(std::move(s)) {}
  CString(std::string_view s) : s_(s) {}

  // Loads string `id` from the program's resources (platform/resources.h), in
  // the language the resources chose. A missing entry gives "" and FALSE.
  BOOL LoadString(UINT id);

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }

  // Position of the first occurrence of `needle` at or after `start`, or -1.
  int Find(std::string_view needle, int start = 0) const;
  int Find(char c, int start = 0) const;
  // Up to `count` characters from `first`; clamped to the string.
  CString Mid(int first, int count) const;
  CString Mid(int first) const;
  CString Left(int count) const { return Mid(0, count); }

  char operator[](int i) const { return s_[static_cast<size_t>(i)]; }
  operator const char*() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  CString& operator+=(const CString& other) {
    s_ += other.s_;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.s_ == (b ? b : ""); }

 private:
  std::string s_;
};
