// Drives the window layer step by step for the window tests, without an event
// loop between the steps, as the update run does. Each argument is one step:
//   create        new ProgressDialog
//   msg:TEXT      SetMessage(TEXT)
//   msgid:ID      SetMessage with string ID of the program's string table
//   show          ShowWindow(SW_SHOW)
//   box:TEXT      AfxMessageBox(TEXT) ("\n" in TEXT becomes CR LF), prints "box closed <code>"
//   boxid:ID      AfxMessageBox(string ID)
//   wait-on, wait-off   BeginWaitCursor / EndWaitCursor
//   pause         prints "paused <n>" and blocks, dispatching nothing, until
//                 the file <n> appears in the folder FENDORIN_PROBE_CONTINUE names
//   destroy       DestroyWindow
// The application is called "Fendorin", as the program is. The same program
// on every system: the Windows build's runs under Wine for the window tests.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/winapp.h"
#include "ui/program_resources.h"
#include "ui/progress_dialog.h"

namespace {

int g_argc;
char** g_argv;

// Sleeps, running no loop, until the test says go on.
void WaitForContinue(int pause) {
  const char* folder = std::getenv("FENDORIN_PROBE_CONTINUE");
  if (!folder) {
    std::fputs("window_probe: pause needs FENDORIN_PROBE_CONTINUE\n", stderr);
    std::exit(2);
  }
  const std::string go = std::string(folder) + "/" + std::to_string(pause);
  while (!std::ifstream(go)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

class ProbeApp : public CWinApp {
 public:
  ProbeApp() : CWinApp("Fendorin") {}

  BOOL InitInstance() override {
    int pauses = 0;
    ProgressDialog* progress = nullptr;
    for (int i = 1; i < g_argc; ++i) {
      std::string_view step = g_argv[i];
      if (step == "create") {
        progress = new ProgressDialog(nullptr);
      } else if (step.starts_with("msg:")) {
        progress->SetMessage(CString(step.substr(4)));
      } else if (step.starts_with("msgid:")) {
        CString text;
        text.LoadString(static_cast<UINT>(std::atoi(g_argv[i] + 6)));
        progress->SetMessage(text);
      } else if (step == "show") {
        progress->ShowWindow(SW_SHOW);
      } else if (step.starts_with("box:")) {
        int code = AfxMessageBox(WithCrLf(step.substr(4)).c_str(), MB_OK);
        std::printf("box closed %d\n", code);
      } else if (step.starts_with("boxid:")) {
        int code = AfxMessageBox(static_cast<UINT>(std::atoi(g_argv[i] + 6)), MB_OK);
        std::printf("box closed %d\n", code);
      } else if (step == "wait-on") {
        BeginWaitCursor();
      } else if (step == "wait-off") {
        EndWaitCursor();
      } else if (step == "pause") {
        std::printf("paused %d\n", ++pauses);
        std::fflush(stdout);
        WaitForContinue(pauses);
      } else if (step == "destroy") {
        progress->DestroyWindow();
        progress = nullptr;
      } else {
        std::fprintf(stderr, "window_probe: unknown step %s\n", g_argv[i]);
        std::exit(2);
      }
      std::fflush(stdout);
    }
    std::printf("done\n");
    return FALSE;
  }
};

}  // namespace

int main(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
  SetResourceProvider(&ProgramResources());
  ProbeApp app;
  return AfxWinMain(argc, argv);
}
