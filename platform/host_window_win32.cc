// Host windows on Windows: a hidden top-level window of a class of its own,
// whose posted messages the thread's message loop in Receive hands back;
// where no top-level window can be made (Wine without an X display), a
// message-only window, which PostMessage reaches by its handle just as well.
#include "platform/host_window.h"

#include <windows.h>

#include <array>

#include "platform/posted_message.h"

struct HostWindow::Impl {
  HWND hwnd;
};

HostWindow::HostWindow(std::unique_ptr<Impl> impl, uint32_t handle, std::string path)
    : impl_(std::move(impl)), handle_(handle), path_(std::move(path)) {}

namespace {

constexpr wchar_t kClassName[] = L"FendorinHostWindow";

// The class is registered once per process; a second registration is no failure.
bool RegisterHostClass() {
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = DefWindowProcW;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = kClassName;
  return RegisterClassExW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

std::string Failed(const char* what) { return std::string(what) + " failed, error " + std::to_string(GetLastError()); }

}  // namespace

std::unique_ptr<HostWindow> HostWindow::OpenInCurrentFolder(std::string* error) {
  if (!RegisterHostClass()) {
    *error = Failed("RegisterClassEx");
    return nullptr;
  }
  // A real top-level window, as the game's is: PostMessage from another
  // process finds it by its handle. Wine fails here with error 0 when it has
  // no X display; a message-only window needs none (measured: posts to its
  // four-digit handle arrive), so that a test can run the program without a
  // display beside it.
  SetLastError(0);
  HWND hwnd = CreateWindowExW(0, kClassName, L"hostwnd", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200,
                              100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd)
    hwnd = CreateWindowExW(0, kClassName, L"hostwnd", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  if (!hwnd) {
    *error = Failed("CreateWindowEx");
    return nullptr;
  }
  const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
  return std::unique_ptr<HostWindow>(new HostWindow(std::make_unique<Impl>(Impl{hwnd}), handle, ""));
}

HostWindow::~HostWindow() { DestroyWindow(impl_->hwnd); }

std::optional<std::string> HostWindow::Receive(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.hwnd == impl_->hwnd) {
        // Kept, never dispatched: a posted WM_CLOSE must not close the host.
        const std::array<uint8_t, kPostedMessageSize> bytes =
            EncodeMessage({static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.hwnd)), m.message,
                           static_cast<uint32_t>(m.wParam), static_cast<int32_t>(m.lParam)});
        return std::string(bytes.begin(), bytes.end());
      }
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // Wakes for input that arrives from now on (what is queued was taken above).
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()) + 1, QS_ALLINPUT);
  }
}
