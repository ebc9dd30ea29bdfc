// The fixture of the update log's tests: a scratch folder of its own per
// test, with the path of its log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "update/update_log.h"

inline constexpr char kTimeText[] = "14:05:09, il 23/12/1998";

class UpdateLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("update_log_test." + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    log_ = dir_ / kLogFileName;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // One run's use of the log.
  void Run(LogLine kind, const CString& name, const char* time_text = kTimeText) {
    UpdateLog log;
    EXPECT_TRUE(log.Open(log_.string().c_str()));
    log.Write(kind, name, time_text);
    log.Close();
  }
  std::filesystem::path dir_;
  std::filesystem::path log_;
};
