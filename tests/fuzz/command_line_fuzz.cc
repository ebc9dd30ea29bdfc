// The host's command line: the fields always put back together into a prefix
// of the text, and the options are found exactly where the text holds them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/parse_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CommandLineFields f = ParseCommandLine(text);

  const std::string* parts[] = {&f.server, &f.user, &f.password, &f.remote_path, &f.local_dir};
  std::string rebuilt;
  size_t filled = 0;
  for (const std::string* p : parts) {
    if (p->find(' ') != std::string::npos) std::abort();
    if (filled) rebuilt += ' ';
    rebuilt += *p;
    ++filled;
    if (rebuilt.size() >= text.size()) break;
  }
  if (text.compare(0, rebuilt.size(), rebuilt) != 0) std::abort();
  if (f.ref_date.size() > 10) std::abort();
  if (!f.ref_date.empty()) {
    rebuilt += ' ';
    rebuilt += f.ref_date;
    if (text.compare(0, rebuilt.size(), rebuilt) != 0) std::abort();
  }
  if (f.quiet != (text.find("/quiet") != std::string::npos)) std::abort();
  if (f.anonymous != (text.find("/anonymous") != std::string::npos)) std::abort();
  // Four hex digits at most: the handle's magnitude stays within 0xFFFF.
  int32_t handle = static_cast<int32_t>(f.host_window);
  if (handle > 0xFFFF || handle < -0xFFFF) std::abort();
  if (text.find("/w:") == std::string::npos && f.host_window != 0) std::abort();
  return 0;
}
