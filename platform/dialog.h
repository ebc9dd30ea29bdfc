// CDialog: a window made from a dialog template, run modally (DoModal) or
// modelessly (Create). OK and Cancel default to ending a modal dialog.
#pragma once

#include "platform/types.h"
#include "platform/wnd.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT template_id, CWnd* parent = nullptr);
  ~CDialog() override;

  // Creates the window, runs it until EndDialog, then hides and destroys it.
  // Returns the end code given to EndDialog (IDOK, IDCANCEL), or -1 when the
  // template is missing or the window cannot be created. Without a display the
  // texts go to standard error and the dialog ends as if OK had been pressed.
  virtual int DoModal();

  // Creates the window modelessly; OnInitDialog runs before it returns. The
  // window is shown only when the template says WS_VISIBLE. FALSE when the
  // template is missing or the window cannot be created (reported on standard
  // error).
  BOOL Create(UINT template_id, CWnd* parent = nullptr);

  // Ends a modal dialog with `result`. A modeless dialog ends only through
  // DestroyWindow, so there this does nothing.
  void EndDialog(int result);

 protected:
  // Called once the window and its controls exist, before it is shown. The
  // default moves the member data into the controls and returns TRUE, which
  // puts the keyboard focus on the first control that takes it.
  virtual BOOL OnInitDialog();
  // Enter or the OK button: takes the data from the controls, then ends with IDOK.
  virtual void OnOK();
  // Esc or the close box: ends with IDCANCEL.
  virtual void OnCancel();
  void OnCommand(int id) override;

 private:
  // Makes the window from the template; false on failure.
  bool CreateFromTemplate(UINT template_id, CWnd* parent);
  WindowPeer* OwnerPeer(CWnd* parent) const;

  UINT template_id_;
  CWnd* parent_;
  bool in_modal_loop_ = false;
  int modal_result_ = -1;
};
