/*
 * CWnd forwards each window call to its WindowPeer, and with no peer the call does nothing and
 * reports empty or FALSE. The peer's events come back through OnWindowCommand, OnWindowPaint and
 * OnWindowQueryDragIcon to the overridable handlers. Ending a window clears the application's
 * main-window pointer when it names this window.
 */
#include "platform/wnd.h"

#include <cstdio>

#include "platform/data_exchange.h"
#include "platform/winapp.h"

namespace {
void ForgetAsMainWindow(CWnd* wnd) {
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == wnd) app->m_pMainWnd = nullptr;
}
}  // namespace

CWnd::~CWnd() {
  peer_.reset();
  ForgetAsMainWindow(this);
}

BOOL CWnd::ShowWindow(int command) {
  if (!peer_) return FALSE;
  // Returns the visibility from before the call; every command but SW_HIDE shows the window.
  BOOL was_visible = peer_->IsVisible() ? TRUE : FALSE;
  peer_->Show(command != SW_HIDE);
  return was_visible;
}

BOOL CWnd::DestroyWindow() {
  // A window whose creation failed has no peer but still passes here once, so PostNcDestroy runs;
  // a second call then returns FALSE.
  if (!peer_ && !creation_failed_) return FALSE;
  peer_.reset();
  creation_failed_ = false;
  ForgetAsMainWindow(this);
  // Must stay last: nothing after it may touch members.
  PostNcDestroy();  // may delete this
  return TRUE;
}

void CWnd::SetWindowText(const char* text) {
  if (peer_) peer_->SetCaption(text ? text : "");
}

CString CWnd::GetWindowText() const { return peer_ ? CString(peer_->Caption()) : CString(); }

CString CWnd::GetDlgItemText(int id) const {
  if (!peer_) return CString();
  return CString(peer_->ItemText(id).value_or(std::string()));
}

void CWnd::SetDlgItemText(int id, const char* text) {
  if (peer_) peer_->SetItemText(id, text ? text : "");
}

// A control counts as present when its text can be read.
bool CWnd::HasDlgItem(int id) const { return peer_ && peer_->ItemText(id).has_value(); }

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  // Slot 1 keeps the big icon and slot 0 the small one, even without a peer.
  HICON& slot = icons_[big ? 1 : 0];
  HICON previous = slot;
  slot = icon;
  if (peer_) peer_->SetIcon(icon, big != FALSE);
  return previous;
}

BOOL CWnd::IsWindowVisible() const { return peer_ && peer_->IsVisible() ? TRUE : FALSE; }
BOOL CWnd::IsIconic() const { return peer_ && peer_->IsIconic() ? TRUE : FALSE; }

void CWnd::GetClientRect(CRect* rect) const {
  *rect = CRect{};
  // Left and top stay 0: a 300 by 200 client area gives {0, 0, 300, 200}.
  if (peer_) peer_->ClientSize(&rect->right, &rect->bottom);
}

BOOL CWnd::UpdateData(BOOL save_and_validate) {
  CDataExchange dx(this, save_and_validate);
  try {
    // Only DataExchangeFailure is caught; any other exception leaves UpdateData.
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure& failure) {
    std::fprintf(stderr, "%s: data exchange failed: %s\n",
                 AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "Fendorin",
                 failure.what());
    return FALSE;
  }
  return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}
void CWnd::PostNcDestroy() {}

void CWnd::OnPaint() {
  if (peer_) peer_->DefaultPaint();
}

HCURSOR CWnd::OnQueryDragIcon() { return nullptr; }
void CWnd::OnCommand(int) {}

void CWnd::DrawIcon(int x, int y, HICON icon) {
  if (peer_ && icon) peer_->DrawIcon(x, y, icon);
}

void CWnd::AttachPeer(std::unique_ptr<WindowPeer> peer) {
  peer_ = std::move(peer);
  creation_failed_ = false;
}

void CWnd::OnWindowCommand(int id) { OnCommand(id); }
void CWnd::OnWindowPaint() { OnPaint(); }
const IconResource* CWnd::OnWindowQueryDragIcon() { return OnQueryDragIcon(); }
