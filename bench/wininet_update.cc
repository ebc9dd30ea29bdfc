// wininet_update: the same update as Fendorin's, done by Windows' own internet
// library (WinINet), as the peer that Fendorin.exe is measured against under
// the same Wine and the same server.
//
//   wininet_update.exe [--no-download] SERVER USER PASSWORD REMOTEPATH LOCALFILE
//
// Opens a session, connects to SERVER on port 21 in active mode (no passive
// flag), lists REMOTEPATH, looks for "_MARCHE.EXE" in the login directory and,
// unless --no-download, fetches it in binary mode into LOCALFILE (replacing
// it). Every listing is fetched fresh from the server (INTERNET_FLAG_RELOAD).
// Prints one line: the wall time from session to close in ms, the bytes
// downloaded and bytes per second. Exit code 0 on success; 1 with the failing
// call, its error code and the server's last reply on standard error; 2 for
// usage.
//
// Windows only: on other systems it only says so (exit 2), so that the bench
// folder builds everywhere.
#ifdef _WIN32
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstring>

namespace {

// One open WinINet handle, closed on every way out.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET h) : h_(h) {}
  ~InternetHandle() {
    if (h_) InternetCloseHandle(h_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

int Fail(const char* call) {
  const DWORD err = GetLastError();
  char reply[1024] = "";
  DWORD reply_err = 0;
  DWORD len = sizeof reply;
  if (!InternetGetLastResponseInfoA(&reply_err, reply, &len)) reply[0] = '\0';
  std::fprintf(stderr, "wininet_update: %s failed, error %lu%s%s\n", call, err,
               reply[0] ? "; server: " : "", reply);
  return 1;
}

// Lists PATH and closes the search again: WinINet allows one open search per
// FTP connection. Fills *found with the first entry.
bool FindFirst(HINTERNET ftp, const char* path, WIN32_FIND_DATAA* found) {
  InternetHandle find(FtpFindFirstFileA(ftp, path, found, INTERNET_FLAG_RELOAD, 0));
  return static_cast<bool>(find);
}

double NowMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return 1000.0 * static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  int a = 1;
  bool download = true;
  if (a < argc && std::strcmp(argv[a], "--no-download") == 0) {
    download = false;
    ++a;
  }
  if (argc - a != 5) {
    std::fputs("usage: wininet_update.exe [--no-download] SERVER USER PASSWORD REMOTEPATH LOCALFILE\n",
               stderr);
    return 2;
  }
  const char* server = argv[a];
  const char* user = argv[a + 1];
  const char* password = argv[a + 2];
  const char* remote_path = argv[a + 3];
  const char* local_file = argv[a + 4];

  const double start = NowMs();
  unsigned long long bytes = 0;
  {
    InternetHandle session(
        InternetOpenA("wininet_update", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    if (!session) return Fail("InternetOpen");
    InternetHandle ftp(InternetConnectA(session.get(), server, INTERNET_DEFAULT_FTP_PORT, user,
                                        password, INTERNET_SERVICE_FTP, 0, 0));
    if (!ftp) return Fail("InternetConnect");
    WIN32_FIND_DATAA found;
    if (!FindFirst(ftp.get(), remote_path, &found)) return Fail("FtpFindFirstFile(REMOTEPATH)");
    if (!FindFirst(ftp.get(), "_MARCHE.EXE", &found)) return Fail("FtpFindFirstFile(_MARCHE.EXE)");
    if (download) {
      if (!FtpGetFileA(ftp.get(), "_MARCHE.EXE", local_file, FALSE, FILE_ATTRIBUTE_NORMAL,
                       FTP_TRANSFER_TYPE_BINARY | INTERNET_FLAG_RELOAD, 0)) {
        return Fail("FtpGetFile");
      }
      bytes = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    }
  }
  const double ms = NowMs() - start;
  std::printf("wininet_update: %.1f ms, %llu bytes, %.0f bytes/s\n", ms, bytes,
              ms > 0 ? static_cast<double>(bytes) * 1000.0 / ms : 0.0);
  return 0;
}

#else  // !_WIN32
#include <cstdio>

int main() {
  std::fputs("wininet_update: a Windows program (WinINet); build it with scripts/build-windows.sh\n",
             stderr);
  return 2;
}
#endif
