// Time limits of the internet layer.
#pragma once

#include <chrono>

struct InternetOptions {
  // Establishing a TCP connection.
  std::chrono::milliseconds connect_timeout{60000};
  // Waiting without any progress: for a reply, a data connection or data.
  std::chrono::milliseconds idle_timeout{60000};
};

// The limits every new Internet session starts with: the ones above. Defined
// alone in default_options.cc, so that a test build of the program can link a
// definition of its own with short limits (build/Fendorin-short-timeouts).
InternetOptions DefaultInternetOptions();
