/*
 * Shows the information dialog with the application icon. The constructor loads the icon handle
 * before any window exists, and initialisation hands that handle to the window. While the window
 * is minimised, the paint handler draws the icon centred in the client area and the drag query
 * returns the same handle.
 */
#include "ui/info_dialog.h"

#include "ui/icon_placement.h"
#include "ui/resource.h"

InfoDialog::InfoDialog(CWnd* parent) : CDialog(IDD_INFO, parent), m_hIcon(LoadIcon(IDI_APP)) {}

InfoDialog::~InfoDialog() = default;

// No control is bound to data.
void InfoDialog::DoDataExchange(CDataExchange*) {}

BOOL InfoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  return TRUE;
}

void InfoDialog::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CRect client;
  GetClientRect(&client);
  // Uses the system's standard icon size, not the size stored in the icon.
  IconPoint at =
      CentredIconPosition(client, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  DrawIcon(at.x, at.y, m_hIcon);  // erases the background behind the icon first
}

HCURSOR InfoDialog::OnQueryDragIcon() { return m_hIcon; }
