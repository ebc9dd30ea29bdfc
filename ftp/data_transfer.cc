#include "ftp/data_transfer.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "ftp/announced_size.h"
#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "ftp/port_command.h"

namespace {

// Takes one reply into `result`: the announced size of a 1xx reply, or the
// verdict of a final one. True when it was final.
bool TakeReply(const FtpReply& reply, TransferResult& result) {
  if (reply.IsPreliminary()) {
    if (auto size = SizeFromOpeningReply(reply.Text())) result.announced = size;
    return false;
  }
  result.completed = reply.code == 226 || reply.code == 250;
  return true;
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
// before the client looks, and the confirmation must not hide the data. Only
// the server's replies count as progress: strangers knocking on the data port
// cannot stretch the wait beyond the idle time-out.
DataConnection AwaitDataConnection(ControlConnection& control, Socket& listener, TransferResult& result) {
  using Clock = std::chrono::steady_clock;
  const SocketAddress server = control.PeerAddress();
  auto deadline = Clock::now() + control.options().idle_timeout;
  for (;;) {
    if (std::optional<Socket> data = AcceptPending(listener, server)) return {std::move(data), false};
    if (!control.HasBufferedReply()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      int ready = WaitReadable(listener, control.socket(), std::max(left, std::chrono::milliseconds(0)));
      if (ready < 0) {
        control.MarkBroken();
        throw CInternetException(ERROR_INTERNET_TIMEOUT);
      }
      if (ready == 0) continue;
    }
    FtpReply reply = control.ReadReply();
    deadline = Clock::now() + control.options().idle_timeout;
    if (!TakeReply(reply, result)) continue;
    if (reply.IsPositive()) {
      // Its handshake ended before the server could send the confirmation,
      // so a connection it made is in the listener's queue by now.
      if (std::optional<Socket> data = AcceptPending(listener, server)) return {std::move(data), true};
    }
    // A final reply and no data connection: refused, or nothing was sent.
    result.refused = !reply.IsPositive();
    result.completed = false;
    return {};
  }
}

}  // namespace

TransferResult RunActiveTransfer(ControlConnection& control, std::string_view command, const DataSink& sink,
                                 size_t buffer_size) {
  TransferResult result;
  Socket listener = Socket::Listen(control.LocalAddress());
  SocketAddress local = listener.LocalAddress();
  FtpReply port = control.Command(PortCommand(local.Host(), local.Port()));
  if (!port.IsPositive()) {
    result.refused = true;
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
  std::unique_ptr<char[]> buffer(new char[buffer_size]);
  bool final_seen = connection.final_seen;
  try {
    for (;;) {
      std::optional<size_t> n = data->ReadNow(buffer.get(), buffer_size);
      if (n && *n == 0) break;
      if (n) {
        result.received += *n;
        if (!sink(buffer.get(), *n)) {
          // The server goes on sending; its next replies cannot be told apart.
          control.MarkBroken();
          result.completed = false;
          return result;
        }
        continue;
      }
      const std::chrono::milliseconds idle = control.options().idle_timeout;
      int ready;
      if (!final_seen && control.HasBufferedReply())
        ready = 1;
      else if (final_seen)
        ready = data->WaitReadable(idle) ? 0 : -1;
      else
        ready = WaitReadable(*data, control.socket(), idle);
      if (ready < 0) {
        control.MarkBroken();
        result.completed = false;
        return result;
      }
      if (ready == 1) {
        final_seen = TakeReply(control.ReadReply(), result);
        if (final_seen && !result.completed) return result;  // aborted by the server
      }
    }
  } catch (const CInternetException&) {
    // A reset data connection: unless the control connection failed too, the
    // server's reply says how the transfer ended and the session goes on.
    data->Close();
    result.completed = false;
    while (!final_seen && !control.broken()) final_seen = TakeReply(control.ReadReply(), result);
    result.completed = false;
    return result;
  }
  data->Close();
  while (!final_seen) final_seen = TakeReply(control.ReadReply(), result);
  return result;
}
