// The completion message the update run posts to the host window, and its
// outcomes. The host reads only wParam; lParam is always 0.
#pragma once

#include "platform/types.h"

constexpr UINT WM_UPDATE_DONE = WM_USER + 101;  // 1125

enum UpdateOutcome : int32_t {
  kUpdateFailed = -1,     // no session, no connection, or the remote path lists nothing
  kNotDownloaded = 0,     // not found, not newer, or the download failed
  kDownloaded = 1,
};

// The file the host asks us to keep up to date, in the login directory.
constexpr const char kRemoteFileName[] = "_MARCHE.EXE";
// The agent name when the string table has none.
constexpr const char kDefaultAgent[] = "QuendrixFTP";
