// resource_script: writes the Windows build's resource script and icons from
// the program's tables (ui/), for windres.
//
//   resource_script FOLDER      writes FOLDER/fendorin_resources.rc and, for
//                               each icon, FOLDER/icon<ID>.ico
//
// A file whose contents would not change is left alone, so that windres runs
// only after a table changed. Exit code 0, or 1 with the reason on standard
// error. Built for the machine that builds (cmake/resource_script), also when
// the build is for Windows.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/icon_image.h"
#include "ui/program_resources.h"
#include "ui/resource_script.h"

namespace {

bool WriteIfChanged(const std::string& path, const std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::ostringstream old;
    old << in.rdbuf();
    if (old.str() == bytes) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "resource_script: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: resource_script FOLDER\n", stderr);
    return 1;
  }
  const std::string folder = argv[1];
  std::string error;
  const std::optional<std::string> script = ResourceScript(ProgramScriptInput(folder), &error);
  if (!script) {
    std::fprintf(stderr, "resource_script: %s\n", error.c_str());
    return 1;
  }
  for (UINT id : ProgramIconIds()) {
    const std::vector<uint8_t> ico = IconFileBytes(*ProgramIcon(id));
    if (!WriteIfChanged(folder + "/" + IconFileName(id), std::string(ico.begin(), ico.end()))) return 1;
  }
  return WriteIfChanged(folder + "/fendorin_resources.rc", *script) ? 0 : 1;
}
