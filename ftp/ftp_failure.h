// Why an FTP operation failed, in English, for whoever integrates the program
// rather than for the player: the step and its cause, both as plain text. The
// layer keeps the latest one (CInternetException::Failure,
// CFtpConnection::GetLastFailure), as the system's library keeps its last
// response.
#pragma once

#include <string>

struct FtpFailure {
  // The command as sent, a password left out ("USER brivanto", "PASS",
  // "LIST /pub", "RETR _MARCHE.EXE"), "greeting", "connect to HOST port 21",
  // or a local action ("write /game/_MARCHE.EXE").
  std::string step;
  // The server's reply as it sent it ("550 No such file or directory."), the
  // system's words ("No space left on device"), or the layer's own ("timed
  // out after 60 s (error 12002)", "the listing held no entries").
  std::string cause;

  bool empty() const { return step.empty() && cause.empty(); }
};
