// A window manager that never lets a window appear: it takes over the mapping
// of top-level windows (SubstructureRedirect on the root window, as every
// window manager does) and then answers no request, so a program that waits
// for its window to be exposed waits in vain. For the window tests.
//
//   withhold_maps      (on $DISPLAY, until killed)
//
// Prints "ready" once it holds the redirect, then "map WINDOW_ID" for each
// window that asks to be mapped, each line flushed at once.
#include <X11/Xlib.h>

#include <cstdio>

namespace {

bool g_refused = false;

int NoteRefusal(Display*, XErrorEvent*) {
  g_refused = true;  // another window manager holds the redirect
  return 0;
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "withhold_maps: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(NoteRefusal);
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask);
  XSync(display, False);
  if (g_refused) {
    std::fprintf(stderr, "withhold_maps: another window manager runs\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapRequest) {
      std::printf("map 0x%lx\n", event.xmaprequest.window);
      std::fflush(stdout);
    }
  }
}
