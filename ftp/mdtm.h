// Modification times as servers state them in UTC: the MDTM reply
// ("213 20261211153347", optionally with fractional seconds "…47.123", which
// are dropped) and the "modify=" fact of MLST/MLSD
// ("Type=file;Size=10;Modify=20261211153347; _MARCHE.EXE").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Seconds since 1970 UTC of "YYYYMMDDHHMMSS[.fff]"; nothing when malformed.
std::optional<int64_t> ParseTimestamp14(std::string_view text);
// The time of one MDTM reply line ("213 …"); nothing for any other reply.
std::optional<int64_t> ParseMdtmReply(std::string_view line);
// The "modify" fact of one MLST entry line; nothing when it has none.
std::optional<int64_t> ParseMlstModify(std::string_view entry);
