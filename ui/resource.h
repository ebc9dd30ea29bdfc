// Resource numbers of the program's dialog templates, controls, icon and strings.
#pragma once

constexpr unsigned IDD_INFO = 102;
constexpr unsigned IDD_PROGRESS = 113;
constexpr unsigned IDI_APP = 128;
constexpr int IDC_MESSAGE = 1009;

constexpr unsigned IDS_ERR_SESSION = 106;
constexpr unsigned IDS_AGENT = 108;
constexpr unsigned IDS_ERR_FTP = 109;
constexpr unsigned IDS_ERR_ADDRESS = 110;
constexpr unsigned IDS_STATUS_INIT = 112;
constexpr unsigned IDS_STATUS_CONNECT = 113;
constexpr unsigned IDS_STATUS_CHECK = 114;
constexpr unsigned IDS_STATUS_DOWNLOAD = 115;
constexpr unsigned IDS_STATUS_CLOSE = 116;
constexpr unsigned IDS_WAIT_TITLE = 117;

// The texts of the FTP layer's errors (CInternetException::GetErrorMessage):
// each string's number is the error code itself, as the system numbers the
// messages of its internet library. 12003's text stands in only for a
// refusal that came without the server's own reply.
constexpr unsigned IDS_INTERNET_TIMEOUT = 12002;
constexpr unsigned IDS_INTERNET_EXTENDED_ERROR = 12003;
constexpr unsigned IDS_INTERNET_INTERNAL_ERROR = 12004;
constexpr unsigned IDS_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr unsigned IDS_INTERNET_INCORRECT_USER_NAME = 12013;
constexpr unsigned IDS_INTERNET_INCORRECT_PASSWORD = 12014;
constexpr unsigned IDS_INTERNET_CANNOT_CONNECT = 12029;
constexpr unsigned IDS_INTERNET_CONNECTION_ABORTED = 12030;
constexpr unsigned IDS_INTERNET_CONNECTION_RESET = 12031;
constexpr unsigned IDS_FTP_DROPPED = 12111;
constexpr unsigned IDS_INTERNET_INVALID_SERVER_RESPONSE = 12152;
