// The flags and values callers of the internet classes pass, with the numbers
// the Windows internet library gives them. Error codes live with their texts
// in error_text.h.
#pragma once

#include "platform/types.h"

// CInternetSession: the system's configured access.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
// CFtpFileFind::FindFile: fetch the listing from the server, never a cache.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
// CFtpConnection::GetFile: attributes of the local file, and the transfer type.
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 1;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 2;
// CInternetSession::GetFtpConnection: what port 0 stands for.
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
