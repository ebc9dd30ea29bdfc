// Error codes of the internet layer and their English texts.
#pragma once

#include <chrono>
#include <string>

#include "platform/types.h"

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;  // the server's reply says why
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INCORRECT_USER_NAME = 12013;
constexpr DWORD ERROR_INTERNET_INCORRECT_PASSWORD = 12014;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_FTP_DROPPED = 12111;
constexpr DWORD ERROR_INTERNET_INVALID_SERVER_RESPONSE = 12152;

// The English text for `error`, or nullptr for a code this layer never
// raises. For 12003 it is the text of a refusal that came without a reply.
//
// The program's string table holds the same texts in Italian, English and
// German, each under its code as the string's number; the texts here are
// what GetErrorMessage falls back on without that table, and what the
// program's diagnostics for integrators (always English) say.
const char* InternetErrorText(DWORD error);

// A limit as diagnostics show it: "60 s", "1.5 s".
std::string Seconds(std::chrono::milliseconds limit);
// "timed out after 60 s": a wait that ran out.
std::string TimedOutAfter(std::chrono::milliseconds limit);
