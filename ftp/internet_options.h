// Time limits of the internet layer.
#pragma once

#include <chrono>

struct InternetOptions {
  // Establishing a TCP connection.
  std::chrono::milliseconds connect_timeout{60000};
  // Waiting without any progress: for a reply, a data connection or data.
  std::chrono::milliseconds idle_timeout{60000};
};
