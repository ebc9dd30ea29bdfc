// Incremental parser of FTP control replies.
//
// Bytes arrive in arbitrary pieces; complete replies come out in order. A reply
// is one line "ddd text" or a multi-line reply that starts with "ddd-text" and
// ends only at a line that begins with the same three digits followed by a
// blank ("ddd text"); lines in between may hold anything, including other codes.
// Lines end at LF; a CR before it is dropped. Lines and replies are bounded so
// that a hostile server cannot make the client allocate without limit.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct FtpReply {
  int code = 0;                    // 100..599
  std::vector<std::string> lines;  // as received, without line ends

  // The whole reply as one text, lines joined with CR LF.
  std::string Text() const;
  bool IsPreliminary() const { return code / 100 == 1; }
  bool IsPositive() const { return code / 100 == 2; }
  bool IsIntermediate() const { return code / 100 == 3; }
};

class ReplyParser {
 public:
  static constexpr size_t kMaxLineLength = 8192;
  static constexpr size_t kMaxReplyLines = 1000;

  // Consumes `bytes`. Returns false once the stream is not FTP (a first line
  // without a code, a line or reply beyond the bounds); the parser then stays
  // failed and Error() tells why.
  bool Feed(std::string_view bytes);

  bool HasReply() const { return !ready_.empty(); }
  // The oldest complete reply; only when HasReply().
  FtpReply TakeReply();

  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  bool Line(std::string line);

  std::string partial_;
  FtpReply current_;
  bool in_multiline_ = false;
  std::deque<FtpReply> ready_;
  std::string error_;
};
