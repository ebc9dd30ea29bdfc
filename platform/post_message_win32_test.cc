// Posting to a real window of this process: the handle's low 16 bits find
// it, wParam arrives widened as the poster's WPARAM. And a queue that
// Windows reports full, which Wine cannot: through a fake of the system's call.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include "platform/post_message_win32.h"
#include "platform/posted_message.h"
#include "platform/termination.h"

namespace {

constexpr UINT kUpdateDone = 1125;

class HiddenWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "FendorinPostTest";
    RegisterClassA(&window_class);  // fails harmlessly when a test before registered it
    window_ = CreateWindowExA(0, "FendorinPostTest", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    if (!window_) GTEST_SKIP() << "no window (Wine needs an X display)";
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
  }
  // The low 16 bits, as "/w:" carries the handle.
  uint32_t Handle() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_)) & 0xFFFF; }
  // The next message 1125 in this thread's queue.
  std::optional<MSG> Received() {
    MSG m;
    if (!PeekMessageA(&m, window_, kUpdateDone, kUpdateDone, PM_REMOVE)) return std::nullopt;
    return m;
  }
  HWND window_ = nullptr;
};

TEST_F(HiddenWindow, EveryOutcomeArrivesWithItsSignedValue) {
  for (int32_t outcome : {1, 0, -1}) {
    ASSERT_TRUE(DeliverMessage({Handle(), kUpdateDone, static_cast<uint32_t>(outcome), 0})) << outcome;
    const std::optional<MSG> m = Received();
    ASSERT_TRUE(m) << outcome;
    EXPECT_EQ(m->hwnd, window_);
    // All bits set in this program's width for -1: 32 in the i686 build, 64 in the x86_64 one.
    EXPECT_EQ(m->wParam, static_cast<WPARAM>(static_cast<INT_PTR>(outcome)));
    EXPECT_EQ(static_cast<int32_t>(m->wParam), outcome) << "what a host reads";
    EXPECT_EQ(m->lParam, 0);
  }
}

TEST_F(HiddenWindow, NoSuchWindowAndTheBroadcastHandleGetNothing) {
  // The same low 16 bits with another generation in the high ones: a handle
  // written with five or more digits names no window.
  const uint32_t generation = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_)) >> 16) & 0xFFFF;
  const uint32_t other = Handle() | (generation == 1 ? 2u : 1u) << 16;
  EXPECT_FALSE(DeliverMessage({other, kUpdateDone, 1, 0}));
  EXPECT_FALSE(DeliverMessage({0xFFFF, kUpdateDone, 1, 0})) << "HWND_BROADCAST";
  EXPECT_FALSE(DeliverMessage({0, kUpdateDone, 1, 0}));
  EXPECT_FALSE(Received());
}

// The system's PostMessageA replaced by a queue that is full for the first
// `full` tries, then fails with `then_error`, or takes the message when that
// is 0.
struct FakeQueue {
  int full = 0;
  unsigned long then_error = 0;
  int tries = 0;
};
FakeQueue g_queue;

bool TryFakeQueue(const PostedMessage&, unsigned long* error) {
  if (++g_queue.tries <= g_queue.full) {
    *error = ERROR_NOT_ENOUGH_QUOTA;
    return false;
  }
  *error = g_queue.then_error;
  return g_queue.then_error == 0;
}

class FullQueue : public ::testing::Test {
 protected:
  void SetUp() override { SetQueueAttemptForTesting(TryFakeQueue); }
  void TearDown() override { SetQueueAttemptForTesting(nullptr); }
  static bool Post(FakeQueue queue) {
    g_queue = queue;
    return DeliverMessage({0x0A3C, kUpdateDone, 1, 0});
  }
};

// A full queue is tried again until it takes the message; any other failure
// (no such window, a window not ours to post to) ends posting at once.
TEST_F(FullQueue, IsTriedAgainUntilItTakesTheMessage) {
  struct {
    int full;
    unsigned long then_error;
    bool posted;
    int tries;
  } cases[] = {
      {0, 0, true, 1},
      {3, 0, true, 4},
      {0, ERROR_INVALID_WINDOW_HANDLE, false, 1},
      {2, ERROR_ACCESS_DENIED, false, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Post({c.full, c.then_error}), c.posted) << c.full << " " << c.then_error;
    EXPECT_EQ(g_queue.tries, c.tries) << c.full << " " << c.then_error;
  }
}

// A host that never reads its queue: posting gives the message up after the
// wait, not before, and not never.
TEST_F(FullQueue, ThatStaysFullLosesTheMessageAfterTheWait) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Post({INT_MAX, 0}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, kFullQueueWait - std::chrono::milliseconds(50));
  EXPECT_GT(g_queue.tries, 1);
}

// Asked to end while it waits for room, posting tries once more and stops.
TEST_F(FullQueue, ATerminationRequestEndsTheWait) {
  EXPECT_EXIT(
      {
        SetQueueAttemptForTesting(TryFakeQueue);
        g_queue.full = INT_MAX;
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          RequestTermination(130);
        }).detach();
        const auto start = std::chrono::steady_clock::now();
        const bool posted = DeliverMessage({0x0A3C, kUpdateDone, 1, 0});
        const bool cut_short = std::chrono::steady_clock::now() - start < kFullQueueWait - std::chrono::milliseconds(300);
        const int tries_after = g_queue.tries;
        _exit(!posted && cut_short && tries_after > 1 ? TerminationExitCode() : 1);
      },
      testing::ExitedWithCode(130), "");
}

}  // namespace
