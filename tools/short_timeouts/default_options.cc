// The time limits of build/Fendorin-short-timeouts, the test build of the
// program that end-to-end tests run against servers that stop answering or
// trickle: a hang then costs a second and a half instead of a minute. The
// slowest transfer keeps its 1 KiB, now in 1.5 s. The shipped program links
// ftp/default_options.cc instead.
#include "ftp/internet_options.h"

InternetOptions DefaultInternetOptions() {
  InternetOptions options;
  options.connect_timeout = std::chrono::milliseconds(1500);
  options.reply_timeout = std::chrono::milliseconds(1500);
  options.low_speed_time = std::chrono::milliseconds(1500);
  return options;
}
