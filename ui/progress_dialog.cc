#include "ui/progress_dialog.h"

#include "ui/resource.h"

ProgressDialog::ProgressDialog(CWnd* parent) : CDialog(IDD_PROGRESS, parent), m_strMessage("") {
  // A window that cannot be created has been reported by the layer; the object
  // still goes away on DestroyWindow, so the run's clean-up stays the same.
  Create(IDD_PROGRESS, parent);
}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::SetMessage(CString text) {
  m_strMessage = text;
  UpdateData(FALSE);  // a failure has been reported on standard error
}

void ProgressDialog::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_MESSAGE, m_strMessage); }

void ProgressDialog::PostNcDestroy() { delete this; }

BOOL ProgressDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CString caption;
  caption.LoadString(IDS_WAIT_TITLE);  // missing: an empty caption
  SetWindowText(caption);
  return TRUE;
}
