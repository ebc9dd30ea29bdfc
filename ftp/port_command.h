// The commands that tell the server where to open an active data connection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "PORT h1,h2,h3,h4,p1,p2" for a dotted IPv4 address, "EPRT |2|addr|port|" for
// an IPv6 address in text form (a text holding ':'). No line end.
std::string PortCommand(std::string_view address, uint16_t port);
