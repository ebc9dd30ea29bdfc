// Posting and receiving through real sockets in a window-station folder.
#include "platform/post_message.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/host_window.h"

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

TEST_F(PostMessageFolder, FullQueueFailsAtOnceAndRecoversWhenRead) {
  std::string error;
  auto host = HostWindow::Open(folder_, &error);
  ASSERT_TRUE(host) << error;
  int posted = 0;
  while (posted < 1000000 && PostMessageToFolder(folder_, host->handle(), 1, 2, 3)) ++posted;
  ASSERT_LT(posted, 1000000) << "the queue never filled";
  EXPECT_GT(posted, 0);
  ASSERT_TRUE(host->Receive(std::chrono::milliseconds(0)));
  EXPECT_EQ(PostMessageToFolder(folder_, host->handle(), 1, 2, 3), TRUE);
}

}  // namespace
