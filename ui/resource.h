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
