// The server argument: the URL splitter and the host the update run connects
// to. A host that comes out is a bare name or address (never a path, an
// account or a port), parses again to itself, and only an FTP address yields
// one. A failed split leaves no half-filled result behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ftp/parse_url.h"
#include "update/ftp_host.h"

namespace {

bool IsIpv6Char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// A host as the connection takes it: no path, account, query, fragment or
// blank; a ":" only inside an IPv6 literal, never as a port separator.
void CheckHost(std::string_view host) {
  if (host.size() >= static_cast<size_t>(kUrlPartBufferSize)) std::abort();
  if (host.find_first_of("/\\@?#[] ") != std::string_view::npos) std::abort();
  for (char c : host)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) std::abort();
  if (host.find(':') != std::string_view::npos)
    for (char c : host)
      if (!IsIpv6Char(c)) std::abort();
}

// The host put back into an FTP URL splits out again unchanged.
void CheckHostRoundTrip(std::string_view host) {
  std::string url = "ftp://";
  url += host.find(':') != std::string_view::npos ? "[" + std::string(host) + "]" : std::string(host);
  url += "/";
  DWORD service = 0;
  CString server, object;
  INTERNET_PORT port = 1;
  if (!AfxParseURL(url.c_str(), service, server, object, port)) std::abort();
  if (service != AFX_INET_SERVICE_FTP || server.str() != host || object.str() != "/" || port != 21)
    std::abort();
}

void CheckSplit(const std::string& text) {
  DWORD service = 0;
  CString server("stale"), object("stale");
  INTERNET_PORT port = 7;
  if (!AfxParseURL(text.c_str(), service, server, object, port)) {
    if (service != AFX_INET_SERVICE_UNK || !server.IsEmpty() || !object.IsEmpty() || port != 0) std::abort();
    return;
  }
  CheckHost(server.str());
  if (server.IsEmpty() && service != AFX_INET_SERVICE_FILE && service != AFX_INET_SERVICE_MAILTO &&
      service != AFX_INET_SERVICE_NEWS)
    std::abort();
  if (object.GetLength() >= kUrlPartBufferSize) std::abort();
  if (!server.IsEmpty()) {
    if (object.IsEmpty()) std::abort();  // a URL with a host has at least the root as its path
    // The path is canonical: it starts at the root, holds no blank, control
    // or byte above 0x7F, and no "." or ".." segment is left in it.
    const std::string& o = object.str();
    if (o[0] != '/') std::abort();
    const std::string path = o.substr(0, o.find_first_of("?#"));
    for (char c : path)
      if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) std::abort();
    const std::string padded = path + "/";
    if (padded.find("/./") != std::string::npos || padded.find("/../") != std::string::npos) std::abort();
    if (service == AFX_INET_SERVICE_FTP) CheckHostRoundTrip(server.str());
  }
}

void CheckResolve(const std::string& text) {
  FtpHostResult r = ResolveFtpHost(CString(text));
  if (r.host.IsEmpty()) return;
  if (r.show_address_error) std::abort();  // a usable host never comes with the warning
  CheckHost(r.host.str());
  CheckHostRoundTrip(r.host.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The command line cannot carry a NUL: the text ends at the first one.
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  CheckSplit(text);
  CheckResolve(text);
  return 0;
}
