// Memory that runs out anywhere between the command line and the end of a run
// must still leave the host with exactly one message. Every allocation that
// start-up and the run make is failed in turn, one per run, through the global
// operator new of this test binary.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/update_app.h"
#include "platform/host_window.h"
#include "platform/posted_message.h"
#include "platform/resources.h"
#include "tests/support/files.h"
#include "tests/support/loopback_server.h"
#include "ui/program_resources.h"
#include "update/update_done.h"

namespace {

// While `g_fail_at` is not 0, allocations are counted, and number `g_fail_at`
// throws (-1: none does).
std::atomic<long> g_count{0};
std::atomic<long> g_fail_at{0};

void* Allocate(std::size_t size) {
  if (g_fail_at.load() != 0 && ++g_count == g_fail_at.load()) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

class OutOfMemory : public testing::Test {
 protected:
  // The binary's one application object (update_app_test.cc).
  static UpdateApp& App() { return *static_cast<UpdateApp*>(AfxGetApp()); }

  void SetUp() override {
    folder_ = MakeTempDir("out-of-memory");
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    unsetenv("DISPLAY");  // boxes go to standard error and confirm themselves
    std::string error;
    host_ = HostWindow::Open(folder_ + "/hwnd", &error);
    ASSERT_TRUE(host_) << error;
    SetResourceProvider(&ProgramResources());
  }
  // The application object outlives the test: it leaves as it came.
  void TearDown() override {
    UpdateApp& app = App();
    app.m_lpCmdLine = "";
    app.m_bQuiet = app.m_bAnonymous = FALSE;
    app.m_hHostWnd = 0;
    for (CString* field : {&app.m_strServer, &app.m_strUser, &app.m_strPassword,
                           &app.m_strRemotePath, &app.m_strLocalDir, &app.m_strRefDate})
      field->Empty();
    host_.reset();
  }

  // Runs start-up's part of the program on `command_line` with allocation
  // `fail_at` failing (0: none); how many allocations it made.
  long StartUp(const std::string& command_line, long fail_at) {
    UpdateApp& app = App();
    app.m_lpCmdLine = command_line.c_str();
    testing::internal::CaptureStderr();  // the boxes' texts
    g_count = 0;
    g_fail_at = fail_at > 0 ? fail_at : -1;  // counting, failing none
    try {
      app.InitInstance();
    } catch (const std::bad_alloc&) {
      // Start-up reports it; what counts here is the message.
    }
    g_fail_at = 0;
    testing::internal::GetCapturedStderr();
    return g_count;
  }

  std::string folder_;
  std::unique_ptr<HostWindow> host_;
};

TEST_F(OutOfMemory, EveryFailedAllocationStillEndsInOneFailureMessage) {
  const std::string server = AddressWithNothingListening();
  ASSERT_FALSE(server.empty());
  char handle[8];
  std::snprintf(handle, sizeof handle, "%04X", host_->handle());
  const std::string command_line =
      server + " user secret / " + folder_ + "/ 01/01/1998 /w:" + handle + " /quiet";

  const PostedMessage failed{host_->handle(), WM_UPDATE_DONE, static_cast<uint32_t>(kUpdateFailed), 0};
  long allocations = 0;
  for (long k = 0; k == 0 || k <= allocations; ++k) {
    SCOPED_TRACE(k == 0 ? "nothing fails" : "allocation " + std::to_string(k) + " fails");
    const long made = StartUp(command_line, k);
    if (k == 0) allocations = made;
    std::optional<std::string> first = host_->Receive(std::chrono::milliseconds(0));
    if (!first) {
      ADD_FAILURE() << "no message";
      continue;
    }
    EXPECT_EQ(DecodeMessage(*first), failed);
    EXPECT_FALSE(host_->Receive(std::chrono::milliseconds(0))) << "a second message";
  }
  EXPECT_GT(allocations, 10) << "the run was not reached";
}

}  // namespace
