// One transfer over an active data connection (LIST, RETR).
//
// The client listens on the control connection's own local address and names
// it with PORT (IPv4) or EPRT (IPv6). Only a connection from the server's own
// address is taken: any other is closed unread and the wait goes on. The server
// may connect before its 1xx reply or after it.
//
// Every wait is bounded as a whole: the data connection must come within the
// reply limit of the command (1xx replies do not restart it), the data must
// keep the slowest pace (InternetOptions::low_speed_bytes in low_speed_time),
// and the final reply must come within the reply limit of the data's end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ftp/control_connection.h"

struct TransferResult {
  bool completed = false;              // the server confirmed with 226 or 250
  bool refused = false;                // the server turned the command down; the connection stays usable
  std::optional<uint64_t> announced;   // size named in the 1xx reply
  uint64_t received = 0;               // bytes handed to the sink
  std::string cause;                   // why it did not complete: the server's reply, or the layer's words
};

// Bytes of the transfer in order; returns false to give up (e.g. a full disk).
using DataSink = std::function<bool(const char* data, size_t n)>;

// The most a transfer may bring: the first byte beyond it fails the transfer
// at once, before it reaches the sink.
struct TransferLimit {
  std::optional<uint64_t> size;  // known before the command
  bool announced = false;        // the size a 1xx reply names is a limit too
};

// Runs `command` (e.g. "RETR name") and streams its data into `sink` through a
// buffer of `buffer_size` bytes. A refusal by the server (PORT or the command
// not accepted) is a result; failures of the connection throw
// CInternetException and leave the control connection broken. Giving up in
// the sink, data slower than the slowest pace and a byte beyond `limit` end
// the transfer (not completed, `cause` saying why) and break the control
// connection too: the server's next replies could no longer be matched.
TransferResult RunActiveTransfer(ControlConnection& control, std::string_view command, const DataSink& sink,
                                 size_t buffer_size, TransferLimit limit = {});
