// Local paths on POSIX systems: lstat(), which never follows a link.
#include <sys/stat.h>

#include "ftp/local_file.h"

bool LocalPathTaken(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}
