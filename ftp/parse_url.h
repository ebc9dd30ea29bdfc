// AfxParseURL: splits a URL into its service, host, object and port, after
// canonicalising it the way a browser would.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

// Service types for the URL's scheme.
constexpr DWORD AFX_INET_SERVICE_FTP = 1;
constexpr DWORD AFX_INET_SERVICE_GOPHER = 2;
constexpr DWORD AFX_INET_SERVICE_HTTP = 3;
constexpr DWORD AFX_INET_SERVICE_UNK = 0x1000;     // 4096: any other scheme
constexpr DWORD AFX_INET_SERVICE_FILE = 0x1001;    // 4097
constexpr DWORD AFX_INET_SERVICE_MAILTO = 0x1002;  // 4098
constexpr DWORD AFX_INET_SERVICE_NEWS = 0x1006;    // 4102
constexpr DWORD AFX_INET_SERVICE_HTTPS = 0x100B;   // 4107

// Room for the host and for the object, terminating NUL included: a part of
// this length or more does not fit, and the parse fails.
constexpr int kUrlPartBufferSize = 2058;

// Parses `url` of the form scheme://[user[:password]@]host[:port][/path][?query][#fragment].
//
// Canonical form first: white space and control characters at either end are
// dropped; in the path, characters that may not stand in a URL (controls,
// blank, bytes >= 0x80, and " < > \ ^ ` { | }) are escaped as %XX, existing %XX
// are kept as they are, and "." and ".." segments are resolved; the query and
// fragment are left alone. The scheme is case-insensitive.
//
// Results: the service of the scheme; the host alone (an IPv6 literal without
// its brackets: "[::1]" gives "::1"); the object, that is the canonical path
// with query and fragment ("/" when there is no path); the port, or the
// scheme's default (ftp 21, http 80, https 443, gopher 70; 0 for others).
//
// Fails (FALSE, service AFX_INET_SERVICE_UNK, server and object empty, port 0)
// when the text has no "scheme://" (apart from "mailto:" and "news:", which
// need none and have no host), when the host is empty (except for file:),
// holds characters no host name has, or does not fit its buffer, when a ":"
// after the host has no port number after it or the number is above 65535,
// and when the object does not fit its buffer. Refusing a bare ":" keeps an
// address that carries its scheme twice ("ftp://ftp://host") from passing as
// the host "ftp".
BOOL AfxParseURL(const char* url, DWORD& service_type, CString& server, CString& object,
                 INTERNET_PORT& port);
