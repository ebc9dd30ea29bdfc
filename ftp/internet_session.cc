/*
 * Builds FTP connections for the caller. Each one gets its own control connection with the
 * session's current time limits, is logged in, and is then owned by the session until Close or
 * destruction.
 */
#include "ftp/internet_session.h"

#include "ftp/control_connection.h"
#include "ftp/ftp_connection.h"

CInternetSession::CInternetSession(const char* agent, DWORD_PTR, DWORD, const char*, const char*, DWORD)
    : agent_(agent ? agent : "") {}

CInternetSession::~CInternetSession() { Close(); }

CFtpConnection* CInternetSession::GetFtpConnection(const char* server, const char* user, const char* password,
                                                   INTERNET_PORT port, BOOL) {
  std::string host = server ? server : "";
  auto control = std::make_unique<ControlConnection>(host, port ? port : INTERNET_DEFAULT_FTP_PORT, options_);
  if (user)
    control->Login(user, password ? password : "");
  else
    control->Login("anonymous", password ? password : "anonymous@");
  // Stored only after Login returns, so a login that throws leaves the session's list unchanged.
  connections_.push_back(std::make_unique<CFtpConnection>(std::move(control)));
  return connections_.back().get();
}

void CInternetSession::Close() {
  for (auto& connection : connections_) connection->Close();
}
