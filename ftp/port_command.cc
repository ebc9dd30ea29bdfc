/*
 * Formats the active-mode command for an IPv4 or IPv6 address given as text.
 */
#include "ftp/port_command.h"

std::string PortCommand(std::string_view address, uint16_t port) {
  if (address.find(':') != std::string_view::npos)
    return "EPRT |2|" + std::string(address) + "|" + std::to_string(port) + "|";
  std::string hosts(address);
  for (char& c : hosts)
    if (c == '.') c = ',';
  // Port 8080 gives ",31,144", because 8080 >> 8 is 31 and 8080 & 0xff is 144.
  return "PORT " + hosts + "," + std::to_string(port >> 8) + "," + std::to_string(port & 0xff);
}
