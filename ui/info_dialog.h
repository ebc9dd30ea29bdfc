// InfoDialog: the information dialog of template 102, the program's only window
// when started without "/quiet". It names the supported game in three
// languages and offers OK; it performs no update.
#pragma once

#include "platform/dialog.h"
#include "platform/icon.h"

class InfoDialog : public CDialog {
 public:
  // No window exists yet; the application icon is loaded here.
  explicit InfoDialog(CWnd* parent = nullptr);
  ~InfoDialog() override;

  HICON m_hIcon;  // icon 128, a shared resource: never released

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Sets icon 128 as big, then small icon; returns TRUE so OK gets the focus.
  BOOL OnInitDialog() override;
  // A plain dialog, or the icon centred in the client area while minimised.
  void OnPaint() override;
  HCURSOR OnQueryDragIcon() override;

  friend class InfoDialogProbe;  // lets tests reach the handlers
};
