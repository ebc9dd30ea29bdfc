#include "ftp/parse_url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UrlCase {
  std::string url;
  BOOL ok;
  DWORD service;
  std::string server;
  std::string object;
  INTERNET_PORT port;
};

TEST(AfxParseURL, SplitsAndCanonicalises) {
  const UrlCase cases[] = {
      {"ftp://ftp.example.org", TRUE, AFX_INET_SERVICE_FTP, "ftp.example.org", "/", 21},
      {"ftp://ftp.example.org/", TRUE, AFX_INET_SERVICE_FTP, "ftp.example.org", "/", 21},
      {"ftp://ftp.example.org/pub/game", TRUE, AFX_INET_SERVICE_FTP, "ftp.example.org", "/pub/game", 21},
      {"ftp://ftp.example.org:2121/pub", TRUE, AFX_INET_SERVICE_FTP, "ftp.example.org", "/pub", 2121},
      {"ftp://bob:secret@ftp.example.org/pub", TRUE, AFX_INET_SERVICE_FTP, "ftp.example.org", "/pub", 21},
      {"ftp://bob@ftp.example.org:0", TRUE, AFX_INET_SERVICE_FTP, "ftp.example.org", "/", 0},
      {"ftp://b@b:p@ss@host", TRUE, AFX_INET_SERVICE_FTP, "host", "/", 21},  // the last "@" ends the account
      {"FTP://Host.Example.ORG/Pub", TRUE, AFX_INET_SERVICE_FTP, "Host.Example.ORG", "/Pub", 21},
      {"  ftp://host/pub \t\r\n", TRUE, AFX_INET_SERVICE_FTP, "host", "/pub", 21},
      {"ftp://127.0.0.1:65535", TRUE, AFX_INET_SERVICE_FTP, "127.0.0.1", "/", 65535},
      {"ftp://[::1]:2121/x", TRUE, AFX_INET_SERVICE_FTP, "::1", "/x", 2121},
      {"ftp://[::ffff:127.0.0.1]", TRUE, AFX_INET_SERVICE_FTP, "::ffff:127.0.0.1", "/", 21},
      {"ftp://host?x", TRUE, AFX_INET_SERVICE_FTP, "host", "/?x", 21},
      // Dot segments resolved; unsafe characters escaped; escapes kept.
      {"ftp://host/a/./b/../c", TRUE, AFX_INET_SERVICE_FTP, "host", "/a/c", 21},
      {"ftp://host/../../x", TRUE, AFX_INET_SERVICE_FTP, "host", "/x", 21},
      {"ftp://host/a/..", TRUE, AFX_INET_SERVICE_FTP, "host", "/", 21},
      {"ftp://host/a/.", TRUE, AFX_INET_SERVICE_FTP, "host", "/a/", 21},
      {"ftp://host/my file\xE0<>", TRUE, AFX_INET_SERVICE_FTP, "host", "/my%20file%E0%3C%3E", 21},
      {"ftp://host/a%20b%zz", TRUE, AFX_INET_SERVICE_FTP, "host", "/a%20b%zz", 21},
      {"ftp://host/p?q=a b/../c#f g", TRUE, AFX_INET_SERVICE_FTP, "host", "/p?q=a b/../c#f g", 21},
      // Other schemes and their default ports.
      {"http://www.example.org/index.html", TRUE, AFX_INET_SERVICE_HTTP, "www.example.org", "/index.html", 80},
      {"https://www.example.org", TRUE, AFX_INET_SERVICE_HTTPS, "www.example.org", "/", 443},
      {"gopher://gopher.example.org", TRUE, AFX_INET_SERVICE_GOPHER, "gopher.example.org", "/", 70},
      {"file:///etc/hosts", TRUE, AFX_INET_SERVICE_FILE, "", "/etc/hosts", 0},
      {"news://news.example.org/comp.lang", TRUE, AFX_INET_SERVICE_NEWS, "news.example.org", "/comp.lang", 0},
      {"news:comp.lang", TRUE, AFX_INET_SERVICE_NEWS, "", "comp.lang", 0},
      {"mailto:bob@example.org", TRUE, AFX_INET_SERVICE_MAILTO, "", "bob@example.org", 0},
      {"telnet://host:23", TRUE, AFX_INET_SERVICE_UNK, "host", "/", 23},
      {"x-my.scheme+1://host", TRUE, AFX_INET_SERVICE_UNK, "host", "/", 0},
  };
  for (const UrlCase& c : cases) {
    DWORD service = 12345;
    CString server = "stale", object = "stale";
    INTERNET_PORT port = 9;
    EXPECT_EQ(AfxParseURL(c.url.c_str(), service, server, object, port), c.ok) << c.url;
    EXPECT_EQ(service, c.service) << c.url;
    EXPECT_EQ(server.str(), c.server) << c.url;
    EXPECT_EQ(object.str(), c.object) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
  }
}

TEST(AfxParseURL, RefusesWhatIsNoUrl) {
  const std::string long_host(kUrlPartBufferSize, 'h');
  const std::string longest_host(kUrlPartBufferSize - 1, 'h');
  const std::string long_path = "/" + std::string(kUrlPartBufferSize - 2, 'p');  // just fits
  const std::string cases[] = {
      "",
      "   ",
      "ftp.example.org",           // no scheme
      "ftp.example.org/pub",
      "localhost:2121",            // a port is no scheme
      "ftp:/host",                 // one slash
      "ftp:host",
      "://host",
      "1ftp://host",               // a scheme starts with a letter
      "ftp://",                    // no host
      "ftp:///pub",
      "ftp://bob:pw@",
      "ftp://:21",
      "ftp://host:",               // ":" without a port
      "ftp://ftp://host/pub",      // the scheme twice
      "ftp://host:65536",
      "ftp://host:99999999999",
      "ftp://host:21x",
      "ftp://host:-1",
      "ftp://ho st/pub",           // no host name has these
      "ftp://ho%20st",
      "ftp://h\xE0st",
      "ftp://host\\pub",
      "ftp://[::1",                // IPv6 literals
      "ftp://[]",
      "ftp://[1.2.3.4]",
      "ftp://[::1]x",
      "ftp://[::g]",
      "ftp://" + long_host,        // the host does not fit its buffer
      "ftp://" + long_host + "/pub",
      "ftp://host" + long_path + "p",  // nor the object
  };
  for (const std::string& url : cases) {
    DWORD service = AFX_INET_SERVICE_FTP;
    CString server = "stale", object = "stale";
    INTERNET_PORT port = 9;
    EXPECT_FALSE(AfxParseURL(url.c_str(), service, server, object, port)) << url.substr(0, 60);
    EXPECT_EQ(service, AFX_INET_SERVICE_UNK) << url.substr(0, 60);
    EXPECT_TRUE(server.IsEmpty()) << url.substr(0, 60);
    EXPECT_TRUE(object.IsEmpty()) << url.substr(0, 60);
    EXPECT_EQ(port, 0) << url.substr(0, 60);
  }
  DWORD service;
  CString server, object;
  INTERNET_PORT port;
  EXPECT_FALSE(AfxParseURL(nullptr, service, server, object, port));
  // The largest parts that still fit.
  ASSERT_TRUE(AfxParseURL(("ftp://" + longest_host + long_path).c_str(), service, server, object, port));
  EXPECT_EQ(server.GetLength(), kUrlPartBufferSize - 1);
  EXPECT_EQ(object.GetLength(), kUrlPartBufferSize - 1);
}

}  // namespace
