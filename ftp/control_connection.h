// The FTP control connection: commands out, replies in, one at a time.
//
// Any failure of the connection itself (time-out, reset, end of stream, a
// reply that is not FTP) throws CInternetException and leaves the connection
// broken: every later command fails at once, since the two sides no longer
// agree on which reply belongs to which command. A termination request
// (platform/termination.h) ends a wait with TerminationException and leaves
// the connection broken the same way.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ftp/internet_options.h"
#include "ftp/reply_parser.h"
#include "ftp/socket.h"

class ControlConnection {
 public:
  // Connects to host:port and reads the greeting (120 then 220, or 220).
  // Throws like Socket::Connect; a refusing greeting (421 …) throws 12003
  // with the reply as its text.
  ControlConnection(const std::string& host, uint16_t port, const InternetOptions& options);

  // USER, then PASS when asked for (331). 230 at either step is success.
  // Throws 12003 with the server's reply when the login is refused;
  // 12013/12014 for a user name or password that holds a line break.
  void Login(const std::string& user, const std::string& password);

  // Sends one command line (CR LF appended). A command holding CR or LF is
  // refused (12004) before anything is sent.
  void Send(std::string_view command);
  // The next reply, waiting at most the idle time-out.
  FtpReply ReadReply();
  // Send, then the next reply.
  FtpReply Command(std::string_view command);
  // Whether a reply is already buffered or bytes wait on the socket.
  bool HasBufferedReply() const { return parser_.HasReply(); }

  // "TYPE A" or "TYPE I" unless that type is already set (ASCII at login).
  // False when the server refuses it.
  bool SetType(char type);

  // QUIT (waiting briefly for its reply) and close; once termination is
  // requested only the close. Never throws.
  void Quit();

  bool broken() const { return broken_; }
  void MarkBroken() { broken_ = true; }
  const std::string& last_reply() const { return last_reply_; }
  const InternetOptions& options() const { return options_; }
  SocketAddress LocalAddress() const { return socket_.LocalAddress(); }
  SocketAddress PeerAddress() const { return socket_.PeerAddress(); }
  // For waiting on the control connection and a data connection together.
  const Socket& socket() const { return socket_; }

 private:
  FtpReply ReadReplyWithin(std::chrono::milliseconds timeout);

  InternetOptions options_;
  Socket socket_;
  ReplyParser parser_;
  std::string last_reply_;
  // ASCII is the type every session starts in (RFC 959), so a listing right
  // after login needs no TYPE command.
  char type_ = 'A';
  bool broken_ = false;
};
