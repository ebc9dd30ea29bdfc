/*
 * Runs a private Xvfb as a forked child and learns its display number through a pipe, then drives
 * every window helper (xdotool, xprop, xwininfo, import, convert) as a child process with DISPLAY
 * set by Options. Run turns any failure into "", so the wait loops simply poll until their
 * deadline. Screenshots are read back through convert as raw bytes into GreyImage or RGB counts.
 * Stop must come before the object goes, since it ends the window manager first and then the
 * server. SilentDisplay is separate: a listening socket that is never accepted on.
 */
#include "tests/support/xvfb.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/target.h"

// With -displayfd, Xvfb writes its display number and a newline to the pipe's write end, whose
// descriptor number is passed on the command line.
Xvfb::Xvfb() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only when execlp fails; _exit leaves the parent's buffers and atexit handlers alone.
    _exit(127);
  }
  // Closing the parent's copy of the write end lets read see end-of-file as soon as Xvfb exits or
  // never starts, instead of waiting out the deadline.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // Bytes are read one at a time until a newline, end-of-file or 20 seconds, polling in 100 ms
  // steps so the deadline is checked; "3\n" gives ":3". pid_ stays set even when nothing arrives,
  // so Stop still kills the child.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() { Stop(); }

SilentDisplay::SilentDisplay() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  // Tries displays 150 to 249 (ports 6150 to 6249) and keeps the first bind that succeeds; if
  // listen then fails it returns with display_ empty.
  for (int n = 150; n < 250; ++n) {
    addr.sin_port = htons(static_cast<uint16_t>(6000 + n));
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      if (listen(listener_, 4) == 0) display_ = "127.0.0.1:" + std::to_string(n);
      return;
    }
  }
}

SilentDisplay::~SilentDisplay() {
  if (listener_ >= 0) close(listener_);
}

// A listening socket polls readable while a connection waits in its backlog; since none is ever
// accepted, a connection that arrived keeps this true on later calls.
bool SilentDisplay::ConnectionArrives(std::chrono::milliseconds limit) const {
  pollfd p{listener_, POLLIN, 0};
  return poll(&p, 1, static_cast<int>(limit.count())) == 1;
}

void Xvfb::Stop() {
  window_manager_.reset();  // ends it before its display goes
  // pid_ is -1 after a stop or a failed fork, so the destructor's second call does nothing.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

bool Xvfb::StartWindowManager(std::string* why) {
  ProcessOptions options = Options();
  options.env_set["XDG_CONFIG_HOME"] = MakeTempDir("wm-config");  // no user's own rc.xml
  window_manager_ = std::make_unique<Process>(
      std::vector<std::string>{"openbox", "--sm-disable"}, options);
  // A window manager announces itself on the root window once it runs.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Polls every 50 ms for up to 15 seconds, giving up at once if openbox has already exited.
  while (std::chrono::steady_clock::now() < deadline) {
    if (Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos)
      return true;
    if (!window_manager_->Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  *why = "openbox did not come up: " + window_manager_->Stderr();
  window_manager_.reset();
  return false;
}

ProcessOptions Xvfb::Options() const {
  ProcessOptions options;
  options.env_set["DISPLAY"] = display_;
  return options;
}

std::string Xvfb::Run(const std::vector<std::string>& argv) const {
  // A non-zero exit, including a kill at the 20-second limit, yields "", indistinguishable from
  // empty output.
  RunResult r = RunProcess(argv, Options(), std::chrono::seconds(20));
  return r.exit_code == 0 ? r.out : std::string();
}

namespace {
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}
}  // namespace

std::optional<std::string> Xvfb::WaitForWindow(const std::string& name,
                                               std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // do/while searches at least once even with a zero limit; the anchored pattern asks for the
  // whole name, and the first id listed is taken.
  do {
    std::istringstream ids(
        Run({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}));
    std::string id;
    if (ids >> id) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool Xvfb::WaitForNoWindow(const std::string& name, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  do {
    // A helper failure also reads as empty, so it counts as no window left.
    if (Trim(Run({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"})).empty())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::string Xvfb::WindowName(const std::string& id) const {
  return Trim(Run({"xdotool", "getwindowname", id}));
}

std::string Xvfb::Property(const std::string& id, const std::string& property) const {
  return Trim(Run({"xprop", "-id", id, property}));
}

// xwininfo, because xdotool counts the position of a window inside another
// (a window of Wine's virtual desktop) twice.
Xvfb::Geometry Xvfb::WindowGeometry(const std::string& id) const {
  Geometry g;
  std::istringstream in(Run({"xwininfo", "-id", id}));
  std::string line;
  // xwininfo prints lines like "  Width: 300"; the key is trimmed on both sides and atoi reads the
  // number after the colon. Keys not found leave 0.
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = Trim(line.substr(0, colon));
    key.erase(0, key.find_first_not_of(' '));
    int value = std::atoi(line.c_str() + colon + 1);
    if (key == "Absolute upper-left X") g.x = value;
    if (key == "Absolute upper-left Y") g.y = value;
    if (key == "Width") g.width = value;
    if (key == "Height") g.height = value;
  }
  return g;
}

Xvfb::Geometry Xvfb::ClientArea(const std::string& id) const {
  Geometry g = WindowGeometry(id);
  if (!TargetIsWindows()) return g;
  // A window at (100,50) of 300x200 gives a client area at (103,72) of 294x175.
  return {g.x + kWineDialogBorder, g.y + kWineDialogBorder + kWineCaption, g.width - 2 * kWineDialogBorder,
          g.height - 2 * kWineDialogBorder - kWineCaption};
}

void Xvfb::Key(const std::string& key) const { Run({"xdotool", "key", key}); }

void Xvfb::CloseBox(const std::string& id) const { Run({BinaryDir() + "/close_box", id}); }

void Xvfb::Dismiss(const std::string& id, const std::string& key) const {
  if (key == kCloseBox)
    CloseBox(id);
  else
    Key(key);
}

std::string Xvfb::Screenshot(const std::string& name) const {
  std::string path = TargetArtifactDir() + "/" + name + ".png";
  // The path is returned even when import fails; reading it then fails and gives an empty image.
  Run({"import", "-window", "root", path});
  return path;
}

GreyImage Xvfb::AreaOnceReady(const std::string& name, const Geometry& area,
                              const std::function<bool(const GreyImage&)>& ready, std::string* shot,
                              std::chrono::milliseconds limit) const {
  GreyImage image;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Each attempt overwrites the same file with no pause between; width 0 marks an unreadable
  // picture, and the last image is returned even when never ready.
  do {
    *shot = Screenshot(name);
    image = ReadGreyArea(*shot, area.x, area.y, area.width, area.height);
    if (image.width > 0 && ready(image)) break;
  } while (std::chrono::steady_clock::now() < deadline);
  return image;
}

GreyImage ReadGreyArea(const std::string& png, int x, int y, int w, int h) {
  GreyImage image;
  // For w=10, h=4 at (5,7) the geometry is "10x4+5+7"; +repage drops the offset so the output
  // holds only the crop.
  std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                     std::to_string(y);
  RunResult r = RunProcess({"convert", png, "-crop", crop, "+repage", "-colorspace", "Gray",
                            "-depth", "8", "gray:-"},
                           {}, std::chrono::seconds(30));
  // Raw gray output is one byte per pixel, row by row, so exactly w*h bytes (40 above) must come
  // back; a crop clipped at the screen edge comes back short and is rejected.
  if (r.exit_code != 0 || r.out.size() != static_cast<size_t>(w) * h) return image;
  image.width = w;
  image.height = h;
  image.pixels.assign(r.out.begin(), r.out.end());
  return image;
}

int CountColour(const std::string& png, int x, int y, int w, int h, uint32_t rgb) {
  std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" +
                     std::to_string(y);
  RunResult r = RunProcess({"convert", png, "-crop", crop, "+repage", "-depth", "8", "rgb:-"}, {},
                           std::chrono::seconds(30));
  if (r.exit_code != 0 || r.out.size() != static_cast<size_t>(w) * h * 3) return -1;
  int count = 0;
  for (size_t i = 0; i < r.out.size(); i += 3) {
    // Each pixel is three bytes packed into 0xRRGGBB; going through uint8_t keeps a byte above 127
    // from sign-extending into the higher bits.
    const uint32_t pixel = (static_cast<uint8_t>(r.out[i]) << 16) | (static_cast<uint8_t>(r.out[i + 1]) << 8) |
                           static_cast<uint8_t>(r.out[i + 2]);
    if (pixel == rgb) ++count;
  }
  return count;
}

int GreyImage::DarkPixels(int x, int y, int w, int h, int threshold) const {
  int count = 0;
  // Bounds are clipped to the image, so a rectangle partly outside counts only its inside and one
  // wholly outside counts 0.
  for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
    for (int i = std::max(0, x); i < std::min(width, x + w); ++i)
      if (at(i, j) < threshold) ++count;
  return count;
}

int GreyImage::DarkRowRuns(int x, int y, int w, int h, int threshold) const {
  int runs = 0;
  bool previous = false;
  // Counts each change from a light row to a dark one; rows light, dark, dark, light, dark give 2.
  for (int j = std::max(0, y); j < std::min(height, y + h); ++j) {
    bool dark = DarkPixels(x, j, w, 1, threshold) > 0;
    if (dark && !previous) ++runs;
    previous = dark;
  }
  return runs;
}
