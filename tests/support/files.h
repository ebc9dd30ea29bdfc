// Files and folders for tests: where the build and the sources are, fresh
// folders to work in, whole files read and written. Standard C++ only, so
// the same helpers serve every platform's tests.
#pragma once

#include <set>
#include <string>
#include <vector>

// Paths of the source tree and the build (FENDORIN_SOURCE_DIR and
// FENDORIN_BINARY_DIR from the environment, else as built).
std::string SourceDir();
std::string BinaryDir();
// A fresh empty folder, open to its owner only, under the build's test-tmp
// folder; unique per call, also across processes and threads.
std::string MakeTempDir(const std::string& tag);
// The artefacts folder (screenshots and the like): BinaryDir()/artifacts.
std::string ArtifactDir();

// The whole file; "" when it cannot be read.
std::string ReadFile(const std::string& path);
// Replaces the file's contents with `bytes`; throws when it cannot.
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in folder `dir`, without "." and ".."; throws when it cannot be read.
std::set<std::string> FolderEntries(const std::string& dir);
// The lines of `text` ended by CR LF, each without it; a last piece without
// one is kept with "<no line end>" after it.
std::vector<std::string> CrLfLines(const std::string& text);
// Sets the file's last-write time to `seconds` since 1970 (UTC); throws when it cannot.
void SetLastWriteTime(const std::string& path, long long seconds);
