// The slowest pace a transfer may keep: it fails once fewer than `min_bytes`
// arrived in the last `window`, whenever that is (curl's --speed-limit and
// --speed-time). A server that trickles its data cannot hold a run for longer
// than the transfer takes at that pace.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

class TransferPace {
 public:
  using Clock = std::chrono::steady_clock;

  // The transfer starts at `start`; the first window counts from there.
  // `min_bytes` 0 sets no pace.
  TransferPace(uint64_t min_bytes, std::chrono::milliseconds window, Clock::time_point start);

  // `n` bytes arrived at `now` (never earlier than the last arrival).
  void Arrived(uint64_t n, Clock::time_point now);
  // The moment at which, unless more bytes arrive first, the last window
  // holds fewer than `min_bytes`: reaching it fails the transfer.
  Clock::time_point Deadline() const;

 private:
  struct Arrival {
    Clock::time_point time;
    uint64_t end;  // bytes in all once it arrived
  };

  uint64_t min_bytes_;
  std::chrono::milliseconds window_;
  Clock::time_point start_;
  uint64_t total_ = 0;
  // Only the arrivals that hold the last `min_bytes` bytes, oldest first: at
  // most `min_bytes` of them, however long the transfer.
  std::deque<Arrival> recent_;
};
