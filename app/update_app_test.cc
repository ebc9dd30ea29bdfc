/*
 * Drives the test binary's own UpdateApp object directly. ParseArguments must copy each
 * command-line part into its field, and GetFtpHost must show the address message on standard error
 * only for some unusable addresses.
 */
#include "app/update_app.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/resources.h"
#include "ui/program_resources.h"
#include "ui/resource.h"

// The program's application object lives in main.cc; tests make their own.
UpdateApp testApp;

TEST(UpdateApp, ParseArgumentsFillsFieldsAndKeepsInitialValuesOnEmptyText) {
  UpdateApp& app = testApp;
  // Empty text returns before any field is assigned, so the fields keep the values they started
  // with.
  app.ParseArguments("");
  EXPECT_FALSE(app.m_bQuiet);
  EXPECT_EQ(app.m_hHostWnd, 0u);
  EXPECT_TRUE(app.m_strServer.IsEmpty());

  app.ParseArguments("ftp.example.org bob secret /pub /home/bob/ 23/12/1998 /w:0A3C /quiet /anonymous");
  EXPECT_EQ(app.m_strServer, "ftp.example.org");
  EXPECT_EQ(app.m_strUser, "bob");
  EXPECT_EQ(app.m_strPassword, "secret");
  EXPECT_EQ(app.m_strRemotePath, "/pub");
  EXPECT_EQ(app.m_strLocalDir, "/home/bob/");
  EXPECT_EQ(app.m_strRefDate, "23/12/1998");
  EXPECT_EQ(app.m_hHostWnd, 0x0A3Cu);
  EXPECT_TRUE(app.m_bQuiet);
  EXPECT_TRUE(app.m_bAnonymous);
}

// Without a display the box goes to standard error and returns at once.
TEST(GetFtpHost, ShowsTheAddressMessageOnlyForAnUnusableAddress) {
  // The address message comes from the program's string table, so its provider is installed first.
  SetResourceProvider(&ProgramResources());
  UpdateApp& app = testApp;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(app.GetFtpHost("ftp://bob:pw@ftp.example.org:21/pub"), "ftp.example.org");
  EXPECT_EQ(app.GetFtpHost("http://www.example.org/"), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  // A 3000-character host name is rejected with the message, while the http address above gives an
  // empty result without one.
  EXPECT_EQ(app.GetFtpHost(CString(std::string(3000, 'h'))), "");
  const std::string shown = ::testing::internal::GetCapturedStderr();
  CString message;
  message.LoadString(IDS_ERR_ADDRESS);
  ASSERT_FALSE(message.IsEmpty());
  EXPECT_NE(shown.find(message.str()), std::string::npos) << shown;
}
