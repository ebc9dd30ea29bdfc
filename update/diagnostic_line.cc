#include "update/diagnostic_line.h"

#include <cstdio>

namespace {

const char* OutcomeText(RunFailure outcome) {
  switch (outcome) {
    case RunFailure::kNoSession: return "no session";
    case RunFailure::kNoConnection: return "no connection";
    case RunFailure::kEmptyDirectory: return "empty directory";
    case RunFailure::kNotFound: return "not found";
    case RunFailure::kDownloadFailed: return "download failed";
    case RunFailure::kAbandoned: return "failed";
  }
  return "failed";
}

std::string WithoutSecret(std::string_view text, std::string_view secret) {
  std::string out;
  if (secret.empty()) return std::string(text);
  for (size_t at = 0;;) {
    size_t found = text.find(secret, at);
    if (found == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, found - at));
    out += "***";
    at = found + secret.size();
  }
}

// One line of printable text, at most kMaxDiagnosticPart bytes.
std::string Printable(std::string_view text) {
  std::string out;
  size_t i = 0;
  for (; i < text.size() && out.size() < kMaxDiagnosticPart; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += ' ';  // the line break between the lines of a reply
      ++i;
    } else {
      out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
  }
  if (i < text.size()) out.replace(out.size() - 3, 3, "...");  // cut short
  return out;
}

}  // namespace

std::string DiagnosticLine(std::string_view title, RunFailure outcome, const FtpFailure& failure,
                           std::string_view secret) {
  std::string line(title);
  line += ": ";
  line += OutcomeText(outcome);
  line += ": ";
  line += Printable(WithoutSecret(failure.step.empty() ? "?" : failure.step, secret));
  line += ": ";
  line += Printable(WithoutSecret(failure.cause.empty() ? "no cause known" : failure.cause, secret));
  return line;
}

void WriteDiagnostic(const std::string& line) {
  std::string whole = line + "\n";
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}
