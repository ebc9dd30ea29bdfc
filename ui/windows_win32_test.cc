// The program's windows as the Win32 backend makes them (under Wine with an
// X display, as scripts/test-windows.sh gives it), seen through the system:
// the information dialog's end codes, the message box's owner, the wait
// cursor, and the service the windows get while the thread waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/cstring.h"
#include "platform/resources.h"
#include "platform/wait_cursor.h"
#include "platform/window_peer.h"
#include "platform/window_system.h"
#include "tests/support/thread_windows.h"
#include "ui/info_dialog.h"
#include "ui/program_resources.h"
#include "ui/progress_dialog.h"
#include "ui/resource.h"

namespace {

using namespace std::chrono_literals;

constexpr int kReturn = 13, kEscape = 27;  // VK_RETURN, VK_ESCAPE

class Windows : public testing::Test {
 protected:
  void SetUp() override {
    SetResourceProvider(&ProgramResources());
    OpenWindowSystem();
    if (!HaveDisplay()) GTEST_SKIP() << "no window can be made here (under Wine: no X display)";
  }
  void TearDown() override {
    CloseWindowSystem();
    SetResourceProvider(nullptr);
  }

  // A shown progress window and its system window.
  SystemWindow ShowProgress(const char* status) {
    progress_ = new ProgressDialog(nullptr);
    progress_->SetMessage(status);
    progress_->ShowWindow(SW_SHOW);
    CString caption;
    caption.LoadString(IDS_WAIT_TITLE);
    return FindVisibleWindow(caption.str());
  }
  void TearDownProgress() {
    if (progress_) progress_->DestroyWindow();
    progress_ = nullptr;
  }

  ProgressDialog* progress_ = nullptr;
};

struct EndCase {
  const char* name;
  void (*act)(SystemWindow dialog);
  int end_code;
};

class InfoDialogEnd : public Windows, public testing::WithParamInterface<EndCase> {};

// What the user does arrives as the system would deliver it; the dialog's
// modal loop turns it into the end code.
TEST_P(InfoDialogEnd, EachWayGivesItsEndCode) {
  std::thread user([] {
    SystemWindow dialog = WaitForVisibleWindow("Aggiornamento da Internet", 10s);
    if (dialog) GetParam().act(dialog);
  });
  InfoDialog dialog;
  const int code = dialog.DoModal();
  user.join();
  EXPECT_EQ(code, GetParam().end_code);
  EXPECT_FALSE(FindVisibleWindow("Aggiornamento da Internet"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InfoDialogEnd,
    testing::Values(EndCase{"enter", [](SystemWindow d) { PostKey(d, kReturn); }, IDOK},
                    EndCase{"escape", [](SystemWindow d) { PostKey(d, kEscape); }, IDCANCEL},
                    EndCase{"close_box", [](SystemWindow d) { PostCloseBox(d); }, IDCANCEL}),
    [](const auto& info) { return std::string(info.param.name); });

// The box belongs to the active window, the progress window, which it
// disables while it is open; it comes to the front.
TEST_F(Windows, MessageBoxIsOwnedByTheProgressWindowAndDisablesIt) {
  const SystemWindow progress = ShowProgress("Connection to Internet...");
  ASSERT_TRUE(progress);
  SystemWindow owner = 0;
  bool progress_enabled = true, in_front = false;
  std::thread user([&] {
    SystemWindow box = WaitForVisibleWindow("Fendorin", 10s);
    if (!box) return;
    owner = OwnerOf(box);
    progress_enabled = IsWindowEnabledNow(progress);
    in_front = IsForegroundWindow(box);
    PressOk(box);
  });
  RunMessageBox("Fendorin", "530 Authentication failed.", ActiveWindowPeer());
  user.join();
  EXPECT_EQ(owner, progress);
  EXPECT_FALSE(progress_enabled);
  EXPECT_TRUE(in_front);
  EXPECT_TRUE(IsWindowEnabledNow(progress)) << "enabled again once the box is closed";
  TearDownProgress();
}

TEST_F(Windows, WhileTheWaitCursorIsOnTheWindowsAnswerWithTheHourglass) {
  const SystemWindow progress = ShowProgress("Connection to Internet...");
  ASSERT_TRUE(progress);
  EXPECT_FALSE(AnswersSetCursorWithHourglass(progress));
  SetWaitCursor(true);
  EXPECT_TRUE(AnswersSetCursorWithHourglass(progress));
  SetWaitCursor(false);
  EXPECT_FALSE(AnswersSetCursorWithHourglass(progress));
  TearDownProgress();
}

// A long wait keeps the window alive: what needs painting is painted, what
// other threads send is answered, and the user's input is dropped, none of
// it acting on the window.
TEST_F(Windows, ServingDuringAWaitPaintsAnswersAndDropsInput) {
  const SystemWindow progress = ShowProgress("Checking remote directory...");
  ASSERT_TRUE(progress);

  InvalidateWindow(progress);
  EXPECT_TRUE(PaintPending(progress)) << "right after";
  PostKey(progress, kEscape);
  PostClick(progress);
  EXPECT_TRUE(InputQueued());
  SentMessage sent(progress);
  EXPECT_FALSE(sent.Answered(200ms)) << "nothing answers while the thread does not look";
  EXPECT_TRUE(PaintPending(progress));

  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!sent.Answered(0ms) && std::chrono::steady_clock::now() < deadline) {
    ServeWindowsDuringWait();
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(sent.Answered(0ms));
  EXPECT_FALSE(PaintPending(progress));
  EXPECT_FALSE(InputQueued());
  EXPECT_TRUE(FindVisibleWindow(progress_->GetWindowText().str())) << "Esc and the click did nothing";
  EXPECT_EQ(progress_->GetDlgItemText(IDC_MESSAGE), "Checking remote directory...");
  TearDownProgress();
}

}  // namespace
