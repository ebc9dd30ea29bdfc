/*
 * Splits fed bytes into lines and groups the lines into FTP replies. Feed keeps an unfinished line
 * in partial_ across calls and passes each complete line, without its CR, to Line. Line starts a
 * reply on a coded line or, while in_multiline_, appends to current_ until the closing line.
 * Finished replies wait in ready_ for TakeReply; any error sets error_, and after that every Feed
 * returns false.
 */
#include "ftp/reply_parser.h"

namespace {

// The code of a line starting with three digits 1..5xx, else 0.
int LeadingCode(std::string_view line) {
  if (line.size() < 3) return 0;
  for (int i = 0; i < 3; ++i)
    if (line[i] < '0' || line[i] > '9') return 0;
  int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
  // "099" and "600" count as no code, the same as a line that lacks three leading digits.
  return code >= 100 && code < 600 ? code : 0;
}

}  // namespace

std::string FtpReply::Text() const {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  return text;
}

bool ReplyParser::Feed(std::string_view bytes) {
  if (Failed()) return false;
  while (!bytes.empty()) {
    size_t lf = bytes.find('\n');
    std::string_view piece = bytes.substr(0, lf);
    // Checked before appending, so partial_ never grows past kMaxLineLength even when a line
    // arrives in many pieces.
    if (partial_.size() + piece.size() > kMaxLineLength) {
      error_ = "reply line too long";
      return false;
    }
    partial_.append(piece);
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
    std::string line = std::move(partial_);
    partial_.clear();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Line(std::move(line))) return false;
  }
  return true;
}

bool ReplyParser::Line(std::string line) {
  int code = LeadingCode(line);
  if (!in_multiline_) {
    // A fourth character other than a blank or a dash, as in "2200", is refused; only a bare code
    // or a code followed by a separator starts a reply.
    if (!code || (line.size() > 3 && line[3] != ' ' && line[3] != '-')) {
      error_ = "reply without a code";
      return false;
    }
    current_ = FtpReply{code, {}};
    current_.lines.push_back(std::move(line));
    if (current_.lines.back().size() > 3 && current_.lines.back()[3] == '-') {
      in_multiline_ = true;
      return true;
    }
    ready_.push_back(std::move(current_));
    return true;
  }
  if (current_.lines.size() >= kMaxReplyLines) {
    error_ = "reply too long";
    return false;
  }
  // The last line is the code and a blank, or the bare code with no text.
  bool last = code == current_.code && (line.size() == 3 || line[3] == ' ');
  current_.lines.push_back(std::move(line));
  if (last) {
    in_multiline_ = false;
    ready_.push_back(std::move(current_));
  }
  return true;
}

FtpReply ReplyParser::TakeReply() {
  FtpReply reply = std::move(ready_.front());
  ready_.pop_front();
  return reply;
}
