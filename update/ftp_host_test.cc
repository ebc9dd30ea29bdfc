#include "update/ftp_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ResolveFtpHost, KeepsOnlyTheHostOfAnFtpAddress) {
  const std::string long_host(2058, 'h');
  const struct {
    std::string address;
    std::string host;
    bool error;
  } cases[] = {
      {"ftp.example.org", "ftp.example.org", false},            // bare host: the retry succeeds
      {"127.0.0.1", "127.0.0.1", false},
      {"localhost:2121", "localhost", false},                   // the port is not used
      {"ftp.example.org/pub/game", "ftp.example.org", false},   // bare host with a path
      {"ftp://ftp.example.org/pub/game", "ftp.example.org", false},
      {"ftp://ftp.example.org:2121", "ftp.example.org", false},
      {"ftp://bob:secret@ftp.example.org/pub", "ftp.example.org", false},
      {"bob:secret@ftp.example.org", "ftp.example.org", false},
      {"FTP://Server", "Server", false},
      {"ftp://[::1]:2121/", "::1", false},
      {"http://www.example.org/", "", false},                   // another scheme: final, silent
      {"https://www.example.org", "", false},
      {"file:///etc/hosts", "", false},
      {"mailto:bob@example.org", "", false},
      {"", "", true},                                           // "ftp://" alone has no host
      {"ftp://", "", true},
      {"my host", "", true},
      {"ftp://ftp://host", "", true},
      {long_host, "", true},                                    // too long for the host buffer
      {"ftp://" + long_host, "", true},
      {"ftp://" + long_host + "/pub", "", true},
  };
  for (const auto& c : cases) {
    FtpHostResult result = ResolveFtpHost(CString(c.address));
    EXPECT_EQ(result.host.str(), c.host) << c.address.substr(0, 40);
    EXPECT_EQ(result.show_address_error, c.error) << c.address.substr(0, 40);
  }
}

}  // namespace
