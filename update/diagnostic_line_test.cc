#include "update/diagnostic_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DiagnosticLine, TitleOutcomeStepCause) {
  struct Case {
    RunFailure outcome;
    FtpFailure failure;
    const char* line;
  } cases[] = {
      {RunFailure::kNoConnection,
       {"connect to 127.0.1.254 port 21", "Connection refused (error 12029)"},
       "Fendorin: no connection: connect to 127.0.1.254 port 21: Connection refused (error 12029)"},
      {RunFailure::kNoConnection, {"PASS", "530 Login incorrect."}, "Fendorin: no connection: PASS: 530 Login incorrect."},
      {RunFailure::kEmptyDirectory,
       {"LIST /pub", "550 No such file or directory."},
       "Fendorin: empty directory: LIST /pub: 550 No such file or directory."},
      {RunFailure::kNotFound, {"LIST _MARCHE.EXE", "the listing held no entries"},
       "Fendorin: not found: LIST _MARCHE.EXE: the listing held no entries"},
      {RunFailure::kDownloadFailed, {"write /g/_MARCHE.EXE", "No space left on device"},
       "Fendorin: download failed: write /g/_MARCHE.EXE: No space left on device"},
      {RunFailure::kNoSession, {}, "Fendorin: no session: ?: no cause known"},
      {RunFailure::kAbandoned, {"update run", "std::bad_alloc"}, "Fendorin: failed: update run: std::bad_alloc"},
      // A server's text stays one printable line.
      {RunFailure::kNoConnection, {"greeting", "421-Too many\r\n421 Go away\x1b[2J\x07"},
       "Fendorin: no connection: greeting: 421-Too many 421 Go away?[2J?"},
      {RunFailure::kNotFound, {"LIST x\ny", std::string("a\0b\r\x7f", 5)}, "Fendorin: not found: LIST x?y: a?b??"},
  };
  for (const Case& c : cases) EXPECT_EQ(DiagnosticLine("Fendorin", c.outcome, c.failure, "s3cret"), c.line);
}

TEST(DiagnosticLine, NeverThePassword) {
  FtpFailure echoed{"PASS", "530 Wrong password s3cret for user s3cretary"};
  EXPECT_EQ(DiagnosticLine("Fendorin", RunFailure::kNoConnection, echoed, "s3cret"),
            "Fendorin: no connection: PASS: 530 Wrong password *** for user ***ary");
  // Even where the text is cut, no part of it is left at the cut.
  FtpFailure long_reply{"PASS", std::string(kMaxDiagnosticPart - 4, 'x') + "s3cret" + std::string(50, 'y')};
  std::string line = DiagnosticLine("F", RunFailure::kNoConnection, long_reply, "s3cret");
  EXPECT_EQ(line.find("s3c"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // An empty password hides nothing.
  EXPECT_EQ(DiagnosticLine("F", RunFailure::kNotFound, {"a", "b"}, ""), "F: not found: a: b");
}

TEST(DiagnosticLine, LongTextsAreCut) {
  FtpFailure huge{std::string(10000, 's'), std::string(100000, 'c')};
  std::string line = DiagnosticLine("Fendorin", RunFailure::kDownloadFailed, huge, "");
  EXPECT_EQ(line, "Fendorin: download failed: " + std::string(kMaxDiagnosticPart - 3, 's') + "...: " +
                      std::string(kMaxDiagnosticPart - 3, 'c') + "...");
  FtpFailure just_fits{"s", std::string(kMaxDiagnosticPart, 'c')};
  EXPECT_EQ(DiagnosticLine("F", RunFailure::kNotFound, just_fits, ""),
            "F: not found: s: " + std::string(kMaxDiagnosticPart, 'c'));
}

}  // namespace
