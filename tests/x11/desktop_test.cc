// The program's windows on a desktop, under Xvfb with a window manager
// (openbox) and without one: what a window manager reads from each window
// (WM_CLASS, the icon, the size hints, the Motif hints) and what openbox then
// allows. Screenshots of each window go to the artefacts folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/target.h"
#include "tests/support/update_run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

// The Motif hints' fields and bits (MwmUtil.h).
constexpr unsigned long kHintFunctions = 1;
constexpr unsigned long kFunctionAll = 1, kFunctionResize = 2, kFunctionMove = 4,
                        kFunctionMinimize = 8, kFunctionMaximize = 16, kFunctionClose = 32;

// The numbers in an xprop line after its "=", e.g. "0x3, 0x24, 0x1a, 0x0, 0x0".
std::vector<unsigned long> Numbers(const std::string& line) {
  std::vector<unsigned long> numbers;
  size_t eq = line.find('=');
  if (eq == std::string::npos) return numbers;
  std::istringstream in(line.substr(eq + 1));
  for (std::string word; std::getline(in, word, ',');) numbers.push_back(std::stoul(word, nullptr, 0));
  return numbers;
}

// The "W by H" after `label` in an xprop WM_NORMAL_HINTS report; "" when absent.
std::string SizeAfter(const std::string& report, const std::string& label) {
  size_t at = report.find(label);
  if (at == std::string::npos) return "";
  size_t end = report.find('\n', at);
  return report.substr(at + label.size(), end == std::string::npos ? end : end - at - label.size());
}

// What every window of the program tells a window manager: the program's
// name, icon 128, a fixed size, and no resizing, minimising or maximising;
// and, with openbox managing it, what openbox allows.
void ExpectDesktopManners(const Xvfb& x, const std::string& id, bool managed) {
  SCOPED_TRACE("window " + x.WindowName(id));
  EXPECT_EQ(x.Property(id, "WM_CLASS"), "WM_CLASS(STRING) = \"fendorin\", \"Fendorin\"");
  EXPECT_NE(x.Property(id, "_NET_WM_ICON").find("Icon (32 x 32):"), std::string::npos);

  const std::string hints = x.Property(id, "WM_NORMAL_HINTS");
  const std::string min = SizeAfter(hints, "program specified minimum size: ");
  EXPECT_NE(min, "") << hints;
  EXPECT_EQ(SizeAfter(hints, "program specified maximum size: "), min) << hints;
  Xvfb::Geometry g = x.WindowGeometry(id);
  EXPECT_EQ(min, std::to_string(g.width) + " by " + std::to_string(g.height));

  std::vector<unsigned long> motif = Numbers(x.Property(id, "_MOTIF_WM_HINTS"));
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_TRUE(motif[0] & kHintFunctions);
  EXPECT_EQ(motif[1] & (kFunctionAll | kFunctionResize | kFunctionMinimize | kFunctionMaximize), 0u);
  EXPECT_EQ(motif[1] & (kFunctionMove | kFunctionClose), kFunctionMove | kFunctionClose);

  if (!managed) return;
  const std::string allowed = x.Property(id, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_NE(allowed.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << allowed;
  EXPECT_NE(allowed.find("_NET_WM_ACTION_MOVE"), std::string::npos) << allowed;
  for (const char* refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                              "_NET_WM_ACTION_MAXIMIZE_VERT"})
    EXPECT_EQ(allowed.find(refused), std::string::npos) << refused << " in " << allowed;
  // openbox keeps minimising for every window it decorates: it ignores the
  // Motif hint by design ("don't let mwm hints kill any buttons").
  EXPECT_NE(x.Property(id, "_NET_FRAME_EXTENTS"), "") << "openbox framed the window";
}

// Xvfb, with openbox on it when `managed`.
void StartDesktop(Xvfb& x, bool managed) {
  ASSERT_TRUE(x.started());
  std::string why;
  if (managed) {
    ASSERT_TRUE(x.StartWindowManager(&why)) << why;
  }
}

// Saves a screenshot named after the desktop and `what`, and says where.
void Shot(const Xvfb& x, bool managed, const std::string& what) {
  std::string path = x.Screenshot(std::string("desktop_") + (managed ? "openbox_" : "bare_") + what);
  std::printf("screenshot: %s\n", path.c_str());
}

class Desktop : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { StartDesktop(x_, managed()); }
  bool managed() const { return GetParam(); }
  Xvfb x_;
};

std::string DesktopName(const testing::TestParamInfo<bool>& info) {
  return info.param ? "openbox" : "bare";
}

TEST_P(Desktop, ProgressWindow) {
  FENDORIN_LINUX_ONLY("what window managers read from the X11 build's windows");
  ProcessOptions options = x_.Options();
  options.env_set["LANG"] = "it_IT.UTF-8";
  options.env_unset = {"LC_ALL", "LC_MESSAGES"};
  const std::string go = MakeTempDir("probe-go");
  options.env_set["FENDORIN_PROBE_CONTINUE"] = go;
  Process probe({BinaryDir() + "/window_probe", "create", "msg:Connessione in corso...", "show",
                 "pause", "destroy"},
                options);
  std::optional<std::string> id = x_.WaitForWindow("Attendere...", 15s);
  ASSERT_TRUE(id) << probe.Stderr();
  ExpectDesktopManners(x_, *id, managed());
  Shot(x_, managed(), "progress");
  WriteFile(go + "/1", "");  // ends the pause
  EXPECT_EQ(probe.Wait(15s), 0);
}

TEST_P(Desktop, InformationDialog) {
  FENDORIN_LINUX_ONLY("what window managers read from the X11 build's windows");
  Process program({BinaryDir() + "/Fendorin"}, x_.Options());
  std::optional<std::string> id = x_.WaitForWindow("Aggiornamento da Internet", 15s);
  ASSERT_TRUE(id) << program.Stderr();
  ExpectDesktopManners(x_, *id, managed());
  Shot(x_, managed(), "info");
  x_.Key("Escape");
  EXPECT_EQ(program.Wait(15s), 0);
}

INSTANTIATE_TEST_SUITE_P(WindowManager, Desktop, testing::Bool(), DesktopName);

struct LanguageCase {
  const char* lang;
  const char* name;
  const char* progress_caption;
};

class FailedConnectionBox : public testing::TestWithParam<std::tuple<bool, LanguageCase>> {};

// The box a player sees when nothing answers, in each language, over the
// progress window it belongs to.
TEST_P(FailedConnectionBox, InEachLanguage) {
  FENDORIN_LINUX_ONLY("what window managers read from the X11 build's windows");
  const auto& [managed, language] = GetParam();
  Xvfb x;
  StartDesktop(x, managed);
  if (HasFatalFailure()) return;
  const std::string address = AddressWithNothingListening();
  ASSERT_FALSE(address.empty());

  UpdateRun run = DefaultRun(address);
  run.display = x.display();
  run.env_set["LANG"] = language.lang;
  BackgroundUpdateRun background(run);
  std::optional<std::string> progress = x.WaitForWindow(language.progress_caption, 15s);
  ASSERT_TRUE(progress) << "no progress window";
  std::optional<std::string> box = x.WaitForWindow("Fendorin", 15s);
  ASSERT_TRUE(box) << "no message box";
  ExpectDesktopManners(x, *progress, managed);
  ExpectDesktopManners(x, *box, managed);
  // Both are centred; the box is moved below the progress window, as a
  // player may drag it, so that the picture shows both in full.
  Xvfb::Geometry g = x.WindowGeometry(*box);
  x.Run({"xdotool", "windowmove", "--sync", *box, std::to_string(g.x), "500"});
  std::this_thread::sleep_for(300ms);  // the box's modal loop repaints what was uncovered
  Shot(x, managed, std::string("failed_connection_") + language.name);

  x.Key("Return");
  UpdateRunResult r = background.Finish(30s);
  ASSERT_EQ(r.messages.size(), 1u) << r.report << r.err;
  EXPECT_EQ(r.messages[0].wparam, 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FailedConnectionBox,
    testing::Combine(testing::Bool(),
                     testing::Values(LanguageCase{"it_IT.UTF-8", "it", "Attendere..."},
                                     LanguageCase{"en_US.UTF-8", "en", "Waiting..."},
                                     LanguageCase{"de_DE.UTF-8", "de", "Warten..."})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param) ? "openbox_" : "bare_") +
             std::get<1>(info.param).name;
    });

}  // namespace
