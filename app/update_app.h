// UpdateApp: the application object. It reads the host's command line and then
// either runs the update (with "/quiet") or shows the information dialog.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"
#include "platform/winapp.h"

class UpdateApp : public CWinApp {
 public:
  UpdateApp();
  ~UpdateApp() override;

  // Start-up: parses the command line, runs the chosen mode. Always FALSE, so
  // no message loop follows.
  BOOL InitInstance() override;

  // Fills the fields below from the command-line text.
  void ParseArguments(CString text);

  // The whole update, from the progress window to the completion message.
  // Reads the fields only.
  void RunUpdate();

  // The bare host name of an address that is a host name or an FTP URL;
  // empty when the address is no usable FTP address.
  CString GetFtpHost(CString address);

  BOOL m_bQuiet = FALSE;
  BOOL m_bAnonymous = FALSE;
  CString m_strServer;
  CString m_strLocalDir;
  CString m_strRefDate;
  CString m_strPassword;
  CString m_strUser;
  CString m_strRemotePath;
  HWND m_hHostWnd = 0;
};
