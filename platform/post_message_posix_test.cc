// Posting and receiving through real sockets in a window-station folder.
#include "platform/post_message.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host_window.h"
#include "platform/termination.h"

namespace {

TEST(IsPrivateFolder, OnlyOwnDirectoryClosedToOthers) {
  struct Case {
    uint32_t mode, owner;
    bool ok;
  } cases[] = {
      {S_IFDIR | 0700, 42, true},  {S_IFDIR | 0500, 42, true},  {S_IFDIR | 0750, 42, false},
      {S_IFDIR | 0701, 42, false}, {S_IFDIR | 0710, 42, false}, {S_IFDIR | 0700, 43, false},
      {S_IFLNK | 0700, 42, false}, {S_IFREG | 0600, 42, false}, {S_IFSOCK | 0700, 42, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPrivateFolder(c.mode, c.owner, 42), c.ok) << std::oct << c.mode << " owner " << std::dec << c.owner;
}

// A private scratch folder, removed at the end.
class PostMessageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/post-message-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    base_ = tmpl;
    folder_ = base_ + "/hwnd";
  }
  void TearDown() override { std::filesystem::remove_all(base_); }
  std::string base_, folder_;
};

TEST_F(PostMessageFolder, PostedMessageArrivesAtTheHostWindow) {
  std::string error;
  auto host = HostWindow::Open(folder_, &error);
  ASSERT_TRUE(host) << error;
  EXPECT_GE(host->handle(), 1u);
  EXPECT_LE(host->handle(), 0xFFFFu);
  EXPECT_EQ(PostMessageToFolder(folder_, host->handle(), 1125, 0xFFFFFFFF, 0), TRUE);
  auto bytes = host->Receive(std::chrono::seconds(5));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(DecodeMessage(*bytes), (PostedMessage{host->handle(), 1125, 0xFFFFFFFF, 0}));
  EXPECT_FALSE(host->Receive(std::chrono::milliseconds(0))) << "one post, one datagram";
}

TEST_F(PostMessageFolder, OpenCreatesThePrivateFolderWhateverTheUmask) {
  mode_t old = umask(0);
  std::string error;
  auto host = HostWindow::Open(folder_, &error);
  umask(old);
  ASSERT_TRUE(host) << error;
  struct stat st;
  ASSERT_EQ(lstat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(host->socket_path(), folder_ + "/" + HostWindowSocketName(host->handle()));
}

TEST_F(PostMessageFolder, OpenRefusesAFolderOpenToOthers) {
  ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  std::string error;
  EXPECT_FALSE(HostWindow::Open(folder_, &error));
  EXPECT_NE(error.find(folder_), std::string::npos) << error;
}

TEST_F(PostMessageFolder, OpenRefusesATakenHandleAndClosingFreesIt) {
  std::string error;
  auto first = HostWindow::Open(folder_, &error, 0x0A3C);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(HostWindow::Open(folder_, &error, 0x0A3C));
  std::string path = first->socket_path();
  first.reset();
  EXPECT_FALSE(std::filesystem::exists(path)) << "the socket file goes with the window";
  EXPECT_TRUE(HostWindow::Open(folder_, &error, 0x0A3C)) << error;
}

TEST_F(PostMessageFolder, NoTargetMeansNothingSent) {
  std::string error;
  auto host = HostWindow::Open(folder_, &error);
  ASSERT_TRUE(host) << error;
  EXPECT_EQ(PostMessageToFolder(folder_, 0, 1125, 1, 0), FALSE);
  HWND other = host->handle() == 0xFFFF ? 1 : host->handle() + 1;
  EXPECT_EQ(PostMessageToFolder(folder_, other, 1125, 1, 0), FALSE);
  EXPECT_FALSE(host->Receive(std::chrono::milliseconds(100)));
}

// Fills the queue of the window at `socket_path` with datagrams that are no
// messages, each from a socket of its own, until it takes no more; how many
// it took (0 when it could not be filled).
int FillQueue(const std::string& socket_path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  socket_path.copy(addr.sun_path, socket_path.size());
  for (int queued = 0; queued < 100000; ++queued) {
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ssize_t sent = sendto(fd, "filler", 6, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    int error = errno;
    close(fd);
    if (sent < 0) return error == EAGAIN || error == EWOULDBLOCK ? queued : 0;
  }
  return 0;
}

// A host busy for a moment: its queue is full when the message is posted and
// it reads the queue half a second later. The message waits for the room and
// arrives, after everything that was queued before it.
TEST_F(PostMessageFolder, AFullQueueIsWaitedOnUntilTheHostReads) {
  std::string error;
  auto host = HostWindow::Open(folder_, &error);
  ASSERT_TRUE(host) << error;
  const int queued = FillQueue(host->socket_path());
  ASSERT_GT(queued, 0) << "the queue never filled";

  std::vector<std::string> received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    while (auto d = host->Receive(std::chrono::seconds(5))) {
      received.push_back(*d);
      if (DecodeMessage(*d)) break;
    }
  });
  const BOOL posted = PostMessageToFolder(folder_, host->handle(), 1125, 1, 0);
  reader.join();
  EXPECT_EQ(posted, TRUE);
  ASSERT_EQ(received.size(), static_cast<size_t>(queued) + 1);
  EXPECT_EQ(DecodeMessage(received.back()), (PostedMessage{host->handle(), 1125, 1, 0}));
}

// A host that does not read its queue at all: posting gives up after the
// wait, and the queue takes messages again once it is read.
TEST_F(PostMessageFolder, AQueueThatStaysFullLosesTheMessageAfterTheWait) {
  std::string error;
  auto host = HostWindow::Open(folder_, &error);
  ASSERT_TRUE(host) << error;
  ASSERT_GT(FillQueue(host->socket_path()), 0) << "the queue never filled";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PostMessageToFolder(folder_, host->handle(), 1125, 1, 0), FALSE);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kFullQueueWait - std::chrono::milliseconds(50));
  ASSERT_TRUE(host->Receive(std::chrono::milliseconds(0)));
  EXPECT_EQ(PostMessageToFolder(folder_, host->handle(), 1125, 1, 0), TRUE);
}

// Asked to end while it waits for room, posting stops waiting at once.
TEST_F(PostMessageFolder, ATerminationRequestEndsTheWaitForRoom) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string error;
  auto host = HostWindow::Open(folder_, &error);
  ASSERT_TRUE(host) << error;
  ASSERT_GT(FillQueue(host->socket_path()), 0) << "the queue never filled";
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          kill(getpid(), SIGTERM);
        }).detach();
        const auto start = std::chrono::steady_clock::now();
        const BOOL posted = PostMessageToFolder(folder_, host->handle(), 1125, 1, 0);
        // Well short of the whole wait, however busy the machine.
        const bool cut_short = std::chrono::steady_clock::now() - start < kFullQueueWait - std::chrono::milliseconds(300);
        _exit(posted == FALSE && cut_short ? TerminationExitCode() : 1);
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
}

}  // namespace
