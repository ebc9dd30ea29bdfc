/*
 * Runs the FTP command and reply exchange over one socket. The constructor connects and reads the
 * greeting, Login sends USER and PASS, and Command pairs Send with ReadReply, whose reads feed a
 * ReplyParser until a whole reply is buffered. Each socket or parse failure goes through Break,
 * which keeps the first failure in broken_by_, marks the connection broken and rethrows. After
 * that, Send, ReadReply and ReadAvailable throw ERROR_FTP_DROPPED at once. A TerminationException
 * marks the connection broken and passes on unchanged.
 */
#include "ftp/control_connection.h"

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "platform/termination.h"

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The command as a diagnostic may show it: a password never.
std::string Shown(std::string_view command) {
  // The verb is everything before the first space, or the whole command without one: "PASS secret"
  // is shown as "PASS".
  std::string_view verb = command.substr(0, command.find(' '));
  if (verb == "PASS" || verb == "ACCT") return std::string(verb);
  return std::string(command);
}

Socket ConnectTo(const std::string& host, uint16_t port, std::chrono::milliseconds timeout) {
  try {
    return Socket::Connect(host, port, timeout);
  } catch (CInternetException& e) {
    // A name that did not resolve is reported as the resolve step; any other failure names the
    // connect step with its port.
    if (e.m_dwError == ERROR_INTERNET_NAME_NOT_RESOLVED)
      throw e.AtStep(host.empty() ? std::string("resolve (no host name)") : "resolve " + host);
    throw e.AtStep("connect to " + host + " port " + std::to_string(port));
  }
}

}  // namespace

ControlConnection::ControlConnection(const std::string& host, uint16_t port, const InternetOptions& options)
    : options_(options), socket_(ConnectTo(host, port, options.connect_timeout)) {
  // The greeting, a "ready in nnn minutes" 120 included, within one limit.
  const Clock::time_point deadline = ReplyDeadline();
  FtpReply greeting = ReadReply(deadline);
  // The 120 and the reply after it share one deadline.
  if (greeting.code == 120) greeting = ReadReply(deadline);
  if (!greeting.IsPositive()) {
    CInternetException refused(ERROR_INTERNET_EXTENDED_ERROR, greeting.Text());
    // Break throws, so the constructor fails with the greeting's text at the step "greeting".
    Break(refused);
  }
}

void ControlConnection::Login(const std::string& user, const std::string& password) {
  if (HasLineBreak(user)) throw CInternetException(ERROR_INTERNET_INCORRECT_USER_NAME).AtStep("USER");
  if (HasLineBreak(password)) throw CInternetException(ERROR_INTERNET_INCORRECT_PASSWORD).AtStep("PASS");
  FtpReply reply = Command("USER " + user);
  // A 230 or 202 straight after USER skips PASS; any other code, 332 included, reaches the throw.
  if (reply.code == 331) reply = Command("PASS " + password);
  // 332 asks for an account, which a login here never has.
  if (reply.code != 230 && reply.code != 202)
    throw CInternetException(ERROR_INTERNET_EXTENDED_ERROR, reply.Text()).AtStep(step());
}

void ControlConnection::Break(CInternetException& e) {
  e.AtStep(step());
  // A later break does not overwrite the failure that came first.
  if (!broken_) broken_by_ = e.Failure();
  broken_ = true;
  throw e;
}

void ControlConnection::MarkBroken(FtpFailure failure) {
  if (!broken_) broken_by_ = std::move(failure);
  broken_ = true;
}

void ControlConnection::Send(std::string_view command) {
  if (broken_) throw CInternetException(ERROR_FTP_DROPPED).WithDetail("the connection was lost earlier");
  // last_command_ is not yet updated here, so this refusal leaves the step of the previous command
  // for later failures.
  if (HasLineBreak(command)) throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR).AtStep(Shown(command));
  last_command_ = Shown(command);
  std::string line(command);
  line += "\r\n";
  try {
    socket_.WriteAll(line, options_.reply_timeout);
  } catch (CInternetException& e) {
    Break(e);
  } catch (const TerminationException&) {
    MarkBroken(Failure("asked to end"));
    throw;
  }
}

void ControlConnection::Take(const char* bytes, size_t n) {
  // A read of 0 bytes is the end of the stream.
  if (n == 0) throw CInternetException(ERROR_INTERNET_CONNECTION_ABORTED).WithDetail("closed by the server");
  if (!parser_.Feed(std::string_view(bytes, n)))
    throw CInternetException(ERROR_INTERNET_INVALID_SERVER_RESPONSE).WithDetail("not an FTP reply: " + parser_.Error());
}

FtpReply ControlConnection::ReadReply(Clock::time_point deadline) {
  if (broken_) throw CInternetException(ERROR_FTP_DROPPED).WithDetail("the connection was lost earlier");
  try {
    char buffer[4096];
    while (!parser_.HasReply()) {
      // Rounding up keeps a fraction of a millisecond left from counting as a time-out, and each
      // Read gets only what remains of the one deadline.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) throw CInternetException(ERROR_INTERNET_TIMEOUT);
      Take(buffer, socket_.Read(buffer, sizeof buffer, left));
    }
  } catch (CInternetException& e) {
    // However the bytes trickled, the reply had the one limit.
    if (e.m_dwError == ERROR_INTERNET_TIMEOUT) e.WithDetail(TimedOutAfter(options_.reply_timeout));
    Break(e);
  } catch (const TerminationException&) {
    MarkBroken(Failure("asked to end"));
    throw;
  }
  // The parser may still hold bytes of later replies; only one reply is taken.
  FtpReply reply = parser_.TakeReply();
  last_reply_ = reply.Text();
  return reply;
}

bool ControlConnection::ReadAvailable() {
  if (broken_) throw CInternetException(ERROR_FTP_DROPPED).WithDetail("the connection was lost earlier");
  try {
    char buffer[4096];
    while (!parser_.HasReply()) {
      // An empty result means no bytes are waiting now; a 0 still reaches Take and throws.
      std::optional<size_t> n = socket_.ReadNow(buffer, sizeof buffer);
      if (!n) break;
      Take(buffer, *n);
    }
  } catch (CInternetException& e) {
    Break(e);
  } catch (const TerminationException&) {
    MarkBroken(Failure("asked to end"));
    throw;
  }
  return parser_.HasReply();
}

FtpReply ControlConnection::Command(std::string_view command) {
  Send(command);
  return ReadReply();
}

bool ControlConnection::SetType(char type) {
  // Only a positive reply updates type_, so after a refusal the next call sends TYPE again.
  if (type_ == type) return true;
  FtpReply reply = Command(std::string("TYPE ") + type);
  if (!reply.IsPositive()) return false;
  type_ = type;
  return true;
}

void ControlConnection::Quit() {
  if (!socket_.valid()) return;
  // A process asked to end closes without saying goodbye.
  if (!broken_ && !TerminationRequested()) {
    try {
      Send("QUIT");
      // A server that does not answer must not hold up the end of the session.
      ReadReply(Clock::now() + std::min(options_.reply_timeout, std::chrono::milliseconds(2000)));
    } catch (const CInternetException&) {
      // Nothing more to do with a connection that is being closed anyway.
    } catch (const TerminationException&) {
      // Asked to end while waiting for the goodbye: the same, only sooner.
    }
  }
  // Marked broken even after a clean QUIT, so any later command fails at once.
  broken_ = true;
  socket_.Close();
}
