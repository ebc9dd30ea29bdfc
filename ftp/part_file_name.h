// The names of the new files that AtomicFile (ftp/atomic_file.h) writes
// beside a path when the system gives it no unnamed file: the path, then
// ".part-" and three runs of decimal digits (process, counter, clock) joined
// by "-", as "_MARCHE.EXE.part-4242-0-981273". Shared by the backends, so
// that a writer cleaning up after killed ones takes exactly the names they
// gave and nothing that merely looks like them.
#pragma once

#include <string>
#include <string_view>

// What follows the path in a new file's name: ".part-<process>-<counter>-<ticks>".
std::string PartFileSuffix(unsigned long long process, unsigned long long counter, unsigned long long ticks);

// Whether `suffix` is one PartFileSuffix gives.
bool IsPartFileSuffix(std::string_view suffix);

// Whether `entry`, a name in a folder, is that of a new file for the path
// whose file name is `file_name` (exact bytes, case included).
bool IsPartFileNameOf(std::string_view entry, std::string_view file_name);
