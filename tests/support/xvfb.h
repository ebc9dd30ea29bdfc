// A private X server for window tests: Xvfb on a free display, without a
// window manager unless a test starts one, plus the xdotool, xprop and
// screenshot helpers the tests use.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"

struct GreyImage;

class Xvfb {
 public:
  // Starts Xvfb (-displayfd picks a free display); started() says whether it came up.
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool started() const { return !display_.empty(); }
  // Ends the server now, as when a session closes under its programs.
  void Stop();
  // Starts a window manager (openbox, with the system's configuration) on
  // this display and waits until it manages windows. False, with the reason
  // in `*why`, when it does not come up.
  bool StartWindowManager(std::string* why);
  const std::string& display() const { return display_; }  // e.g. ":3"
  // Options that run a child on this display.
  ProcessOptions Options() const;

  // Runs a helper (xdotool, xprop, ...) on this display; its stdout, "" on failure.
  std::string Run(const std::vector<std::string>& argv) const;
  // The id of the first visible window whose name is exactly `name`, waiting up to `limit`.
  std::optional<std::string> WaitForWindow(const std::string& name,
                                           std::chrono::milliseconds limit) const;
  // Whether no visible window named `name` is left, waiting up to `limit`.
  bool WaitForNoWindow(const std::string& name, std::chrono::milliseconds limit) const;
  std::string WindowName(const std::string& id) const;  // xdotool getwindowname
  std::string Property(const std::string& id, const std::string& property) const;  // xprop

  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // Where window `id` is on the screen, frame included where the window
  // system draws one into it.
  Geometry WindowGeometry(const std::string& id) const;
  // The client area of window `id` of the build under test, on the screen:
  // the X window itself on Linux; under Wine, inside the frame that Wine's
  // virtual desktop draws around a dialog (kWineDialogBorder on each side and
  // a caption of kWineCaption, Wine 8's defaults).
  Geometry ClientArea(const std::string& id) const;
  static constexpr int kWineDialogBorder = 3;
  static constexpr int kWineCaption = 19;
  // Presses `key` (an X key name like Return or Escape) in the focused window.
  void Key(const std::string& key) const;
  // Clicks the close box of window `id`, as a window manager passes it on.
  void CloseBox(const std::string& id) const;
  // What a user does to close window `id`: presses `key` (an X key name), or
  // clicks the close box for kCloseBox.
  void Dismiss(const std::string& id, const std::string& key) const;
  static constexpr char kCloseBox[] = "close-box";

  // Saves the whole screen as TargetArtifactDir()/<name>.png (the artefacts
  // of the build under test) and returns the path.
  std::string Screenshot(const std::string& name) const;
  // Takes that screenshot again until `ready` holds for `area` of it, or
  // `limit` passes: a window that paints in its own modal loop shows its
  // contents a moment after it appears. Returns the last picture of the area
  // (empty when none could be read), its file in `*shot`.
  GreyImage AreaOnceReady(const std::string& name, const Geometry& area,
                          const std::function<bool(const GreyImage&)>& ready, std::string* shot,
                          std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::unique_ptr<Process> window_manager_;
};

// An X display that takes connections and never answers: a listening TCP
// port (6000 + N on 127.0.0.1) that the kernel accepts on and nobody serves.
class SilentDisplay {
 public:
  SilentDisplay();
  ~SilentDisplay();
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;

  // "127.0.0.1:N" for DISPLAY; empty when no port could be had.
  const std::string& display() const { return display_; }
  // Whether a program connects within `limit` (it then waits for the
  // server's answer, which never comes).
  bool ConnectionArrives(std::chrono::milliseconds limit) const;

 private:
  int listener_ = -1;
  std::string display_;
};

// One way of closing a window, for tables of cases: the key for Dismiss,
// and the name of the case.
struct DismissCase {
  const char* key;
  const char* name;
};

// A grey-scale picture of a screen area, 0 black to 255 white.
struct GreyImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  unsigned char at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Number of pixels darker than `threshold` in the rectangle (clipped to the image).
  int DarkPixels(int x, int y, int w, int h, int threshold = 96) const;
  // Rows of the rectangle holding at least one dark pixel, as runs: the count
  // of separate text lines in a block of text.
  int DarkRowRuns(int x, int y, int w, int h, int threshold = 96) const;
};
// Reads the area of a PNG screenshot; empty on failure.
GreyImage ReadGreyArea(const std::string& png, int x, int y, int w, int h);
// The number of pixels of exactly colour 0xRRGGBB in the area of a PNG
// screenshot; -1 when it cannot be read.
int CountColour(const std::string& png, int x, int y, int w, int h, uint32_t rgb);
