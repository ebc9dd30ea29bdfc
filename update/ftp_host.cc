#include "update/ftp_host.h"

#include "ftp/parse_url.h"
#include "platform/message_box.h"
#include "ui/resource.h"

FtpHostResult ResolveFtpHost(const CString& address) {
  DWORD service = AFX_INET_SERVICE_UNK;
  CString server, object;  // the object and the port are not used: the connection takes port 21
  INTERNET_PORT port = 0;
  bool show_address_error = false;
  if (!AfxParseURL(address, service, server, object, port) &&
      !AfxParseURL(CString("ftp://") + address, service, server, object, port))
    show_address_error = true;
  if (service == AFX_INET_SERVICE_FTP && !server.IsEmpty()) return {server, show_address_error};
  return {CString(), show_address_error};
}

CString FtpHostFromServer(const CString& server) {
  FtpHostResult result = ResolveFtpHost(server);
  if (result.show_address_error) AfxMessageBox(IDS_ERR_ADDRESS, MB_OK);
  return result.host;
}
