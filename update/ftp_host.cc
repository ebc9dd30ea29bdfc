#include "app/update_app.h"

// Placeholder until the URL parser lands.
CString UpdateApp::GetFtpHost(CString address) { return address; }
