// Sizes a server announces for a transfer.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The byte count of a 150 reply such as "150 Opening BINARY mode data
// connection for f (1234 bytes)." : the number in the last "(N bytes)".
std::optional<uint64_t> SizeFromOpeningReply(std::string_view text);
// The value of a SIZE reply "213 1234".
std::optional<uint64_t> SizeFromSizeReply(std::string_view line);
