/*
 * Checks that every resource lookup (CString::LoadString, AfxMessageBox with a number, CDialog,
 * LoadIcon) asks whichever provider SetResourceProvider installed, and finds everything missing
 * without one. The fixture installs a FakeResources before each test and removes it afterwards, so
 * no test sees a provider from another.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/cstring.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/message_box.h"

namespace {

constexpr UINT kDialogId = 7;

const DialogItemTemplate kItems[] = {
    {20, ControlClass::Static, "Stato", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 0, 7, 7, 100, 8},
};
// Its title and the text of its one static item are what the console prints for the dialog; the
// check on captured output looks for both.
const DialogTemplate kDialog = {
    kDialogId,
    /*extended=*/false,
    LANG_ITALIAN,
    /*help_id=*/0,
    WS_POPUP | WS_CAPTION,
    0,
    0,
    0,
    100,
    40,
    "Titolo",
    8,
    "MS Sans Serif",
    0,
    false,
    1,
    kItems,
};
const char* const kRows[1] = {"1"};
const char* const kMask[1] = {"X"};
const IconResource kIcon = {3, 1, 1, {0x000000, 0xFF0000}, kRows, kMask};

// A program's resources as the layer sees them: whatever the provider answers.
class FakeResources : public ResourceProvider {
 public:
  std::optional<std::string> FindString(UINT id) const override {
    auto it = strings.find(id);
    if (it == strings.end()) return std::nullopt;
    return it->second;
  }
  const DialogTemplate* FindDialog(UINT id) const override {
    return id == kDialogId ? &kDialog : nullptr;
  }
  const IconResource* FindIcon(UINT id) const override { return id == kIcon.id ? &kIcon : nullptr; }
  // String 6 is present but empty, so LoadString can be seen to succeed on an empty entry and to
  // fail only when the entry is missing.
  std::map<UINT, std::string> strings{{5, "Warten..."}, {6, ""}};
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetResourceProvider(&fake_); }
  // Null brings back the empty provider, so later tests never reach fake_ once this fixture is
  // gone.
  void TearDown() override { SetResourceProvider(nullptr); }
  FakeResources fake_;
};

TEST_F(ResourcesTest, StringsComeFromTheProvider) {
  CString text("old");
  EXPECT_EQ(text.LoadString(5), TRUE);
  EXPECT_EQ(text, "Warten...");
  EXPECT_EQ(text.LoadString(6), TRUE);  // present, and empty
  EXPECT_EQ(text, "");
  // The text is reset first, so the failed load below shows that LoadString clears it rather than
  // leaving "old" in place.
  text = "old";
  EXPECT_EQ(text.LoadString(4), FALSE);
  EXPECT_EQ(text, "");
}

// Without a display the box is written to standard error.
TEST_F(ResourcesTest, MessageBoxByNumberShowsTheProvidersText) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(AfxMessageBox(5u), IDOK);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Warten..."), std::string::npos) << shown;
}

TEST_F(ResourcesTest, DialogsAreMadeFromTheProvidersTemplates) {
  ::testing::internal::CaptureStderr();
  CDialog found(kDialogId);
  EXPECT_EQ(found.DoModal(), IDOK);  // the console confirms at once
  CDialog missing(kDialogId + 1);
  EXPECT_EQ(missing.DoModal(), -1);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  // The console shows the title first and then each item's text, each on its own line.
  EXPECT_NE(shown.find("Titolo\nStato\n"), std::string::npos) << shown;
}

TEST_F(ResourcesTest, IconsComeFromTheProvider) {
  EXPECT_EQ(LoadIcon(3), &kIcon);
  EXPECT_EQ(LoadIcon(4), nullptr);
}

TEST(NoResources, EverythingIsMissingUntilAProviderIsSet) {
  // Sets null itself rather than relying on an earlier fixture's TearDown having done it.
  SetResourceProvider(nullptr);
  CString text("old");
  EXPECT_EQ(text.LoadString(5), FALSE);
  EXPECT_EQ(text, "");
  EXPECT_EQ(LoadIcon(3), nullptr);
  EXPECT_EQ(Resources().FindDialog(kDialogId), nullptr);
  ::testing::internal::CaptureStderr();
  // Standard error is captured and then dropped, so whatever DoModal writes stays out of the test
  // log.
  EXPECT_EQ(CDialog(kDialogId).DoModal(), -1);
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
