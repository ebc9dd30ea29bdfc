// The hosted command on Windows: CreateProcess with hostwnd's three standard
// handles passed explicitly, and a process handle looked at without waiting.
#include "tools/hostwnd/command.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace {

std::string ErrorText(DWORD code) {
  char text[512] = "";
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                 text, sizeof text, nullptr);
  std::string s(text, n);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s.empty() ? "error " + std::to_string(code) : s + " (error " + std::to_string(code) + ")";
}

// An inheritable copy of one of our standard handles (the originals need not
// be inheritable); null when we have none.
HANDLE InheritableCopy(DWORD which) {
  HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own == nullptr || own == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

}  // namespace

struct HostedCommand::Impl {
  Impl(HANDLE p, DWORD i) : process(p), id(i) {}
  ~Impl() { CloseHandle(process); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  HANDLE process;
  DWORD id;
};

HostedCommand::HostedCommand(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HostedCommand::~HostedCommand() = default;

unsigned long HostedCommand::ProcessId() const { return impl_->id; }

std::unique_ptr<HostedCommand> HostedCommand::Start(const std::vector<std::string>& command, std::string* error) {
  std::string line = CommandLineText(command);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // A GUI program gets no standard handles of its own; without these it would
  // write its texts nowhere.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = InheritableCopy(STD_INPUT_HANDLE);
  startup.hStdOutput = InheritableCopy(STD_OUTPUT_HANDLE);
  startup.hStdError = InheritableCopy(STD_ERROR_HANDLE);
  std::fflush(nullptr);
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  const DWORD started_error = GetLastError();
  for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
    if (h) CloseHandle(h);
  if (!started) {
    *error = "cannot start " + command[0] + ": " + ErrorText(started_error);
    return nullptr;
  }
  CloseHandle(info.hThread);
  return std::unique_ptr<HostedCommand>(new HostedCommand(std::make_unique<Impl>(info.hProcess, info.dwProcessId)));
}

std::optional<CommandEnd> HostedCommand::Poll() {
  const DWORD r = WaitForSingleObject(impl_->process, 0);
  if (r == WAIT_TIMEOUT) return std::nullopt;
  DWORD code = 0;
  // A process we can no longer look at counts as ended, so the host never spins.
  if (r != WAIT_OBJECT_0 || !GetExitCodeProcess(impl_->process, &code))
    return CommandEnd{CommandEnd::kExited, kHostwndExitOwnFailure};
  return CommandEnd{CommandEnd::kExited, static_cast<int>(code)};
}

void HostedCommand::Kill() { TerminateProcess(impl_->process, kHostwndExitTimeout); }

FILE* OpenReportFile(const std::string& path, std::string* error) {
  // "b": the report's lines end in "\n" as on POSIX systems; "N": not inherited.
  FILE* f = std::fopen(path.c_str(), "wbN");
  if (!f) *error = "cannot write " + path + ": " + std::strerror(errno);
  return f;
}
