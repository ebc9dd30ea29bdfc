/*
 * Builds a dialog's window from its resource template and runs it. DoModal and Create both call
 * CreateFromTemplate, which creates a window peer under the owner that OwnerPeer picks, attaches
 * it and runs OnInitDialog. DoModal then runs the peer's modal loop until EndDialog stores a
 * result. OK and Cancel reach EndDialog through OnOK and OnCancel.
 */
#include "platform/dialog.h"

#include <cstdio>

#include "platform/dialog_template.h"
#include "platform/resources.h"
#include "platform/winapp.h"

CDialog::CDialog(UINT template_id, CWnd* parent) : template_id_(template_id), parent_(parent) {}
CDialog::~CDialog() = default;

// The owner is the parent, then the application's main window, then the active window; the dialog
// itself and any candidate without a window are skipped.
WindowPeer* CDialog::OwnerPeer(CWnd* parent) const {
  if (parent && parent != this && parent->Peer()) return parent->Peer();
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd && app->m_pMainWnd != this && app->m_pMainWnd->Peer())
    return app->m_pMainWnd->Peer();
  return ActiveWindowPeer();
}

bool CDialog::CreateFromTemplate(UINT template_id, CWnd* parent) {
  const DialogTemplate* templ = Resources().FindDialog(template_id);
  std::unique_ptr<WindowPeer> peer;
  if (templ) peer = CreateWindowPeer(*templ, *this, OwnerPeer(parent));
  if (!peer) {
    std::fprintf(stderr, "%s: cannot create the window of dialog %u\n",
                 AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "Fendorin",
                 template_id);
    CreationFailed();
    return false;
  }
  AttachPeer(std::move(peer));
  if (OnInitDialog()) Peer()->FocusFirstTabStop();
  return true;
}

int CDialog::DoModal() {
  if (!CreateFromTemplate(template_id_, parent_)) return -1;
  // EndDialog acts only while this flag is set, so a command arriving before or after the loop
  // changes nothing.
  in_modal_loop_ = true;
  modal_result_ = IDCANCEL;  // a window closed under us counts as cancelled
  Peer()->RunModal();
  in_modal_loop_ = false;
  if (Peer()) Peer()->Show(false);
  DestroyWindow();  // a modal dialog's PostNcDestroy must not delete it
  return modal_result_;
}

BOOL CDialog::Create(UINT template_id, CWnd* parent) {
  template_id_ = template_id;
  parent_ = parent;
  if (!CreateFromTemplate(template_id, parent)) return FALSE;
  const DialogTemplate* templ = Resources().FindDialog(template_id);
  // This is reached only after CreateFromTemplate made a peer, which needs the template, so this
  // lookup finds it again and templ is not null.
  if (templ->style & WS_VISIBLE) Peer()->Show(true);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  if (!in_modal_loop_) return;
  modal_result_ = result;
  if (Peer()) Peer()->EndModal();
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);  // a failure has been reported; the dialog goes on
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // stays open, as with invalid input
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnCommand(int id) {
  if (id == IDOK)
    OnOK();
  else if (id == IDCANCEL)
    OnCancel();
}
