// CWnd: a window object and its window. The window system's messages arrive as
// virtual handlers (OnPaint, OnQueryDragIcon, commands) instead of a message map.
#pragma once

#include <memory>

#include "platform/cstring.h"
#include "platform/icon.h"
#include "platform/types.h"
#include "platform/window_peer.h"

class CDataExchange;

using HCURSOR = HICON;

struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class CWnd : public WindowEvents {
 public:
  CWnd() = default;
  // Destroys a window still there, without PostNcDestroy: the object is
  // already going away.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // SW_SHOW or SW_HIDE; the result says whether the window was visible before.
  BOOL ShowWindow(int command);
  // Destroys the window, clears the application's main-window reference when
  // it points here, and calls PostNcDestroy last: an object that deletes
  // itself there must not be touched afterwards. Also on an object whose
  // window could not be created, so that such objects are released as well.
  // FALSE (and nothing else) for an object that never tried to create one.
  virtual BOOL DestroyWindow();

  void SetWindowText(const char* text);
  CString GetWindowText() const;
  // The text of control `id`; empty when there is no such control.
  CString GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const char* text);
  bool HasDlgItem(int id) const;

  // Sets the big (TRUE) or small icon of the window; returns the previous one.
  HICON SetIcon(HICON icon, BOOL big);
  HICON GetIcon(BOOL big) const { return icons_[big ? 1 : 0]; }

  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  void GetClientRect(CRect* rect) const;

  // Moves data between the member fields and the controls: towards the fields
  // when `save_and_validate` is TRUE. FALSE when the exchange failed; the
  // failure has then been reported on standard error.
  BOOL UpdateData(BOOL save_and_validate = TRUE);

  // Whether the object has a window now.
  bool HasWindow() const { return peer_ != nullptr; }
  WindowPeer* Peer() const { return peer_.get(); }

 protected:
  virtual void DoDataExchange(CDataExchange* dx);
  // Called last when the window has been destroyed; the default does nothing.
  virtual void PostNcDestroy();
  // Paints the window; the default is the dialog's own painting.
  virtual void OnPaint();
  // The image shown while the minimised window is dragged; none by default.
  virtual HCURSOR OnQueryDragIcon();
  // A command from a control or key; the default ignores it.
  virtual void OnCommand(int id);
  // Draws `icon` at (x, y) of the client area; only inside OnPaint.
  void DrawIcon(int x, int y, HICON icon);

  // Takes over the window made for this object.
  void AttachPeer(std::unique_ptr<WindowPeer> peer);
  // Remembers a failed creation, so that DestroyWindow still releases the object.
  void CreationFailed() { creation_failed_ = true; }

 private:
  void OnWindowCommand(int id) final;
  void OnWindowPaint() final;
  const IconResource* OnWindowQueryDragIcon() final;

  std::unique_ptr<WindowPeer> peer_;
  HICON icons_[2] = {nullptr, nullptr};
  bool creation_failed_ = false;
};
