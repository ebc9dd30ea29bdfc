// post_probe: posts a message the way the updater does, for tests and manual checks.
//
//   post_probe HWND MESSAGE WPARAM LPARAM [COUNT]
//
// HWND is hexadecimal as "/w:" carries it (0A3C); the other numbers are
// decimal, or hexadecimal with 0x; WPARAM and LPARAM may be negative (-1 is
// 0xFFFFFFFF). Posts COUNT times (default 1) and prints "posted N of COUNT".
// Exit code 0 when every post was queued, 1 when some were not, 2 on bad usage.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/post_message.h"

namespace {

std::optional<long long> Number(const char* text, int base) {
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, base);
  if (errno || end == text || *end) return std::nullopt;
  if (v < INT32_MIN || v > static_cast<long long>(UINT32_MAX)) return std::nullopt;
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fputs("usage: post_probe HWND MESSAGE WPARAM LPARAM [COUNT]\n", stderr);
    return 2;
  }
  auto hwnd = Number(argv[1], 16);
  auto message = Number(argv[2], 0);
  auto wparam = Number(argv[3], 0);
  auto lparam = Number(argv[4], 0);
  auto count = argc == 6 ? Number(argv[5], 10) : std::optional<long long>(1);
  if (!hwnd || !message || !wparam || !lparam || !count || *count < 0) {
    std::fputs("post_probe: bad number\n", stderr);
    return 2;
  }
  long long posted = 0;
  for (long long i = 0; i < *count; ++i)
    if (PostMessage(static_cast<HWND>(*hwnd), static_cast<UINT>(*message), static_cast<WPARAM>(*wparam),
                    static_cast<LPARAM>(static_cast<uint32_t>(*lparam))))
      ++posted;
  std::printf("posted %lld of %lld\n", posted, *count);
  return posted == *count ? 0 : 1;
}
