#include "platform/fltk_backend.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/dialog_units.h"
#include "platform/helper_thread_posix.h"
#include "platform/icon.h"
#include "platform/line_breaks.h"
#include "platform/resources.h"
#include "platform/termination.h"
#include "platform/termination_posix.h"
#include "platform/wait_cursor.h"
#include "platform/winapp.h"

namespace {

// 8 pt "MS Sans Serif" is not on X; DejaVu Sans at 8 pt on a 96-dpi screen
// (11 pixels) is the nearest common face. The leading blank asks FLTK for the
// plain style.
constexpr Fl_Font kDialogFont = FL_FREE_FONT;
constexpr const char* kDialogFontName = " DejaVu Sans";
constexpr int kDialogFontPixels = 11;
// How long the program waits for the X server to accept it. A server that
// takes the connection and never answers counts as no display after this.
constexpr auto kOpenDisplayLimit = std::chrono::seconds(10);
// How long showing a window waits for the server to map and expose it.
constexpr auto kExposeLimit = std::chrono::seconds(3);
// The fonts come from fontconfig, which crashes rather than fails when memory
// runs out while it reads its configuration (seen under `ulimit -v` of 20.5
// to 21 MB). A process that cannot map this much more takes no display.
constexpr size_t kFontHeadroom = size_t{4} << 20;

Display* g_display = nullptr;
BaseUnits g_base{6, 13};
// The X server went away (closed, crashed, the session ended). Xlib would end
// the process; here the windows stop drawing and the run goes on to its end,
// so that the host still gets its message.
bool g_lost = false;

// A window can vanish between two requests (a window manager unmapping it);
// the error that follows has nothing to tell the program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
int NoteLostDisplay(Display*) {
  g_lost = true;
  return 0;
}
void StayAfterLostDisplay(Display*, void*) { g_lost = true; }

// While one lives, a termination request wakes FLTK's waits (Fl::wait): the
// pipe that announces it is watched with the display's connection. They may
// nest; the outermost one adds the pipe and takes it away again.
class WakeOnTermination {
 public:
  WakeOnTermination() {
    if (depth_++ == 0 && TerminationWakeDescriptor() >= 0)
      Fl::add_fd(TerminationWakeDescriptor(), FL_READ, [](FL_SOCKET, void*) {});
  }
  ~WakeOnTermination() {
    if (--depth_ == 0 && TerminationWakeDescriptor() >= 0) Fl::remove_fd(TerminationWakeDescriptor(), FL_READ);
  }
  WakeOnTermination(const WakeOnTermination&) = delete;
  WakeOnTermination& operator=(const WakeOnTermination&) = delete;

 private:
  static inline int depth_ = 0;
};

class FltkPeer;
std::vector<FltkPeer*> g_live;   // every window object, to check owners
std::vector<FltkPeer*> g_shown;  // shown windows, in the order of showing

bool IsLive(const FltkPeer* peer) {
  return std::find(g_live.begin(), g_live.end(), peer) != g_live.end();
}

void Forget(std::vector<FltkPeer*>& list, FltkPeer* peer) {
  list.erase(std::remove(list.begin(), list.end(), peer), list.end());
}

// Processes what the server has sent (exposes of uncovered windows among it),
// draws everything damaged and waits until the server has done it: without an
// event loop this is the only moment a change can reach the screen.
void Settle() {
  if (g_lost) return;
  Fl::check();
  Fl::flush();
  XSync(g_display, False);
}

// The layout of a window in pixels, from a template or built for a message box.
struct ControlSpec {
  int id;
  ControlClass control_class;
  DWORD style;
  std::string text;
  PixelRect rect;
  bool exclamation = false;  // the message box's icon
};

struct WindowSpec {
  std::string caption;
  int width, height;
  std::vector<ControlSpec> controls;
};

WindowSpec SpecFromTemplate(const DialogTemplate& templ) {
  WindowSpec layout;
  layout.caption = templ.caption ? templ.caption : "";
  PixelRect size = DialogRectToPixels(0, 0, templ.cx, templ.cy, g_base);
  layout.width = size.w;
  layout.height = size.h;
  for (const DialogItemTemplate& item : templ.items)
    layout.controls.push_back({item.id, item.control_class, item.style, item.text ? item.text : "",
                             DialogRectToPixels(item.x, item.y, item.cx, item.cy, g_base)});
  return layout;
}

// A static text control: left-aligned or centred, wrapped at word boundaries,
// clipped at its edges. '@' is an ordinary character here, unlike in FLTK labels.
class StaticText : public Fl_Widget {
 public:
  StaticText(const PixelRect& r, std::string text, bool centred)
      : Fl_Widget(r.x, r.y, r.w, r.h),
        raw_(text),
        text_(NormalizeLineBreaks(text)),
        centred_(centred) {
    box(FL_FLAT_BOX);
  }
  void SetText(std::string_view text) {
    raw_ = text;
    text_ = NormalizeLineBreaks(text);
    redraw();
  }
  // The text as it was given.
  const std::string& raw() const { return raw_; }

 protected:
  void draw() override {
    draw_box(FL_FLAT_BOX, color());
    fl_push_clip(x(), y(), w(), h());
    fl_font(kDialogFont, kDialogFontPixels);
    fl_color(FL_BLACK);
    Fl_Align align = FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP;
    if (!centred_) align |= FL_ALIGN_LEFT;
    fl_draw(text_.c_str(), x(), y(), w(), h(), align, nullptr, 0);
    fl_pop_clip();
  }

 private:
  std::string raw_;
  std::string text_;  // as drawn: line breaks normalised
  bool centred_;
};

// The exclamation mark of message boxes: a yellow warning triangle.
class ExclamationIcon : public Fl_Widget {
 public:
  explicit ExclamationIcon(const PixelRect& r) : Fl_Widget(r.x, r.y, r.w, r.h) {}

 protected:
  void draw() override {
    int cx = x() + w() / 2;
    fl_color(fl_rgb_color(255, 255, 0));
    fl_polygon(cx, y() + 1, x() + w() - 1, y() + h() - 2, x() + 1, y() + h() - 2);
    fl_color(FL_BLACK);
    fl_loop(cx, y() + 1, x() + w() - 1, y() + h() - 2, x() + 1, y() + h() - 2);
    fl_rectf(cx - 2, y() + 9, 4, 12);
    fl_rectf(cx - 2, y() + 23, 4, 4);
  }
};

// An icon resource as an RGBA image, transparent where its mask says so.
std::unique_ptr<Fl_RGB_Image> IconToImage(const IconResource& icon) {
  std::vector<uchar> pixels(static_cast<size_t>(icon.width) * icon.height * 4);
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      uint32_t rgb = icon.palette[IconPixelIndex(icon, x, y)];
      uchar* p = &pixels[(static_cast<size_t>(y) * icon.width + x) * 4];
      p[0] = static_cast<uchar>(rgb >> 16);
      p[1] = static_cast<uchar>(rgb >> 8);
      p[2] = static_cast<uchar>(rgb);
      p[3] = IconPixelOpaque(icon, x, y) ? 255 : 0;
    }
  Fl_RGB_Image borrowed(pixels.data(), icon.width, icon.height, 4);
  // copy() owns its pixels, so the image outlives the buffer above.
  return std::unique_ptr<Fl_RGB_Image>(static_cast<Fl_RGB_Image*>(borrowed.copy()));
}

// The frame of the templates (caption, system menu, dialog border): a window
// that can be moved and closed, never resized, minimised or maximised. FLTK
// asks for minimising for every window; window managers read what a window
// may do from these Motif hints and draw only the boxes it may use. openbox
// takes only resizing from them (with the fixed size it then offers no
// maximise) and keeps its minimise button for every window by design.
void SetDialogFrameHints(Window xid) {
  enum : long { kHintFunctions = 1, kHintDecorations = 2 };
  enum : long { kFunctionMove = 4, kFunctionClose = 32 };
  enum : long { kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16 };
  const long hints[5] = {kHintFunctions | kHintDecorations, kFunctionMove | kFunctionClose,
                         kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
  const Atom motif = XInternAtom(g_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(g_display, xid, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
}

class DialogWindow : public Fl_Double_Window {
 public:
  DialogWindow(int w, int h, FltkPeer& peer) : Fl_Double_Window(w, h), peer_(peer) {}
  int handle(int event) override;
  void draw() override;
  void BaseDraw() { Fl_Double_Window::draw(); }

 private:
  FltkPeer& peer_;
};

class FltkPeer : public WindowPeer {
 public:
  FltkPeer(const WindowSpec& layout, WindowEvents& events, FltkPeer* owner)
      : events_(events), owner_(owner), caption_(layout.caption) {
    window_ = std::make_unique<DialogWindow>(layout.width, layout.height, *this);
    window_->copy_label(caption_.c_str());
    window_->callback(
        [](Fl_Widget*, void* data) { static_cast<FltkPeer*>(data)->Command(IDCANCEL); }, this);
    window_->begin();  // the window owns the widgets made from here on
    for (const ControlSpec& c : layout.controls) {
      Item item{c.id, c.control_class, (c.style & WS_TABSTOP) != 0, nullptr, nullptr, nullptr};
      if (c.exclamation) {
        item.widget = new ExclamationIcon(c.rect);
      } else if (c.control_class == ControlClass::Button) {
        auto* button = new Fl_Button(c.rect.x, c.rect.y, c.rect.w, c.rect.h);
        button->copy_label(c.text.c_str());
        button->labelfont(kDialogFont);
        button->labelsize(kDialogFontPixels);
        button->callback(
            [](Fl_Widget* w, void* data) { static_cast<FltkPeer*>(data)->ButtonPressed(w); },
            this);
        item.widget = item.button = button;
      } else {
        auto* text = new StaticText(c.rect, c.text, (c.style & SS_TYPEMASK) == SS_CENTER);
        item.widget = item.text = text;
      }
      item.widget->visible_focus(item.tabstop ? 1 : 0);
      items_.push_back(item);
    }
    window_->end();
    g_live.push_back(this);
  }

  ~FltkPeer() override {
    Forget(g_live, this);
    Forget(g_shown, this);
    if (window_->shown()) window_->hide();
    window_.reset();
    if (owner_ && IsLive(owner_) && owner_->IsVisible()) owner_->TakeFocus();
    Settle();
  }

  void SetCaption(std::string_view text) override {
    caption_ = text;
    window_->copy_label(caption_.c_str());
    if (window_->shown()) Settle();
  }
  std::string Caption() const override { return caption_; }

  bool SetItemText(int id, std::string_view text) override {
    Item* item = Find(id);
    if (!item) return false;
    if (item->text) {
      item->text->SetText(text);
    } else {
      item->widget->copy_label(std::string(text).c_str());
      item->widget->redraw();
    }
    if (window_->shown()) Settle();
    return true;
  }

  std::optional<std::string> ItemText(int id) const override {
    for (const Item& item : items_) {
      if (item.id != id) continue;
      if (item.text) return item.text->raw();
      return std::string(item.widget->label() ? item.widget->label() : "");
    }
    return std::nullopt;
  }

  void Show(bool visible) override {
    if (!visible) {
      if (window_->shown()) window_->hide();
      Forget(g_shown, this);
      Settle();
      return;
    }
    if (window_->shown() || g_lost) return;
    if (!placed_) {  // centred on the screen, as dialogs start
      window_->position((Fl::w() - window_->w()) / 2, (Fl::h() - window_->h()) / 2);
      placed_ = true;
    }
    drawn_ = false;
    MapAsDialog();
    g_shown.push_back(this);
    WaitUntilExposed();
    window_->cursor(WaitCursorShown() ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    TakeFocus();
    Settle();
  }

  bool IsVisible() const override { return window_->shown() && window_->visible(); }
  bool IsIconic() const override { return window_->shown() && !window_->visible(); }

  void SetIcon(HICON icon, bool) override {
    // One image serves both sizes; the window manager scales it.
    if (!icon) return;
    icon_ = IconToImage(*icon);
    window_->icon(icon_.get());
    if (window_->shown()) Settle();
  }

  // FLTK maps a window whose widget takes the focus, so a hidden window only
  // remembers the widget until it is shown.
  void FocusFirstTabStop() override {
    for (Item& item : items_)
      if (item.tabstop && item.widget->visible()) {
        focus_ = item.widget;
        if (IsVisible()) focus_->take_focus();
        return;
      }
  }

  void ClientSize(int* width, int* height) const override {
    *width = window_->w();
    *height = window_->h();
  }

  // Ends early, as if cancelled, when the display is lost meanwhile or
  // termination is requested.
  void RunModal() override {
    end_modal_ = false;
    if (!window_->shown()) {
      window_->set_modal();  // keeps the other windows from input while it runs
      Show(true);
    }
    WakeOnTermination wake;
    while (!end_modal_ && !g_lost && window_->shown() && !TerminationRequested()) Fl::wait(1.0);
  }

  void EndModal() override { end_modal_ = true; }

  void DefaultPaint() override {
    if (in_paint_) window_->BaseDraw();
  }

  void DrawIcon(int x, int y, HICON icon) override {
    if (!in_paint_ || !icon) return;
    std::unique_ptr<Fl_RGB_Image> image = IconToImage(*icon);
    fl_color(window_->color());
    fl_rectf(0, 0, window_->w(), window_->h());
    image->draw(x, y);
  }

  // Events from the window.
  void Paint() {
    drawn_ = true;
    in_paint_ = true;
    events_.OnWindowPaint();
    in_paint_ = false;
  }
  void Command(int id) { events_.OnWindowCommand(id); }
  // Enter presses the focused push button, failing that it means OK.
  void EnterPressed() {
    for (const Item& item : items_)
      if (item.button && Fl::focus() == item.button) return Command(item.id);
    Command(IDOK);
  }
  void ButtonPressed(Fl_Widget* w) {
    for (const Item& item : items_)
      if (item.widget == w) return Command(item.id);
  }

  // Gives the window the keyboard focus. Without a window manager nobody else
  // would, and Enter and Esc would go nowhere.
  void TakeFocus() {
    if (g_lost) return;
    Window xid = fl_xid(window_.get());
    XWindowAttributes attributes;
    if (!xid || !XGetWindowAttributes(g_display, xid, &attributes) ||
        attributes.map_state != IsViewable)
      return;  // focusing an unmapped window is an X error; it gets focus when shown
    XSetInputFocus(g_display, xid, RevertToParent, CurrentTime);
    if (focus_) focus_->take_focus();
  }

  void SetCursor(bool wait) {
    if (window_->shown() && !g_lost) window_->cursor(wait ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
  }

 private:
  struct Item {
    int id;
    ControlClass control_class;
    bool tabstop;
    Fl_Widget* widget;  // owned by the window
    StaticText* text;   // the same widget when it is a static text
    Fl_Button* button;  // the same widget when it is a button
  };

  Item* Find(int id) {
    for (Item& item : items_)
      if (item.id == id) return &item;
    return nullptr;
  }

  // Makes and maps the X window with the dialog's frame and its owner. The
  // server is held from the window's creation until its hints are complete,
  // so that a window manager reads them all when it takes the window on.
  void MapAsDialog() {
    XGrabServer(g_display);
    window_->show();
    const Window xid = fl_xid(window_.get());
    SetDialogFrameHints(xid);
    if (owner_ && IsLive(owner_) && owner_->window_->shown())
      XSetTransientForHint(g_display, xid, fl_xid(owner_->window_.get()));
    XUngrabServer(g_display);
    XFlush(g_display);
  }

  // Waits, within a limit, until the server has mapped and exposed the window
  // and it has been drawn: FLTK draws no window before its first expose. A
  // window that does not appear in time (a window manager that holds it back)
  // is left to show up later, and a termination request stops the wait at
  // once; the caller goes on either way.
  void WaitUntilExposed() {
    WakeOnTermination wake;
    auto deadline = std::chrono::steady_clock::now() + kExposeLimit;
    while (!drawn_ && !g_lost && !TerminationRequested() && std::chrono::steady_clock::now() < deadline)
      Fl::wait(0.05);
  }

  WindowEvents& events_;
  FltkPeer* owner_;
  std::string caption_;
  std::unique_ptr<DialogWindow> window_;
  std::vector<Item> items_;
  std::unique_ptr<Fl_RGB_Image> icon_;
  Fl_Widget* focus_ = nullptr;
  bool in_paint_ = false;
  bool end_modal_ = false;
  bool placed_ = false;
  bool drawn_ = false;  // drawn since last shown
};

int DialogWindow::handle(int event) {
  if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
    int key = Fl::event_key();
    if (key == FL_Enter || key == FL_KP_Enter) {
      peer_.EnterPressed();
      return 1;
    }
    if (key == FL_Escape) {
      peer_.Command(IDCANCEL);
      return 1;
    }
  }
  return Fl_Double_Window::handle(event);
}

void DialogWindow::draw() { peer_.Paint(); }

FltkPeer* AsFltk(WindowPeer* peer) {
  for (FltkPeer* p : g_live)
    if (p == peer) return p;
  return nullptr;  // a console window, or one already gone
}

// Any way of closing a message box ends it.
class MessageBoxEvents : public WindowEvents {
 public:
  void Attach(FltkPeer* peer) { peer_ = peer; }
  void OnWindowCommand(int) override { peer_->EndModal(); }
  void OnWindowPaint() override { peer_->DefaultPaint(); }

 private:
  FltkPeer* peer_ = nullptr;
};

// Icon at the left, the text beside it wrapped at five eighths of the screen's
// width, the OK button centred below, as message boxes are laid out.
WindowSpec MessageBoxSpec(std::string_view caption, std::string_view text) {
  const int margin = DialogUnitsToPixelsX(7, g_base);
  const int icon = 32;
  std::string body = NormalizeLineBreaks(text);
  fl_font(kDialogFont, kDialogFontPixels);
  int text_w = Fl::w() * 5 / 8, text_h = 0;
  fl_measure(body.c_str(), text_w, text_h, 0);
  text_w = std::max(text_w, 1) + 2;
  text_h = std::max(text_h, fl_height());
  const int text_x = margin + icon + margin;
  const int text_y = margin + std::max(0, (icon - text_h) / 2);
  const int button_w = DialogUnitsToPixelsX(50, g_base);
  const int button_h = DialogUnitsToPixelsY(14, g_base);
  const int button_y = std::max(margin + icon, text_y + text_h) + margin;

  WindowSpec layout;
  layout.caption = caption;
  layout.width = std::max(text_x + text_w + margin, button_w + 2 * margin);
  layout.height = button_y + button_h + margin;
  layout.controls.push_back(
      {-1, ControlClass::Static, 0, "", {margin, margin, icon, icon}, /*exclamation=*/true});
  layout.controls.push_back(
      {-1, ControlClass::Static, SS_LEFT, std::string(text), {text_x, text_y, text_w, text_h}});
  layout.controls.push_back({IDOK,
                           ControlClass::Button,
                           WS_TABSTOP | BS_DEFPUSHBUTTON,
                           "OK",
                           {(layout.width - button_w) / 2, button_y, button_w, button_h}});
  return layout;
}

// XOpenDisplay has no time limit of its own, so it runs on a helper thread;
// one that never returns is left behind, blocked, until the process ends. No
// thread (no memory for it), no answer in time, or a termination request
// while it waits: no display. A run asked to end then ends at its first step
// and still tells its host, which a start-up cut short here could not.
Display* OpenDisplayWithin(std::chrono::seconds limit) {
  auto opened = std::make_shared<std::atomic<Display*>>(nullptr);
  try {
    if (RunOnHelperThread([opened] { opened->store(XOpenDisplay(nullptr)); }, limit) != HelperWait::kReturned)
      return nullptr;
  } catch (const TerminationException&) {
    return nullptr;
  }
  return opened->load();
}

// Whether `bytes` more of address space can be had now.
bool HasHeadroom(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return false;
  munmap(p, bytes);
  return true;
}

// WM_CLASS names the program: the title in lower case as the instance, and
// (FLTK capitalises it) "Fendorin" as the class. Empty without a title.
std::string InstanceName() {
  const CWinApp* app = AfxGetApp();
  std::string name = app && app->m_pszAppName ? app->m_pszAppName : "";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The display stays open while the object lives.
class FltkBackend : public WindowBackend {
 public:
  ~FltkBackend() override {
    if (!g_lost) fl_close_display();  // closes g_display too; a lost one has nothing to close
    g_display = nullptr;
  }

  bool DisplayLost() const override { return g_lost; }

  std::unique_ptr<WindowPeer> CreateWindowPeer(const DialogTemplate& templ, WindowEvents& events,
                                               WindowPeer* owner) override {
    return std::make_unique<FltkPeer>(SpecFromTemplate(templ), events, AsFltk(owner));
  }

  void RunMessageBox(std::string_view caption, std::string_view text,
                     WindowPeer* owner) override {
    MessageBoxEvents events;
    FltkPeer box(MessageBoxSpec(caption, text), events, AsFltk(owner));
    events.Attach(&box);
    box.FocusFirstTabStop();
    box.RunModal();
  }

  // The window shown last that is still visible.
  WindowPeer* ActiveWindow() override {
    for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it)
      if ((*it)->IsVisible()) return *it;
    return nullptr;
  }

  void SetWaitCursor(bool on) override {
    for (FltkPeer* peer : g_shown) peer->SetCursor(on);
    if (!g_shown.empty()) Settle();
  }
};

}  // namespace

// One display per process: a second call while it is open gives null. Too
// little memory left for the fonts also gives null.
std::unique_ptr<WindowBackend> OpenFltkBackend() {
  if (g_display) return nullptr;
  // Without DISPLAY there is nothing to open, and no thread to start for it.
  const char* display_name = std::getenv("DISPLAY");
  if (!display_name || !*display_name) return nullptr;
  g_display = OpenDisplayWithin(kOpenDisplayLimit);
  if (!g_display) return nullptr;
  if (!HasHeadroom(kFontHeadroom)) {
    XCloseDisplay(g_display);
    g_display = nullptr;
    return nullptr;
  }
  fl_open_display(g_display);
  XSetErrorHandler(IgnoreXError);
  XSetIOErrorHandler(NoteLostDisplay);
  XSetIOErrorExitHandler(g_display, StayAfterLostDisplay, nullptr);
  if (std::string name = InstanceName(); !name.empty()) Fl_Window::default_xclass(name.c_str());
  // Every window shows the program's icon until it is given one of its own.
  if (const IconResource* icon = Resources().FindProgramIcon())
    Fl_Window::default_icon(IconToImage(*icon).get());
  Fl::background(192, 192, 192);  // the classic dialog grey
  Fl::set_font(kDialogFont, kDialogFontName);
  fl_font(kDialogFont, kDialogFontPixels);
  g_base = BaseUnitsFromFont(fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
                             fl_height());
  return std::make_unique<FltkBackend>();
}

// The X11 build shows its windows through FLTK.
std::unique_ptr<WindowBackend> OpenDisplayBackend() { return OpenFltkBackend(); }
