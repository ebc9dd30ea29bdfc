/*
 * Starts tests/ftpd.py through StartLoopbackServer with arguments built from FtpServerOptions, and
 * keeps the served root with the handle. It also places files with chosen contents and last-write
 * times in that root.
 */
#include "tests/support/ftp_server.h"

#include "tests/support/files.h"

FtpServerOptions NamedAccount(const std::string& root) {
  FtpServerOptions options;
  // An empty root becomes a fresh folder here, so the options carry its path.
  options.root = root.empty() ? MakeTempDir("served") : root;
  options.user = kTestUser;
  options.password = kTestPassword;
  return options;
}

FtpServerStart FtpServer::Start(const FtpServerOptions& options) {
  // The constructor is private, so make_unique cannot reach it and new is used inside the class.
  std::unique_ptr<FtpServer> server(new FtpServer());
  // The root is fixed before the start, so root() names the folder actually served.
  server->root_ = options.root.empty() ? MakeTempDir("ftproot") : options.root;
  ServerScript script;
  script.script = "ftpd.py";
  script.args = {"--root", server->root_};
  // The password is passed only with a user.
  if (!options.user.empty()) script.args.insert(script.args.end(), {"--user", options.user, "--password", options.password});
  if (options.anonymous) script.args.push_back("--anonymous");
  if (options.reply_delay_ms > 0)
    script.args.insert(script.args.end(), {"--reply-delay-ms", std::to_string(options.reply_delay_ms)});
  script.log_commands = options.log_commands;

  FtpServerStart result;
  server->server_ = StartLoopbackServer(script);
  // Skip and reason are copied in every case; the server is handed over only when its process
  // exists, and is otherwise destroyed on return.
  result.skip = server->server_.skip;
  result.reason = server->server_.reason;
  if (server->server_.process) result.server = std::move(server);
  return result;
}

FtpServer::~FtpServer() = default;  // the process's destructor kills and reaps it

void PutServedFile(const std::string& root, const std::string& name, const std::string& bytes,
                   long long mtime) {
  const std::string path = root + "/" + name;
  WriteFile(path, bytes);
  // Set after writing, because writing the file changes its last-write time.
  SetLastWriteTime(path, mtime);
}
