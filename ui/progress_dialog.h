// ProgressDialog: the modeless progress window of template 113, a caption and
// one status line. It owns itself: create it with new, never delete it, end it
// with DestroyWindow, after which the pointer is dead.
#pragma once

#include "platform/cstring.h"
#include "platform/data_exchange.h"
#include "platform/dialog.h"

class ProgressDialog : public CDialog {
 public:
  // Creates the window at once, hidden, with caption string 117 and an empty
  // status line.
  explicit ProgressDialog(CWnd* parent = nullptr);

  // Stores `text` and shows it in the status line; once the window is shown the
  // text is on the screen when this returns. Only while the window exists.
  void SetMessage(CString text);

  CString m_strMessage;  // the status text given last

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void PostNcDestroy() override;  // deletes the object
  BOOL OnInitDialog() override;
  ~ProgressDialog() override;
};
