// The one line a failed run writes to standard error, for whoever integrates
// the program and has no debugger at hand. It never goes to a window (the
// player sees the message boxes) nor into log.txt (whose format the host may
// parse); a run that succeeds (downloaded, or not newer) writes none.
//
//   TITLE: OUTCOME: STEP: CAUSE
//
//   Fendorin: no connection: connect to 127.0.1.254 port 21: Connection refused (error 12029)
//   Fendorin: no connection: PASS: 530 Login incorrect.
//   Fendorin: empty directory: LIST /pub: 550 No such file or directory.
//   Fendorin: not found: LIST _MARCHE.EXE: none of the 3 entries listed is named _MARCHE.EXE
//   Fendorin: download failed: write /game/_MARCHE.EXE: No space left on device
//   Fendorin: download failed: RETR _MARCHE.EXE: timed out after 60 s (error 12002)
//
// TITLE is the application's title; OUTCOME one of the texts of RunFailure;
// STEP the FTP command as sent (a password never: "PASS") or the local action;
// CAUSE the server's reply as it sent it, or the system's or the layer's
// words, with an error code of the internet layer where there is one.
#pragma once

#include <string>
#include <string_view>

#include "ftp/ftp_failure.h"

// The ways a run fails, each with the text OUTCOME shows.
enum class RunFailure {
  kNoSession,       // "no session"
  kNoConnection,    // "no connection": resolving, connecting, greeting or login
  kEmptyDirectory,  // "empty directory": the remote path lists nothing
  kNotFound,        // "not found": no "_MARCHE.EXE" in the login directory
  kDownloadFailed,  // "download failed"
  kAbandoned,       // "failed": something unforeseen ended the run
};

// The line, without its line end. It stays one line of printable text:
// line breaks inside a server's reply become blanks, any other control
// character "?", and the step and the cause are each cut to
// kMaxDiagnosticPart bytes. `secret` (the password), when not empty, is
// replaced by "***" wherever it appears, even inside the server's text.
std::string DiagnosticLine(std::string_view title, RunFailure outcome, const FtpFailure& failure,
                           std::string_view secret);
constexpr size_t kMaxDiagnosticPart = 400;

// Writes `line` and a line end to standard error in one piece.
void WriteDiagnostic(const std::string& line);
