// On POSIX systems the language comes from the locale variables, as the C
// library's message catalogues take it.
#include <cstdlib>

#include "ui/program_resources.h"

const ResourceProvider& ProgramResources() {
  static const CompiledResources resources(
      ChooseLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
  return resources;
}
