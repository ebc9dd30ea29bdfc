// Standard error on Windows: WriteFile on the handle GetStdHandle gives,
// byte for byte (no text-mode CR before each LF, unlike the C runtime's
// stderr), and only when it is a handle: a program of the windows subsystem
// started without one has nothing there, and AllocConsole would pop up a
// console window in front of the game.
#include <windows.h>

#include "platform/standard_error.h"

void WriteStandardError(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    // A closed pipe or a full disk: the texts are for a person watching, and
    // nobody is left to tell.
    if (!WriteFile(out, bytes.data(), chunk, &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}
