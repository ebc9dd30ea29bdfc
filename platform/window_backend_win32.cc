// The Windows build's display backend, for now: none. Every window and
// message box then goes to the console backend, which writes its texts to
// the standard-error handle whoever started the program passed (see
// platform/standard_error_win32.cc); dialogs of the system's own follow.
#include "platform/window_backend.h"

std::unique_ptr<WindowBackend> OpenDisplayBackend() { return nullptr; }
