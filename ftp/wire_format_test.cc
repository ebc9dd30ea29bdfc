// The small wire formats: PORT/EPRT, announced sizes, error texts.
#include <gtest/gtest.h>

#include <cstring>

#include "ftp/announced_size.h"
#include "ftp/error_text.h"
#include "ftp/internet_exception.h"
#include "ftp/port_command.h"

namespace {

TEST(PortCommand, Ipv4AndIpv6) {
  // PORT splits the port into its high and low byte: 1025 is 4*256+1, so "4,1"; IPv6 addresses
  // take EPRT with protocol 2 and the port in decimal.
  EXPECT_EQ(PortCommand("127.0.0.1", 1025), "PORT 127,0,0,1,4,1");
  EXPECT_EQ(PortCommand("10.20.30.40", 65535), "PORT 10,20,30,40,255,255");
  EXPECT_EQ(PortCommand("192.168.0.2", 0), "PORT 192,168,0,2,0,0");
  EXPECT_EQ(PortCommand("::1", 50000), "EPRT |2|::1|50000|");
  EXPECT_EQ(PortCommand("fe80::1", 21), "EPRT |2|fe80::1|21|");
}

TEST(AnnouncedSize, OpeningAndSizeReplies) {
  // The size is the number in the last "(N bytes)"; an earlier parenthesis without "bytes", as in
  // the next case, is passed over.
  EXPECT_EQ(SizeFromOpeningReply("150 Opening BINARY mode data connection for f (1234 bytes)."), 1234u);
  EXPECT_EQ(SizeFromOpeningReply("150 Opening data connection for x (y) (0 bytes)"), 0u);
  EXPECT_EQ(SizeFromOpeningReply("150 File status okay. About to open data connection."), std::nullopt);
  // A count with a non-digit, or one too large for 64 bits, gives nothing rather than a wrong
  // size.
  EXPECT_EQ(SizeFromOpeningReply("150 (12a bytes)"), std::nullopt);
  EXPECT_EQ(SizeFromOpeningReply("150 (99999999999999999999 bytes)"), std::nullopt);
  // SIZE answers count only with code 213 and digits after it; "213 " alone gives nothing.
  EXPECT_EQ(SizeFromSizeReply("213 536870912"), 536870912u);
  EXPECT_EQ(SizeFromSizeReply("550 Could not get file size."), std::nullopt);
  EXPECT_EQ(SizeFromSizeReply("213 "), std::nullopt);
}

TEST(InternetException, EveryCodeThrownHasText) {
  // Each code in this list must give a message of more than 10 characters, and a constructed
  // exception carries context 1.
  for (DWORD code : {ERROR_INTERNET_TIMEOUT, ERROR_INTERNET_INTERNAL_ERROR, ERROR_INTERNET_NAME_NOT_RESOLVED,
                     ERROR_INTERNET_INCORRECT_USER_NAME, ERROR_INTERNET_INCORRECT_PASSWORD,
                     ERROR_INTERNET_CANNOT_CONNECT, ERROR_INTERNET_CONNECTION_ABORTED,
                     ERROR_INTERNET_CONNECTION_RESET, ERROR_FTP_DROPPED, ERROR_INTERNET_INVALID_SERVER_RESPONSE,
                     ERROR_INTERNET_EXTENDED_ERROR}) {
    char buffer[1024];
    CInternetException e(code);
    EXPECT_EQ(e.m_dwContext, 1u);
    EXPECT_EQ(e.GetErrorMessage(buffer, sizeof buffer), TRUE) << code;
    EXPECT_GT(std::strlen(buffer), 10u) << code;
  }
}

TEST(InternetException, ExtendedErrorIsTheServerReply) {
  char buffer[1024];
  UINT help = 7;
  CInternetException e(ERROR_INTERNET_EXTENDED_ERROR, "530 Login incorrect.");
  // For the extended error the message is the server's reply as it came, and the help context is
  // set to 0.
  EXPECT_EQ(e.GetErrorMessage(buffer, sizeof buffer, &help), TRUE);
  EXPECT_STREQ(buffer, "530 Login incorrect.");
  EXPECT_EQ(help, 0u);
}

TEST(InternetException, TextIsCutToTheBuffer) {
  CInternetException e(ERROR_INTERNET_EXTENDED_ERROR, "530 Login incorrect.");
  char buffer[8];
  std::memset(buffer, 'z', sizeof buffer);
  // A max of 5 holds four characters and the terminator; a max of 1 leaves room for the terminator
  // alone, so the result is FALSE with an empty string.
  EXPECT_EQ(e.GetErrorMessage(buffer, 5), TRUE);
  EXPECT_STREQ(buffer, "530 ");
  EXPECT_EQ(buffer[5], 'z') << "nothing written past max";
  EXPECT_EQ(e.GetErrorMessage(buffer, 1), FALSE);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(e.GetErrorMessage(buffer, 0), FALSE);
}

TEST(InternetException, UnknownCodeHasNoText) {
  char buffer[16] = "old";
  CInternetException e(4242);
  // An unknown code gives FALSE and clears what the buffer held.
  EXPECT_EQ(e.GetErrorMessage(buffer, sizeof buffer), FALSE);
  EXPECT_STREQ(buffer, "");
  e.Delete();
}

}  // namespace
