#include "ui/program_resources.h"

#include "ui/resource.h"

std::optional<std::string> CompiledResources::FindString(UINT id) const {
  return ProgramString(id, language_);
}

const DialogTemplate* CompiledResources::FindDialog(UINT id) const {
  return ProgramDialogTemplate(id);
}

const IconResource* CompiledResources::FindIcon(UINT id) const { return ProgramIcon(id); }

// Icon 128 is the program's only icon, and so its first.
const IconResource* CompiledResources::FindProgramIcon() const { return ProgramIcon(IDI_APP); }
