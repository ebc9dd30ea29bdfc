// Reduces the server argument, a bare host name or an FTP URL, to the host
// that the connection takes.
#pragma once

#include "platform/cstring.h"

struct FtpHostResult {
  CString host;              // empty when the address is no usable FTP address
  bool show_address_error;   // the address is no URL even with "ftp://" in front
};

// Parses `address` as a URL; only when that fails, "ftp://" + `address`. The
// host is kept when the service is FTP and the host is not empty. A first
// parse that succeeds with another scheme is final: empty host, no error.
FtpHostResult ResolveFtpHost(const CString& address);

// ResolveFtpHost as the run uses it: the host, after a message box about an
// unusable address when there is one. The caller goes on to connect whatever
// comes back; the box only tells the user why that is about to fail.
CString FtpHostFromServer(const CString& server);
