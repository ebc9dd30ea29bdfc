#include "ftp/transfer_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = TransferPace::Clock;

const Clock::time_point kStart{};

Clock::time_point At(int ms) { return kStart + milliseconds(ms); }

struct Arrival {
  int at_ms;
  uint64_t bytes;
};

// With 1024 bytes a 60 s window, the deadline after each row of arrivals.
TEST(TransferPace, DeadlineIsWhenTheLastWindowHoldsTooFew) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    int deadline_ms;
  } cases[] = {
      {"nothing yet: the first window", {}, 60000},
      {"too few yet: still the first window", {{1000, 1023}}, 60000},
      {"enough at once", {{1000, 1024}}, 61000},
      {"enough in pieces: the oldest needed piece counts", {{1000, 24}, {2000, 1000}}, 61000},
      {"a byte more lets the oldest go", {{1000, 24}, {2000, 1000}, {3000, 24}}, 62000},
      {"one big block keeps its time", {{1000, 100000}, {50000, 1}}, 61000},
      {"a byte a second never reaches 1 KiB", {{1000, 1}, {2000, 1}, {59000, 1}}, 60000},
      {"bursts just in time", {{59000, 1024}, {118000, 1024}}, 178000},
  };
  for (const Case& c : cases) {
    TransferPace pace(1024, milliseconds(60000), kStart);
    for (const Arrival& a : c.arrivals) pace.Arrived(a.bytes, At(a.at_ms));
    EXPECT_EQ(pace.Deadline(), At(c.deadline_ms)) << c.name;
  }
}

// The sliding window, checked against a count of the bytes in the last
// window: at the deadline fewer than the minimum are in it, just before it
// (with no arrival in between) at least the minimum.
TEST(TransferPace, AgreesWithCountingTheWindow) {
  const uint64_t kMin = 100;
  const int kWindow = 1000;
  std::vector<Arrival> arrivals;
  for (int t = 0, k = 0; t < 20000; t += 37 + (k * 53) % 211, ++k) arrivals.push_back({t, uint64_t(1 + (k * 7) % 43)});
  TransferPace pace(kMin, milliseconds(kWindow), kStart);
  auto in_window = [&](size_t upto, int now_ms) {  // bytes of arrivals [0, upto) in (now - window, now]
    uint64_t sum = 0;
    for (size_t i = 0; i < upto; ++i)
      if (arrivals[i].at_ms > now_ms - kWindow && arrivals[i].at_ms <= now_ms) sum += arrivals[i].bytes;
    return sum;
  };
  int checked = 0;
  for (size_t i = 0; i < arrivals.size(); ++i) {
    pace.Arrived(arrivals[i].bytes, At(arrivals[i].at_ms));
    int deadline = static_cast<int>(std::chrono::duration_cast<milliseconds>(pace.Deadline() - kStart).count());
    // The first window is not a sliding one yet; a deadline already passed
    // would have ended the transfer.
    if (deadline <= kWindow || deadline <= arrivals[i].at_ms) continue;
    ++checked;
    EXPECT_LT(in_window(i + 1, deadline), kMin) << "after arrival " << i;
    EXPECT_GE(in_window(i + 1, deadline - 1), kMin) << "after arrival " << i;
  }
  EXPECT_GT(checked, 100) << "the arrivals keep the pace often enough to check it";
}

TEST(TransferPace, NoMinimumNoDeadline) {
  TransferPace pace(0, milliseconds(60000), kStart);
  pace.Arrived(1, At(5));
  EXPECT_EQ(pace.Deadline(), Clock::time_point::max());
}

}  // namespace
