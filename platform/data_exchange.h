// Data exchange between a dialog's member fields and its controls.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/cstring.h"
#include "platform/types.h"

class CWnd;

// Thrown by an exchange that cannot be done; UpdateData catches and reports it.
class DataExchangeFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CDataExchange {
 public:
  CDataExchange(CWnd* dlg, BOOL save_and_validate)
      : m_pDlgWnd(dlg), m_bSaveAndValidate(save_and_validate) {}

  // Checks that control `id` exists; throws DataExchangeFailure when not.
  void PrepareCtrl(int id);
  [[noreturn]] void Fail(const std::string& why);

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;  // TRUE: controls to fields; FALSE: fields to controls
};

// Towards the fields: `value` := the control's text. Towards the window: sets
// the control's text only when it differs from the text shown, so an unchanged
// text is never redrawn.
void DDX_Text(CDataExchange* dx, int id, CString& value);
