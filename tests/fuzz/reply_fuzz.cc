// Control replies fed in arbitrary splits: the same replies come out as from
// one piece, every code has three digits, and every line stays bounded.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ftp/reply_parser.h"

namespace {

struct Outcome {
  std::vector<FtpReply> replies;
  bool failed;
};

Outcome FeedAll(std::string_view bytes, const std::vector<size_t>& cuts) {
  ReplyParser parser;
  Outcome out{{}, false};
  size_t at = 0;
  auto drain = [&] {
    while (parser.HasReply()) out.replies.push_back(parser.TakeReply());
  };
  for (size_t cut : cuts) {
    if (cut <= at || cut > bytes.size()) continue;
    if (!parser.Feed(bytes.substr(at, cut - at))) break;
    drain();
    at = cut;
  }
  if (!parser.Failed() && at < bytes.size()) parser.Feed(bytes.substr(at));
  drain();
  out.failed = parser.Failed();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first bytes choose where the rest is cut.
  size_t ncuts = data[0] % 8;
  if (size < 1 + ncuts) return 0;
  std::vector<size_t> cuts;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1 + ncuts), size - 1 - ncuts);
  size_t pos = 0;
  for (size_t i = 0; i < ncuts; ++i) {
    pos += data[1 + i];
    cuts.push_back(pos);
  }
  Outcome whole = FeedAll(bytes, {});
  Outcome split = FeedAll(bytes, cuts);
  if (whole.failed != split.failed) std::abort();
  if (whole.replies.size() != split.replies.size()) std::abort();
  for (size_t i = 0; i < whole.replies.size(); ++i) {
    const FtpReply& a = whole.replies[i];
    const FtpReply& b = split.replies[i];
    if (a.code != b.code || a.lines != b.lines) std::abort();
    if (a.code < 100 || a.code > 599) std::abort();
    if (a.lines.empty() || a.lines.size() > ReplyParser::kMaxReplyLines) std::abort();
    for (const std::string& line : a.lines)
      if (line.size() > ReplyParser::kMaxLineLength) std::abort();
    // The reply ends with a line of its own code and a blank (or the code alone).
    const std::string& last = a.lines.back();
    if (last.compare(0, 3, std::to_string(a.code)) != 0) std::abort();
    if (last.size() > 3 && last[3] != ' ') std::abort();
  }
  return 0;
}
