// Windows of the system's own: the Windows build's display backend.
//
// [X] Dialogs from templates (CreateDialogIndirectParam on the template in
//     binary form, platform/dialog_template_binary.h), created hidden and
//     shown by the layer once initialised; modal ones run a modal loop of
//     their own that disables the owner, as DialogBoxParam's does, and ends
//     on EndModal, when the window is gone, or when termination is requested
// [X] Static texts and buttons as the system draws them, in the template's
//     font and dialog units; Enter, Esc and the close box as the dialog
//     manager turns them into commands (IDOK, IDCANCEL)
// [X] Each change on the screen when the call returns, without a message
//     loop: showing and setting a text paint the window and its controls at
//     once; the shown window comes to the front (the host that started the
//     program holds the foreground and so lets us take it)
// [X] Window icons (WM_SETICON, big and small), painting hooks (default
//     painting; an icon drawn over the erased background of a minimised
//     window), the image dragged for a minimised window (WM_QUERYDRAGICON)
// [X] Message boxes through MessageBoxA: exclamation icon, OK, the owner
//     disabled while the box is open, brought to the front; closed at once
//     when termination is requested
// [X] The wait cursor: the windows answer WM_SETCURSOR with the hourglass
//     while it is on
// [X] Serving the windows during the program's waits: paint and sent
//     messages are handled, the user's input is dropped
// [ ] Without a window station that takes windows (Wine without an X
//     display) no backend opens, and the windows go to the console
// [ ] Menus, accelerators, other control classes (the layer has none)
#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_template_binary.h"
#include "platform/icon_image.h"
#include "platform/termination.h"
#include "platform/wait_cursor.h"
#include "platform/window_backend.h"

namespace {

// How often a modal loop and an open message box look for a termination
// request while no message comes.
constexpr DWORD kTerminationPollMs = 100;

class Win32Peer;
std::vector<Win32Peer*> g_live;   // every window object, to check owners
std::vector<Win32Peer*> g_shown;  // shown windows, in the order of showing

void Forget(std::vector<Win32Peer*>& list, Win32Peer* peer) {
  list.erase(std::remove(list.begin(), list.end(), peer), list.end());
}

// The system's icon for one of the layer's icons, in the size of a big or a
// small window icon; made once and kept, as icons of the module are shared.
HICON SystemIcon(const IconResource* icon, bool big) {
  if (!icon) return nullptr;
  static std::map<std::pair<const IconResource*, bool>, HICON> made;
  auto [it, added] = made.try_emplace({icon, big}, nullptr);
  if (added) {
    std::vector<uint8_t> image = IconImageBytes(*icon);
    it->second = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                          GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON),
                                          GetSystemMetrics(big ? SM_CYICON : SM_CYSMICON), LR_DEFAULTCOLOR);
  }
  return it->second;
}

// Paints `hwnd` and its controls now, rather than when a message loop would
// come to it, and hands the result to the screen. Windows composes what a
// window drew by itself. Wine hands a window's drawing to the X server when
// the thread looks for messages and finds none, and on EndPaint unless it
// looked within the last 50 ms; a control that draws its new text straight
// away, outside a paint message, may stay off the screen until then. So the
// whole window is painted through its paint messages, and a look for a
// message that never comes (WM_NULL, left queued) hands it over.
void PaintNow(HWND hwnd) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  GdiFlush();
  MSG none;
  PeekMessageW(&none, hwnd, WM_NULL, WM_NULL, PM_NOREMOVE | PM_NOYIELD);
}

class Win32Peer : public WindowPeer {
 public:
  // The window of `templ`, hidden; null when the system refuses it.
  static std::unique_ptr<Win32Peer> Create(const DialogTemplate& templ, WindowEvents& events, Win32Peer* owner) {
    const std::vector<uint8_t> bytes = DialogTemplateBytes(templ, /*hidden=*/true);
    if (bytes.empty()) return nullptr;
    std::unique_ptr<Win32Peer> peer(new Win32Peer(events));
    HWND hwnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                           owner ? owner->hwnd_ : nullptr, DialogProc,
                                           reinterpret_cast<LPARAM>(peer.get()));
    if (!hwnd) return nullptr;
    g_live.push_back(peer.get());
    return peer;
  }

  ~Win32Peer() override {
    Forget(g_live, this);
    Forget(g_shown, this);
    if (hwnd_) {
      HWND hwnd = hwnd_;
      SetWindowLongPtrW(hwnd, DWLP_USER, 0);  // no message of its end reaches this object
      hwnd_ = nullptr;
      DestroyWindow(hwnd);
    }
  }

  HWND hwnd() const { return hwnd_; }

  void SetCaption(std::string_view text) override {
    if (!hwnd_) return;
    SetWindowTextA(hwnd_, std::string(text).c_str());
    if (IsWindowVisible(hwnd_)) PaintNow(hwnd_);
  }

  std::string Caption() const override { return hwnd_ ? Text(hwnd_) : std::string(); }

  // The static control redraws itself when its text is set; the change is
  // painted before this returns.
  bool SetItemText(int id, std::string_view text) override {
    HWND item = hwnd_ ? GetDlgItem(hwnd_, id) : nullptr;
    if (!item) return false;
    SetWindowTextA(item, std::string(text).c_str());
    if (IsWindowVisible(hwnd_)) PaintNow(hwnd_);
    return true;
  }

  std::optional<std::string> ItemText(int id) const override {
    HWND item = hwnd_ ? GetDlgItem(hwnd_, id) : nullptr;
    if (!item) return std::nullopt;
    return Text(item);
  }

  void Show(bool visible) override {
    if (!hwnd_) return;
    Forget(g_shown, this);
    if (!visible) {
      ShowWindow(hwnd_, SW_HIDE);
      return;
    }
    ShowWindow(hwnd_, SW_SHOW);
    g_shown.push_back(this);
    SetForegroundWindow(hwnd_);
    if (focus_) SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus_), TRUE);
    PaintNow(hwnd_);
  }

  bool IsVisible() const override { return hwnd_ && IsWindowVisible(hwnd_); }
  bool IsIconic() const override { return hwnd_ && ::IsIconic(hwnd_); }

  void SetIcon(const IconResource* icon, bool big) override {
    if (hwnd_)
      SendMessageW(hwnd_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(SystemIcon(icon, big)));
  }

  // The first control with WS_TABSTOP; a hidden window gets it when shown.
  void FocusFirstTabStop() override {
    focus_ = nullptr;
    if (!hwnd_) return;
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if ((GetWindowLongW(child, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)) {
        focus_ = child;
        break;
      }
    if (focus_ && IsWindowVisible(hwnd_)) SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus_), TRUE);
  }

  void ClientSize(int* width, int* height) const override {
    RECT r{};
    if (hwnd_) GetClientRect(hwnd_, &r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
  }

  // The dialog manager's modal loop, as DialogBoxParam runs it: the owner is
  // disabled meanwhile, and IsDialogMessage turns Enter, Esc and Tab into
  // the dialog's commands and focus moves.
  void RunModal() override {
    if (!hwnd_) return;
    end_modal_ = false;
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    const bool enable_owner = owner && IsWindowEnabled(owner);
    if (enable_owner) EnableWindow(owner, FALSE);
    Show(true);
    while (!end_modal_ && hwnd_ && !TerminationRequested()) {
      MSG m;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjectsEx(0, nullptr, kTerminationPollMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        continue;
      }
      if (m.message == WM_QUIT) {  // for the loop that asked for it
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      if (hwnd_ && IsDialogMessageW(hwnd_, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (enable_owner) EnableWindow(owner, TRUE);
  }

  void EndModal() override { end_modal_ = true; }

  // Lets the dialog manager paint the window when the paint message is over.
  void DefaultPaint() override {}

  void DrawIcon(int x, int y, const IconResource* icon) override {
    if (!in_paint_ || !icon) return;
    if (!paint_dc_) {
      paint_dc_ = BeginPaint(hwnd_, &paint_);
      SendMessageW(hwnd_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint_dc_), 0);
    }
    ::DrawIcon(paint_dc_, x, y, SystemIcon(icon, /*big=*/true));
  }

 private:
  explicit Win32Peer(WindowEvents& events) : events_(events) {}

  static std::string Text(HWND hwnd) {
    std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
  }

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
      auto* peer = reinterpret_cast<Win32Peer*>(lparam);
      SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
      peer->hwnd_ = hwnd;
      return FALSE;  // the layer gives the focus once it has initialised the dialog
    }
    auto* peer = reinterpret_cast<Win32Peer*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return peer ? peer->Handle(message, wparam) : FALSE;
  }

  INT_PTR Handle(UINT message, WPARAM wparam) {
    switch (message) {
      case WM_COMMAND:
        // Buttons, and the commands the dialog manager makes of Enter, Esc
        // and the close box.
        if (HIWORD(wparam) != BN_CLICKED) return FALSE;
        events_.OnWindowCommand(static_cast<int>(static_cast<short>(LOWORD(wparam))));
        return TRUE;
      case WM_PAINT: {
        in_paint_ = true;
        events_.OnWindowPaint();
        in_paint_ = false;
        if (!paint_dc_) return FALSE;  // the dialog manager paints
        EndPaint(hwnd_, &paint_);
        paint_dc_ = nullptr;
        return TRUE;
      }
      case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(SystemIcon(events_.OnWindowQueryDragIcon(), /*big=*/true));
      case WM_SETCURSOR:
        if (!WaitCursorShown()) return FALSE;
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
        return TRUE;
      case WM_NCDESTROY:  // destroyed by the system, the process ending say
        hwnd_ = nullptr;
        return FALSE;
      default:
        return FALSE;
    }
  }

  WindowEvents& events_;
  HWND hwnd_ = nullptr;
  HWND focus_ = nullptr;
  bool end_modal_ = false;
  bool in_paint_ = false;
  HDC paint_dc_ = nullptr;
  PAINTSTRUCT paint_{};
};

Win32Peer* AsWin32(WindowPeer* peer) {
  for (Win32Peer* p : g_live)
    if (p == peer) return p;
  return nullptr;  // a console window, or one already gone
}

bool IsOurs(HWND hwnd) {
  for (Win32Peer* p : g_live)
    if (p->hwnd() == hwnd) return true;
  return false;
}

// Ends a dialog of this thread that is not one of the layer's: a message box.
BOOL CALLBACK CloseIfMessageBox(HWND hwnd, LPARAM) {
  wchar_t name[16] = L"";
  GetClassNameW(hwnd, name, 16);
  if (!IsOurs(hwnd) && std::wstring(name) == L"#32770") EndDialog(hwnd, IDOK);
  return TRUE;
}

// While a message box is open, its modal loop runs this timer: once
// termination is requested, the box closes as if OK had been pressed.
void CALLBACK CloseBoxOnTermination(HWND, UINT, UINT_PTR, DWORD) {
  if (TerminationRequested()) EnumThreadWindows(GetCurrentThreadId(), CloseIfMessageBox, 0);
}

class Win32Backend : public WindowBackend {
 public:
  bool DisplayLost() const override { return false; }

  std::unique_ptr<WindowPeer> CreateWindowPeer(const DialogTemplate& templ, WindowEvents& events,
                                               WindowPeer* owner) override {
    return Win32Peer::Create(templ, events, AsWin32(owner));
  }

  // The box disables its owner while it is open; MB_SETFOREGROUND brings it
  // in front of whatever holds the screen, a full-screen game among them.
  void RunMessageBox(std::string_view caption, std::string_view text, WindowPeer* owner) override {
    Win32Peer* peer = AsWin32(owner);
    const UINT_PTR timer = SetTimer(nullptr, 0, kTerminationPollMs, CloseBoxOnTermination);
    MessageBoxA(peer ? peer->hwnd() : nullptr, std::string(text).c_str(), std::string(caption).c_str(),
                MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    if (timer) KillTimer(nullptr, timer);
  }

  // The thread's active window when it is one of ours, else the one shown
  // last that is still visible (the system may have kept the activation
  // from us).
  WindowPeer* ActiveWindow() override {
    HWND active = GetActiveWindow();
    for (Win32Peer* p : g_live)
      if (p->hwnd() == active && p->IsVisible()) return p;
    for (auto it = g_shown.rbegin(); it != g_shown.rend(); ++it)
      if ((*it)->IsVisible()) return *it;
    return nullptr;
  }

  // The windows answer WM_SETCURSOR from WaitCursorShown(); the cursor
  // changes at once when it is over one of them.
  void SetWaitCursor(bool on) override {
    POINT at;
    if (!GetCursorPos(&at)) return;
    HWND under = WindowFromPoint(at);
    if (under && IsOurs(GetAncestor(under, GA_ROOT))) SetCursor(LoadCursorA(nullptr, on ? IDC_WAIT : IDC_ARROW));
  }

  // Sent messages are handled by any PeekMessage; keyboard and mouse
  // messages to the thread's windows, the user's and any posted by other
  // programs, are taken and dropped, and what needs painting is painted.
  // Commands, timers and other posted messages wait for a loop.
  void ServeWindowsDuringWait() override {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    }
    for (const auto& [first, last] : {std::pair<UINT, UINT>{WM_KEYFIRST, WM_KEYLAST},
                                      {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}, {WM_MOUSEFIRST, WM_MOUSELAST}})
      while (PeekMessageW(&m, nullptr, first, last, PM_REMOVE)) {
      }
    while (PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
  }
};

}  // namespace

// Windows always has a window station for its windows; Wine without an X
// display refuses every window, which a probe shows at once.
std::unique_ptr<WindowBackend> OpenDisplayBackend() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
  if (!probe) return nullptr;
  DestroyWindow(probe);
  return std::make_unique<Win32Backend>();
}
