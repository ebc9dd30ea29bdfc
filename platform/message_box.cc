#include "platform/message_box.h"

#include "platform/cstring.h"
#include "platform/termination.h"
#include "platform/window_peer.h"
#include "platform/winapp.h"
#include "platform/wnd.h"

// Only the OK button exists in this program, and the exclamation icon is the
// one every box of it shows: `type` and the help context change nothing.
int AfxMessageBox(const char* text, UINT, UINT) {
  CWinApp* app = AfxGetApp();
  const char* caption = app && app->m_pszAppName ? app->m_pszAppName : "";
  WindowPeer* owner = app && app->m_pMainWnd && app->m_pMainWnd->Peer() ? app->m_pMainWnd->Peer()
                                                                        : ActiveWindowPeer();
  // A process asked to end shows no box; one that is open closes, and the
  // caller learns of the request rather than of a confirmation.
  ThrowIfTerminationRequested();
  RunMessageBox(caption, text ? text : "", owner);
  ThrowIfTerminationRequested();
  return IDOK;
}

int AfxMessageBox(UINT string_id, UINT type, UINT help_context) {
  CString text;
  text.LoadString(string_id);  // missing: an empty box, as documented
  return AfxMessageBox(static_cast<const char*>(text), type, help_context);
}
