#include "ftp/data_transfer.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "ftp/announced_size.h"
#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "ftp/port_command.h"
#include "ftp/transfer_pace.h"

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()), std::chrono::milliseconds(0));
}

// Takes one reply into `result`: the announced size of a 1xx reply, or the
// verdict of a final one. True when it was final.
bool TakeReply(const FtpReply& reply, TransferResult& result) {
  if (reply.IsPreliminary()) {
    if (auto size = SizeFromOpeningReply(reply.Text())) result.announced = size;
    return false;
  }
  result.completed = reply.code == 226 || reply.code == 250;
  if (!result.completed) result.cause = reply.Text();
  return true;
}

// Reads replies until the final one, which must be complete by `deadline`.
void AwaitFinalReply(ControlConnection& control, TransferResult& result, Clock::time_point deadline) {
  while (!TakeReply(control.ReadReply(deadline), result)) {
  }
}

// The server's data connection, if it made one, and whether its final reply
// on the command has already been read.
struct DataConnection {
  std::optional<Socket> socket;
  bool final_seen = false;
};

// Takes the connections already waiting on `listener`, without waiting for
// more: the first from the server's own address, if any. Anyone else who found
// the port is turned away unread.
std::optional<Socket> AcceptPending(Socket& listener, const SocketAddress& server) {
  while (listener.WaitReadable(std::chrono::milliseconds(0))) {
    SocketAddress peer;
    std::optional<Socket> data;
    try {
      data = listener.Accept(peer, std::chrono::milliseconds(0));
    } catch (const CInternetException&) {
      return std::nullopt;  // the caller gone before it was taken
    }
    if (peer.SameHost(server)) return data;
  }
  return std::nullopt;
}

// Waits for the server's data connection, reading control replies meanwhile.
// A pending connection is taken before a reply that is ready at the same time:
// a server may connect, send a short listing, close and confirm with 226
// before the client looks, and the confirmation must not hide the data. The
// wait has one limit from the command: neither 1xx replies nor strangers
// knocking on the data port stretch it.
DataConnection AwaitDataConnection(ControlConnection& control, Socket& listener, TransferResult& result) {
  const SocketAddress server = control.PeerAddress();
  const Clock::time_point deadline = control.ReplyDeadline();
  for (;;) {
    if (std::optional<Socket> data = AcceptPending(listener, server)) return {std::move(data), false};
    if (!control.HasBufferedReply()) {
      int ready = WaitReadable(listener, control.socket(), Left(deadline));
      if (ready < 0) {
        CInternetException timed_out(ERROR_INTERNET_TIMEOUT);
        timed_out.WithDetail("no data connection: " + TimedOutAfter(control.options().reply_timeout));
        control.MarkBroken(control.Failure(timed_out.Cause()));
        throw timed_out;
      }
      if (ready == 0) continue;
    }
    FtpReply reply = control.ReadReply(deadline);
    if (!TakeReply(reply, result)) continue;
    if (reply.IsPositive()) {
      // Its handshake ended before the server could send the confirmation,
      // so a connection it made is in the listener's queue by now.
      if (std::optional<Socket> data = AcceptPending(listener, server)) return {std::move(data), true};
      result.cause = reply.Text() + " (with no data connection)";
    }
    // A final reply and no data connection: refused, or nothing was sent.
    result.refused = !reply.IsPositive();
    result.completed = false;
    return {};
  }
}

// The most the transfer may still bring, as far as it is known yet.
std::optional<uint64_t> MostAllowed(const TransferLimit& limit, const TransferResult& result) {
  std::optional<uint64_t> most = limit.size;
  if (limit.announced && result.announced) most = most ? std::min(*most, *result.announced) : *result.announced;
  return most;
}

// Ends the transfer unfinished for `cause`: the server goes on sending, and
// its next replies can no longer be told apart.
TransferResult& GiveUp(ControlConnection& control, TransferResult& result, std::string cause) {
  control.MarkBroken(control.Failure(cause));
  result.completed = false;
  result.cause = std::move(cause);
  return result;
}

std::string TooSlow(const InternetOptions& options) {
  return "fewer than " + std::to_string(options.low_speed_bytes) + " bytes arrived in " +
         Seconds(options.low_speed_time);
}

}  // namespace

TransferResult RunActiveTransfer(ControlConnection& control, std::string_view command, const DataSink& sink,
                                 size_t buffer_size, TransferLimit limit) {
  TransferResult result;
  Socket listener = Socket::Listen(control.LocalAddress());
  SocketAddress local = listener.LocalAddress();
  FtpReply port = control.Command(PortCommand(local.Host(), local.Port()));
  if (!port.IsPositive()) {
    result.refused = true;
    result.cause = port.Text();
    return result;
  }
  control.Send(command);
  DataConnection connection = AwaitDataConnection(control, listener, result);
  listener.Close();
  if (!connection.socket) return result;
  Socket* data = &*connection.socket;

  // Data and control are watched together: the final reply may come before
  // the last bytes are read (226 once the server has written them all), or
  // instead of them (426, 451), possibly with the data connection left open.
  // Replies are taken in as they come, without ever waiting for one, so that
  // a size announced in a 1xx reply bounds the data even while it floods in.
  const InternetOptions& options = control.options();
  TransferPace pace(options.low_speed_bytes, options.low_speed_time, Clock::now());
  std::unique_ptr<char[]> buffer(new char[buffer_size]);
  bool final_seen = connection.final_seen;
  try {
    for (;;) {
      while (!final_seen && control.ReadAvailable()) {
        final_seen = TakeReply(control.ReadReply(), result);
        if (final_seen && !result.completed) return result;  // aborted by the server
      }
      std::optional<size_t> n = data->ReadNow(buffer.get(), buffer_size);
      if (n && *n == 0) break;
      if (n) {
        std::optional<uint64_t> most = MostAllowed(limit, result);
        if (most && result.received + *n > *most)
          return GiveUp(control, result, "more than the announced " + std::to_string(*most) + " bytes");
        result.received += *n;
        pace.Arrived(*n, Clock::now());
        if (!sink(buffer.get(), *n)) return GiveUp(control, result, "the data could not be taken");
        continue;
      }
      const std::chrono::milliseconds left = Left(pace.Deadline());
      int ready = final_seen ? (data->WaitReadable(left) ? 0 : -1) : WaitReadable(*data, control.socket(), left);
      if (ready < 0) return GiveUp(control, result, TooSlow(options));
    }
  } catch (const CInternetException& e) {
    // A reset data connection: unless the control connection failed too, the
    // server's reply says how the transfer ended and the session goes on.
    data->Close();
    result.completed = false;
    result.cause = e.Cause();
    if (!final_seen && !control.broken()) AwaitFinalReply(control, result, control.ReplyDeadline());
    result.completed = false;
    return result;
  }
  data->Close();
  // The final reply, within the reply limit of the data's end.
  if (!final_seen) AwaitFinalReply(control, result, control.ReplyDeadline());
  return result;
}
