// Parser of one line of an FTP LIST reply.
//
// Accepted formats, with a sample line each:
//
//  Unix "ls -l" style (pyftpdlib, vsftpd, proftpd, wu-ftpd, most others):
//    -rw-r--r--   1 owner    group     1234 Dec 23 10:00 _MARCHE.EXE
//    -rw-r--r--    1 1000     1000      1234 Dec  3  1998 name with blanks
//    -rw-r--r-- 1 ftp ftp 1234 Dec 03 1998 zero-padded day
//    drwxr-xr-x   2 owner    group     4096 Jan  5 09:30 folder
//    lrwxrwxrwx   1 owner    group       11 Feb 29 12:00 link -> target
//    crw-rw-rw-   1 root     root      1,   3 Dec 23 10:00 null
//    -rw-r--r--   1 owner           1234 Dec 23 10:00 no group column
//  "HH:MM" means the date lies within the last months and carries no year: the
//  year is the most recent one that puts the moment at or before `now`. A year
//  instead of a time means 00:00 of that day. Times are read as UTC.
//
//  DOS / IIS style:
//    12-23-98  10:00AM       <DIR>          folder
//    12-23-98  10:00PM                 1234 _MARCHE.EXE
//    12-23-1998  22:00                 1234 24-hour clock, four-digit year
//  Two-digit years 70..99 are 19xx, 00..69 are 20xx.
//
// "total N" lines, blank lines and anything else give no entry. The parser
// keeps "." and ".." and names with slashes as listed; deciding what counts as
// an entry of the search is up to the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ListingEntry {
  std::string name;
  std::optional<uint64_t> size;  // plain files only: absent for folders, links, devices and when not given
  bool is_dir = false;
  int64_t time = 0;  // last write, seconds since 1970-01-01 00:00:00 UTC
};

// `now` in seconds since 1970 UTC decides the year of year-less dates.
std::optional<ListingEntry> ParseListingLine(std::string_view line, int64_t now);
