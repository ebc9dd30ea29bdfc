// The window system's side of a dialog: a backend (platform/window_backend.h)
// builds it from a template and reports what the user does through
// WindowEvents.
//
// Plain types only (the template and the icon are declared, not included),
// so that a backend built on the system's window functions can include this
// beside the system's headers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct DialogTemplate;  // platform/dialog_template.h
struct IconResource;    // platform/icon.h; the layer's HICON points to one

// What a window tells the object it belongs to.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // A command: a button's id, IDOK for Enter, IDCANCEL for Esc and the close box.
  virtual void OnWindowCommand(int id) = 0;
  // The window needs painting; call WindowPeer::DefaultPaint for the dialog's
  // own painting. Only called while the window paints.
  virtual void OnWindowPaint() = 0;
  // The image to show while the minimised window is dragged; null for the
  // system's own. Asked only by window systems that drag such images.
  virtual const IconResource* OnWindowQueryDragIcon() { return nullptr; }
};

class WindowPeer {
 public:
  virtual ~WindowPeer() = default;  // destroys the window

  virtual void SetCaption(std::string_view text) = 0;
  virtual std::string Caption() const = 0;
  // False when the window has no control `id`.
  virtual bool SetItemText(int id, std::string_view text) = 0;
  virtual std::optional<std::string> ItemText(int id) const = 0;

  // Shows or hides the window. Showing returns once the window is on the screen
  // (bounded by a time limit), so that nothing is lost while no event loop runs.
  virtual void Show(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual bool IsIconic() const = 0;
  virtual void SetIcon(const IconResource* icon, bool big) = 0;
  // Gives the keyboard focus to the first control that takes it.
  virtual void FocusFirstTabStop() = 0;
  // Width and height of the client area in pixels.
  virtual void ClientSize(int* width, int* height) const = 0;

  // Runs the window's modal loop until EndModal, until the window is gone, or
  // until termination is requested (platform/termination.h), which ends it at
  // once as if the window were cancelled.
  virtual void RunModal() = 0;
  virtual void EndModal() = 0;

  // Painting, valid only inside WindowEvents::OnWindowPaint.
  virtual void DefaultPaint() = 0;
  virtual void DrawIcon(int x, int y, const IconResource* icon) = 0;
};

// A window for `templ`, hidden, with `owner` (may be null) as its owner. Null
// when the window cannot be created.
std::unique_ptr<WindowPeer> CreateWindowPeer(const DialogTemplate& templ, WindowEvents& events,
                                             WindowPeer* owner);

// Shows a modal message box with an exclamation icon and an OK button, owned
// by `owner` (may be null), and returns when the user has closed it, or at
// once when termination is requested.
void RunMessageBox(std::string_view caption, std::string_view text, WindowPeer* owner);

// The window that has been shown last and is still visible, or null: the
// owner of message boxes when there is no main window.
WindowPeer* ActiveWindowPeer();

// Puts the busy cursor on (or off) every shown window (see platform/wait_cursor.h).
void ShowWaitCursorOnWindows(bool on);
