/*
 * Filesystem helpers for tests on std::filesystem and streams. They find the source and build
 * trees from environment variables, with compiled-in defaults. They make uniquely named scratch
 * folders under the build tree, and they read, write, list and date files. Failures throw
 * std::runtime_error, except in ReadFile and FileExists, which answer "" or false.
 */
#include "tests/support/files.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

std::string SourceDir() {
  // The environment wins over the value built in, so tests can run against a moved tree.
  const char* s = std::getenv("FENDORIN_SOURCE_DIR");
  return s ? s : FENDORIN_SOURCE_DIR;
}

std::string BinaryDir() {
  const char* s = std::getenv("FENDORIN_BINARY_DIR");
  return s ? s : FENDORIN_BINARY_DIR;
}

std::string MakeTempDir(const std::string& tag) {
  const fs::path base = fs::path(BinaryDir()) / "test-tmp";
  fs::create_directories(base);
  // Each thread seeds its own generator, so threads share no state; clashes between processes are
  // settled by create_directory below.
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The number stays below 10^12, so a name is the tag, a dash and at most twelve digits.
    const fs::path dir = base / (tag + "-" + std::to_string(random() % 1000000000000));
    // Creating is the test: a folder that exists already belongs to another caller.
    if (fs::create_directory(dir)) {
      // Replace sets owner read, write and execute and clears every group and other bit, whatever
      // the umask left.
      fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
      return dir.string();
    }
  }
  // Reached only after 100 names that all existed already.
  throw std::runtime_error("cannot make a fresh folder in " + base.string());
}

std::string ArtifactDir() {
  const std::string dir = BinaryDir() + "/artifacts";
  fs::create_directories(dir);
  return dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened inserts nothing, so the result is "".
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
  // Checked after writing, so both a failed open and a failed write throw.
  if (!f) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  // With the error_code overload, a path that cannot be checked counts as absent instead of
  // throwing.
  return fs::exists(path, error);
}

std::set<std::string> FolderEntries(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  // The iterator itself leaves out "." and ".."; the first error ends the loop and is thrown
  // below.
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    names.insert(it->path().filename().string());
  if (error) throw std::runtime_error("cannot read the folder " + dir + ": " + error.message());
  return names;
}

void SetLastWriteTime(const std::string& path, long long seconds) {
  // Seconds since 1970 become sys_seconds, then file_clock time; for example, 0 is midnight 1
  // January 1970 UTC.
  const auto time = std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{seconds}});
  std::error_code error;
  fs::last_write_time(path, time, error);
  if (error) throw std::runtime_error("cannot set the time of " + path + ": " + error.message());
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each piece ends before a CR LF; the next search starts two bytes later.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // "a\r\nb" gives {"a", "b<no line end>"}, "a\r\n" gives {"a"}, and "" gives nothing.
  if (start != text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}
