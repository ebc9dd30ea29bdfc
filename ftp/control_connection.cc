#include "ftp/control_connection.h"

#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "platform/termination.h"

namespace {

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

ControlConnection::ControlConnection(const std::string& host, uint16_t port, const InternetOptions& options)
    : options_(options), socket_(Socket::Connect(host, port, options.connect_timeout)) {
  FtpReply greeting = ReadReply();
  if (greeting.code == 120) greeting = ReadReply();  // "ready in nnn minutes", then the real greeting
  if (!greeting.IsPositive()) {
    broken_ = true;
    throw CInternetException(ERROR_INTERNET_EXTENDED_ERROR, greeting.Text());
  }
}

void ControlConnection::Login(const std::string& user, const std::string& password) {
  if (HasLineBreak(user)) throw CInternetException(ERROR_INTERNET_INCORRECT_USER_NAME);
  if (HasLineBreak(password)) throw CInternetException(ERROR_INTERNET_INCORRECT_PASSWORD);
  FtpReply reply = Command("USER " + user);
  if (reply.code == 331) reply = Command("PASS " + password);
  // 332 asks for an account, which a login here never has.
  if (reply.code != 230 && reply.code != 202)
    throw CInternetException(ERROR_INTERNET_EXTENDED_ERROR, reply.Text());
}

void ControlConnection::Send(std::string_view command) {
  if (broken_) throw CInternetException(ERROR_FTP_DROPPED, last_reply_);
  if (HasLineBreak(command)) throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR);
  std::string line(command);
  line += "\r\n";
  try {
    socket_.WriteAll(line, options_.idle_timeout);
  } catch (...) {
    broken_ = true;
    throw;
  }
}

FtpReply ControlConnection::ReadReply() { return ReadReplyWithin(options_.idle_timeout); }

FtpReply ControlConnection::ReadReplyWithin(std::chrono::milliseconds timeout) {
  if (broken_) throw CInternetException(ERROR_FTP_DROPPED, last_reply_);
  try {
    char buffer[4096];
    while (!parser_.HasReply()) {
      size_t n = socket_.Read(buffer, sizeof buffer, timeout);
      if (n == 0) throw CInternetException(ERROR_INTERNET_CONNECTION_ABORTED);
      if (!parser_.Feed(std::string_view(buffer, n)))
        throw CInternetException(ERROR_INTERNET_INVALID_SERVER_RESPONSE);
    }
  } catch (...) {
    broken_ = true;
    throw;
  }
  FtpReply reply = parser_.TakeReply();
  last_reply_ = reply.Text();
  return reply;
}

FtpReply ControlConnection::Command(std::string_view command) {
  Send(command);
  return ReadReply();
}

bool ControlConnection::SetType(char type) {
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
      ReadReplyWithin(std::min(options_.idle_timeout, std::chrono::milliseconds(2000)));
    } catch (const CInternetException&) {
      // Nothing more to do with a connection that is being closed anyway.
    } catch (const TerminationException&) {
      // Asked to end while waiting for the goodbye: the same, only sooner.
    }
  }
  broken_ = true;
  socket_.Close();
}
