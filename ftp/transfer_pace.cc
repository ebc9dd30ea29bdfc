#include "ftp/transfer_pace.h"

TransferPace::TransferPace(uint64_t min_bytes, std::chrono::milliseconds window, Clock::time_point start)
    : min_bytes_(min_bytes), window_(window), start_(start) {}

void TransferPace::Arrived(uint64_t n, Clock::time_point now) {
  if (n == 0 || min_bytes_ == 0) return;
  total_ += n;
  recent_.push_back({now, total_});
  // An arrival whose bytes all lie before the last `min_bytes` no longer counts.
  while (total_ >= min_bytes_ && recent_.front().end <= total_ - min_bytes_) recent_.pop_front();
}

TransferPace::Clock::time_point TransferPace::Deadline() const {
  if (min_bytes_ == 0) return Clock::time_point::max();
  // Before `min_bytes` came at all, the first window runs from the start.
  if (total_ < min_bytes_) return start_ + window_;
  // The oldest of the last `min_bytes` bytes leaves the window then.
  return recent_.front().time + window_;
}
