// The host's command-line grammar:
//   SERVER USER PASSWORD REMOTEPATH LOCALDIR DD/MM/YYYY /w:HHHH /quiet [/anonymous]
// Single blanks separate the six parts (two blanks enclose an empty part);
// nothing is quoted or escaped; the options are found anywhere in the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CommandLineFields {
  bool quiet = false;
  bool anonymous = false;
  std::string server;       // part 1
  std::string user;         // part 2
  std::string password;     // part 3
  std::string remote_path;  // part 4
  std::string local_dir;    // part 5
  std::string ref_date;     // the ten characters after part 5's blank
  uint32_t host_window = 0; // "/w:" value
};

// Splits `text` into the fields. Never fails: what is missing stays empty or 0.
CommandLineFields ParseCommandLine(std::string_view text);

// The options alone, as ParseCommandLine finds them. Allocates nothing, so it
// still answers when memory has run out.
struct CommandLineOptions {
  bool quiet = false;
  bool anonymous = false;
  uint32_t host_window = 0;
};
CommandLineOptions ParseCommandLineOptions(std::string_view text);

// The value of at most four characters read as a signed base-16 number:
// leading white space, an optional sign, an optional "0x", then hex digits.
int32_t ParseHexHandle(std::string_view four);
