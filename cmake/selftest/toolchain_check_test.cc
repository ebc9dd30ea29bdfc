// What the Windows build relies on from its toolchain: the posix thread model's
// std::thread and std::mutex, and a string table compiled by windres from a
// code-page-1252 script that LoadStringA gives back as code-page-1252 bytes.
#include <windows.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(ToolchainCheck, ThreadsAndMutexesWork) {
  std::mutex m;
  std::condition_variable cv;
  int count = 0;
  std::thread t([&] {
    std::lock_guard<std::mutex> lock(m);
    ++count;
    cv.notify_one();
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return count == 1; });
  }
  t.join();
  EXPECT_EQ(count, 1);
}

// The string loader picks the table of the user's language, which Wine takes
// from LANG (or LC_ALL) when glibc has that locale, and English for a language
// without a table of its own.
std::string ExpectedCheckString() {
  const char* all = std::getenv("LC_ALL");
  const char* lang = all && *all ? all : std::getenv("LANG");
  const std::string l = lang ? lang : "";
  if (l.rfind("de_", 0) == 0) return "Pr\xFC" "fung Stadt";
  if (l.rfind("it_", 0) == 0) return "Verifica citt\xE0";
  return "Check city";
}

TEST(ToolchainCheck, StringTableFollowsLangInCodePage1252) {
  char buf[64] = {};
  const int n = LoadStringA(GetModuleHandleA(nullptr), 1, buf, sizeof buf);
  ASSERT_GT(n, 0) << GetLastError();
  EXPECT_EQ(std::string(buf, n), ExpectedCheckString());
}

}  // namespace
