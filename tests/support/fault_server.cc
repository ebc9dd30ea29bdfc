#include "tests/support/fault_server.h"

TestServer StartFaultServer(const FaultServerOptions& o) {
  ServerScript script;
  script.script = "fault_ftpd.py";
  script.args = {"--size", std::to_string(o.size)};
  if (!o.fault.empty()) script.args.insert(script.args.end(), {"--fault", o.fault, "--step", std::to_string(o.step)});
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
