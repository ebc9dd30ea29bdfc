/*
 * Turns option structs into arguments for the Python test servers and starts them through
 * StartLoopbackServer. StepOfFirstCommand runs the real update program once against a clean,
 * logging fault server to learn at which step a command arrives, so that a later run can aim a
 * fault there.
 */
#include "tests/support/fault_server.h"

#include <vector>

#include "tests/support/update_run.h"

TestServer StartFaultServer(const FaultServerOptions& o) {
  ServerScript script;
  script.script = "fault_ftpd.py";
  script.args = {"--size", std::to_string(o.size)};
  // --fault and --step are passed only together, and only when a fault is named.
  if (!o.fault.empty()) script.args.insert(script.args.end(), {"--fault", o.fault, "--step", std::to_string(o.step)});
  if (o.delay > 0) script.args.insert(script.args.end(), {"--delay", std::to_string(o.delay)});
  // cut_end goes with every cut, even when it is empty.
  if (o.cut >= 0) script.args.insert(script.args.end(), {"--cut", std::to_string(o.cut), "--cut-end", o.cut_end});
  script.log_commands = o.log_commands;
  return StartLoopbackServer(script);
}

TestServer StartFakeServer(const std::string& scenario, const std::vector<std::string>& args) {
  ServerScript script;
  script.script = "fake_ftpd.py";
  script.args = {"--scenario", scenario};
  script.args.insert(script.args.end(), args.begin(), args.end());
  script.log_commands = true;
  return StartLoopbackServer(script);
}

int StepOfFirstCommand(const std::string& verb) {
  FaultServerOptions clean;
  clean.log_commands = true;
  TestServer server = StartFaultServer(clean);
  // kNoFaultServer keeps a server that never started apart from -1, a command that was never sent.
  if (!server.process) return kNoFaultServer;
  UpdateRun run = DefaultRun(server.host);
  run.remote_path = "pub";
  RunUpdateProgram(run);
  const std::vector<std::string> commands = LoggedCommands(server);
  for (size_t i = 0; i < commands.size(); ++i)
    if (commands[i].rfind(verb, 0) == 0) return static_cast<int>(i) + 1;  // step 0 is the greeting
  return -1;
}
