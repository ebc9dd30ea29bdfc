// Time limits of the internet layer.
#pragma once

#include <chrono>
#include <cstdint>

struct InternetOptions {
  // Establishing the TCP connection: all the addresses of a name together.
  std::chrono::milliseconds connect_timeout{60000};
  // Every other wait, each counted as a whole from its start, whatever
  // trickles in meanwhile: a reply from its command (the greeting from the
  // connect, a transfer's last reply from the end of its data, preliminary
  // replies included), the server's data connection from the command.
  std::chrono::milliseconds reply_timeout{60000};
  // The slowest transfer: it fails once fewer than `low_speed_bytes` arrived
  // in the last `low_speed_time` (curl's --speed-limit and --speed-time).
  uint64_t low_speed_bytes = 1024;
  std::chrono::milliseconds low_speed_time{60000};
};

// The limits every new Internet session starts with: the ones above. Defined
// alone in default_options.cc, so that a test build of the program can link a
// definition of its own with short limits (build/Fendorin-short-timeouts).
InternetOptions DefaultInternetOptions();
