/*
 * Tests ReplyParser with replies fed whole and in small pieces, with malformed streams, with
 * unbounded lines and replies, and with the class helpers of FtpReply.
 */
#include "ftp/reply_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Expected {
  int code;
  std::vector<std::string> lines;
};

// Feeds `bytes` in slices of `piece` bytes and drains the replies after each Feed; it stops at the
// first failure and reports it through `ok`.
std::vector<FtpReply> FeedInPieces(const std::string& bytes, size_t piece, bool* ok) {
  ReplyParser p;
  std::vector<FtpReply> out;
  *ok = true;
  for (size_t i = 0; i < bytes.size() && *ok; i += piece) {
    *ok = p.Feed(std::string_view(bytes).substr(i, piece));
    while (p.HasReply()) out.push_back(p.TakeReply());
  }
  return out;
}

TEST(ReplyParser, CompleteRepliesWhateverTheSplit) {
  struct Case {
    std::string bytes;
    std::vector<Expected> replies;
  } cases[] = {
      {"220 ready.\r\n", {{220, {"220 ready."}}}},
      {"220 ready.\n", {{220, {"220 ready."}}}},  // bare LF
      {"200\r\n", {{200, {"200"}}}},              // code alone
      {"220-Welcome\r\n220 ready\r\n", {{220, {"220-Welcome", "220 ready"}}}},
      // Other codes and same code without a blank inside a multi-line reply.
      {"230-Hello\r\n 230 not yet\r\n500 neither\r\n230-still not\r\n230 done\r\n",
       {{230, {"230-Hello", " 230 not yet", "500 neither", "230-still not", "230 done"}}}},
      {"211-Features:\r\n MDTM\r\n SIZE\r\n211 End\r\n150 Opening (12 bytes)\r\n226 Done\r\n",
       {{211, {"211-Features:", " MDTM", " SIZE", "211 End"}},
        {150, {"150 Opening (12 bytes)"}},
        {226, {"226 Done"}}}},
      {"220-\r\n\r\n220 \r\n", {{220, {"220-", "", "220 "}}}},  // empty lines inside
      {"226-Done\r\n226\r\n", {{226, {"226-Done", "226"}}}},      // ends with the bare code
  };
  for (const Case& c : cases) {
    // Piece sizes 1, 2 and 5 cut lines, CR LF pairs and codes at every point; the full size feeds
    // everything in one call.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, c.bytes.size()}) {
      bool ok;
      std::vector<FtpReply> got = FeedInPieces(c.bytes, piece, &ok);
      EXPECT_TRUE(ok) << c.bytes;
      ASSERT_EQ(got.size(), c.replies.size()) << c.bytes << " piece " << piece;
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].code, c.replies[i].code) << c.bytes;
        EXPECT_EQ(got[i].lines, c.replies[i].lines) << c.bytes;
      }
    }
  }
}

TEST(ReplyParser, IncompleteReplyIsNotDelivered) {
  ReplyParser p;
  EXPECT_TRUE(p.Feed("220-Welcome\r\n220 rea"));
  EXPECT_FALSE(p.HasReply());
  // The CR and the LF arrive in separate calls; the reply comes out only when the LF completes the
  // closing line.
  EXPECT_TRUE(p.Feed("dy\r"));
  EXPECT_FALSE(p.HasReply());
  EXPECT_TRUE(p.Feed("\n"));
  ASSERT_TRUE(p.HasReply());
  EXPECT_EQ(p.TakeReply().Text(), "220-Welcome\r\n220 ready");
}

TEST(ReplyParser, NotFtpFails) {
  // Each fails at its first line: no three-digit code, only two digits, a fourth digit, a code
  // outside 100..599, or an empty line.
  for (std::string bytes : {"HTTP/1.1 400 Bad Request\r\n", "22 short\r\n", "2200 four digits\r\n",
                            "600 out of range\r\n", "\r\n"}) {
    ReplyParser p;
    EXPECT_FALSE(p.Feed(bytes)) << bytes;
    EXPECT_TRUE(p.Failed());
    EXPECT_FALSE(p.Feed("220 ok\r\n")) << "stays failed";
  }
}

TEST(ReplyParser, EndlessLineFailsWithinBound) {
  ReplyParser p;
  std::string chunk(4096, 'x');
  bool ok = p.Feed("220 ");
  size_t fed = 0;
  // The 100 MiB cap ends the loop in any case. The parser must fail once the line passes
  // kMaxLineLength, so at most one 4096-byte chunk beyond the bound is fed.
  while (ok && fed < 100 * 1024 * 1024) {
    ok = p.Feed(chunk);
    fed += chunk.size();
  }
  EXPECT_FALSE(ok);
  EXPECT_LE(fed, ReplyParser::kMaxLineLength + chunk.size());
}

TEST(ReplyParser, EndlessMultiLineReplyFails) {
  ReplyParser p;
  bool ok = p.Feed("220-start\r\n");
  size_t lines = 0;
  // Every line repeats "220-", which never closes the reply, so only kMaxReplyLines can end it.
  while (ok && lines < 1000000) {
    ok = p.Feed("220-more\r\n");
    ++lines;
  }
  EXPECT_FALSE(ok);
  EXPECT_LE(lines, ReplyParser::kMaxReplyLines);
}

TEST(ReplyParser, ReplyClassification) {
  FtpReply r{150, {"150 x"}};
  EXPECT_TRUE(r.IsPreliminary());
  r.code = 226;
  EXPECT_TRUE(r.IsPositive());
  r.code = 331;
  EXPECT_TRUE(r.IsIntermediate());
  r.code = 530;
  // 530 falls in none of the three classes, so a negative reply answers false to all of them.
  EXPECT_FALSE(r.IsPositive() || r.IsPreliminary() || r.IsIntermediate());
}

}  // namespace
