/*
 * Moves dialog control text to and from values; a missing control throws DataExchangeFailure, and
 * writing back skips controls whose text already matches.
 */
#include "platform/data_exchange.h"

#include "platform/wnd.h"

void CDataExchange::PrepareCtrl(int id) {
  if (!m_pDlgWnd || !m_pDlgWnd->HasDlgItem(id)) Fail("no control " + std::to_string(id));
}

void CDataExchange::Fail(const std::string& why) { throw DataExchangeFailure(why); }

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = dx->m_pDlgWnd->GetDlgItemText(id);
    return;
  }
  if (dx->m_pDlgWnd->GetDlgItemText(id) == value) return;
  dx->m_pDlgWnd->SetDlgItemText(id, value);
}
