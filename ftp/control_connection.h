// The FTP control connection: commands out, replies in, one at a time.
//
// Each reply must be complete within the reply limit counted from its command
// (the greeting from the connect), however the server trickles it.
//
// Any failure of the connection itself (time-out, reset, end of stream, a
// reply that is not FTP) throws CInternetException and leaves the connection
// broken: every later command fails at once, since the two sides no longer
// agree on which reply belongs to which command. The failure that broke it
// stays known (broken_by). A termination request (platform/termination.h)
// ends a wait with TerminationException and leaves the connection broken the
// same way.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "ftp/ftp_failure.h"
#include "ftp/internet_exception.h"
#include "ftp/internet_options.h"
#include "ftp/reply_parser.h"
#include "ftp/socket.h"

class ControlConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to host:port and reads the greeting (120 then 220, or 220).
  // Throws like Socket::Connect; a refusing greeting (421 …) throws 12003
  // with the reply as its text. The exception names the step that failed.
  ControlConnection(const std::string& host, uint16_t port, const InternetOptions& options);

  // USER, then PASS when asked for (331). 230 at either step is success.
  // Throws 12003 with the server's reply when the login is refused;
  // 12013/12014 for a user name or password that holds a line break.
  void Login(const std::string& user, const std::string& password);

  // Sends one command line (CR LF appended). A command holding CR or LF is
  // refused (12004) before anything is sent.
  void Send(std::string_view command);
  // The next reply, complete by `deadline`; without one, within the reply
  // limit from now.
  FtpReply ReadReply(Clock::time_point deadline);
  FtpReply ReadReply() { return ReadReply(ReplyDeadline()); }
  // Send, then the next reply within the reply limit.
  FtpReply Command(std::string_view command);
  // Takes in what bytes wait on the socket, without waiting for more; whether
  // a whole reply is now buffered. Throws like ReadReply.
  bool ReadAvailable();
  // Whether a reply is already buffered.
  bool HasBufferedReply() const { return parser_.HasReply(); }
  // Now plus the reply limit.
  Clock::time_point ReplyDeadline() const { return Clock::now() + options_.reply_timeout; }

  // "TYPE A" or "TYPE I" unless that type is already set (ASCII at login).
  // False when the server refuses it.
  bool SetType(char type);

  // QUIT (waiting briefly for its reply) and close; once termination is
  // requested only the close. Never throws.
  void Quit();

  bool broken() const { return broken_; }
  // Gives the connection up because of `failure` (a transfer that can no
  // longer be matched with its replies).
  void MarkBroken(FtpFailure failure);
  // What broke the connection; empty while it is not broken.
  const FtpFailure& broken_by() const { return broken_by_; }
  // `cause` at the current step: the last command sent, as Failure::step says.
  FtpFailure Failure(std::string cause) const { return {step(), std::move(cause)}; }

  const std::string& last_reply() const { return last_reply_; }
  const InternetOptions& options() const { return options_; }
  SocketAddress LocalAddress() const { return socket_.LocalAddress(); }
  SocketAddress PeerAddress() const { return socket_.PeerAddress(); }
  // For waiting on the control connection and a data connection together.
  const Socket& socket() const { return socket_; }

 private:
  // The step a failure now belongs to: "greeting" before the first command.
  std::string step() const { return last_command_.empty() ? "greeting" : last_command_; }
  // Marks the connection broken by `e` (naming the step in it) and rethrows it.
  [[noreturn]] void Break(CInternetException& e);
  // Feeds `n` bytes read (0: the end of the stream) to the parser.
  void Take(const char* bytes, size_t n);

  InternetOptions options_;
  Socket socket_;
  ReplyParser parser_;
  std::string last_reply_;
  std::string last_command_;  // as sent, without a password
  // ASCII is the type every session starts in (RFC 959), so a listing right
  // after login needs no TYPE command.
  char type_ = 'A';
  bool broken_ = false;
  FtpFailure broken_by_;
};
