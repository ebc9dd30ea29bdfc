// Posting to a real window of this process: the handle's low 16 bits find
// it, wParam arrives widened as the poster's WPARAM.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/posted_message.h"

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

}  // namespace
