// The time limits of the shipped program. Alone in its file: a test build
// links a replacement definition in its place (tools/short_timeouts_options.cc).
#include "ftp/internet_options.h"

InternetOptions DefaultInternetOptions() { return InternetOptions{}; }
