// The fixture of the CStdioFile tests: a scratch folder of its own per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/stdio_file.h"

// The flags the update log opens with.
constexpr UINT kLogFlags = CStdioFile::modeWrite | CStdioFile::modeCreate |
                           CStdioFile::modeNoTruncate | CStdioFile::shareExclusive |
                           CStdioFile::typeBinary | CStdioFile::modeAppend;

// Each test gets a new folder under the system's temp directory, which is removed with all its
// contents afterwards.
class StdioFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::random_device random;
    // create_directory returns false when the name already exists, so a clash just tries the next
    // random name; after 100 failed tries dir_ stays empty.
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      fs::path candidate =
          fs::temp_directory_path() / ("stdio_file_test." + std::to_string(random()));
      if (fs::create_directory(candidate)) dir_ = candidate.string();
    }
    // An ASSERT in SetUp stops the test before its body runs.
    ASSERT_FALSE(dir_.empty()) << "no scratch folder";
  }
  void TearDown() override {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overloads do not throw, so a failure here never turns into an exception in
    // TearDown.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return (std::filesystem::path(dir_) / name).string(); }
  // Binary mode keeps every CR LF exactly as written in the file.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string dir_;
};
