#include "ftp/parse_url.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

struct Scheme {
  std::string_view name;
  DWORD service;
  INTERNET_PORT default_port;
  bool hierarchical;  // uses "//" and a host
};

constexpr Scheme kSchemes[] = {
    {"ftp", AFX_INET_SERVICE_FTP, 21, true},
    {"gopher", AFX_INET_SERVICE_GOPHER, 70, true},
    {"http", AFX_INET_SERVICE_HTTP, 80, true},
    {"https", AFX_INET_SERVICE_HTTPS, 443, true},
    {"file", AFX_INET_SERVICE_FILE, 0, true},
    {"mailto", AFX_INET_SERVICE_MAILTO, 0, false},
    {"news", AFX_INET_SERVICE_NEWS, 0, false},
};

struct ParsedUrl {
  DWORD service = AFX_INET_SERVICE_UNK;
  std::string server;
  std::string object;
  INTERNET_PORT port = 0;
};

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Blank and controls, as trimmed off the ends.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }

bool IsUnsafe(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u >= 0x7F) return true;
  switch (c) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

// Letters, digits and the marks a registered name may hold; no escapes: the
// host goes to the resolver as it stands.
bool IsHostChar(char c) {
  if (IsAlpha(c) || IsDigit(c)) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'':
    case '(': case ')': case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

std::string Escape(std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (IsUnsafe(c)) {
      const auto u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// The path with its "." and ".." segments resolved; ".." at the root stays at
// the root.
std::string RemoveDotSegments(std::string_view path) {
  std::string out;
  while (!path.empty()) {
    if (path.starts_with("./")) {
      path.remove_prefix(2);
    } else if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("/./")) {
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../") || path == "/..") {
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      const size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      const size_t next = path.find('/', 1);
      const size_t n = next == std::string_view::npos ? path.size() : next;
      out += path.substr(0, n);
      path.remove_prefix(n);
    }
  }
  return out;
}

std::optional<INTERNET_PORT> ParsePort(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<INTERNET_PORT>(value);
}

// host[:port] of the authority; the user information is gone already.
bool SplitHostPort(std::string_view hostport, const Scheme& scheme, ParsedUrl& url) {
  std::string_view host = hostport;
  std::string_view rest;
  if (hostport.starts_with('[')) {
    const size_t close = hostport.find(']');
    if (close == std::string_view::npos) return false;
    host = hostport.substr(1, close - 1);
    rest = hostport.substr(close + 1);
    if (host.find(':') == std::string_view::npos) return false;
    for (char c : host)
      if (!IsHex(c) && c != ':' && c != '.') return false;
    if (!rest.empty() && !rest.starts_with(':')) return false;
  } else {
    const size_t colon = hostport.find(':');
    host = hostport.substr(0, colon);
    if (colon != std::string_view::npos) rest = hostport.substr(colon);
    for (char c : host)
      if (!IsHostChar(c)) return false;
  }
  if (host.empty() && scheme.service != AFX_INET_SERVICE_FILE) return false;
  if (host.size() >= static_cast<size_t>(kUrlPartBufferSize)) return false;

  url.port = scheme.default_port;
  if (!rest.empty()) {
    const std::optional<INTERNET_PORT> port = ParsePort(rest.substr(1));
    if (!port) return false;
    url.port = *port;
  }
  url.server = host;
  return true;
}

std::optional<ParsedUrl> Parse(std::string_view text) {
  text = Trim(text);
  size_t i = 0;
  while (i < text.size() && (IsAlpha(text[i]) || (i > 0 && (IsDigit(text[i]) || text[i] == '+' ||
                                                             text[i] == '-' || text[i] == '.'))))
    ++i;
  if (i == 0 || i >= text.size() || text[i] != ':') return std::nullopt;
  std::string scheme_name;
  for (char c : text.substr(0, i)) scheme_name += Lower(c);
  std::string_view rest = text.substr(i + 1);

  Scheme scheme{"", AFX_INET_SERVICE_UNK, 0, true};
  for (const Scheme& known : kSchemes)
    if (known.name == scheme_name) scheme = known;

  ParsedUrl url;
  url.service = scheme.service;
  if (!scheme.hierarchical && !rest.starts_with("//")) {
    url.object = Escape(rest);  // "mailto:someone@host": all of it is the object
  } else {
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);  // user and password are not kept
    if (!SplitHostPort(authority, scheme, url)) return std::nullopt;

    const size_t extra = rest.find_first_of("?#");
    const std::string_view path = rest.substr(0, extra);
    url.object = RemoveDotSegments(Escape(path));
    if (url.object.empty()) url.object = "/";
    if (extra != std::string_view::npos) url.object += rest.substr(extra);
  }
  if (url.object.size() >= static_cast<size_t>(kUrlPartBufferSize)) return std::nullopt;
  return url;
}

}  // namespace

BOOL AfxParseURL(const char* url, DWORD& service_type, CString& server, CString& object,
                 INTERNET_PORT& port) {
  service_type = AFX_INET_SERVICE_UNK;
  std::optional<ParsedUrl> parsed = Parse(url ? std::string_view(url) : std::string_view());
  if (!parsed) {
    server.Empty();
    object.Empty();
    port = 0;
    return FALSE;
  }
  service_type = parsed->service;
  server = CString(std::move(parsed->server));
  object = CString(std::move(parsed->object));
  port = parsed->port;
  return TRUE;
}
