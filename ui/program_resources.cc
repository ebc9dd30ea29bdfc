#include "ui/program_resources.h"

std::optional<std::string> CompiledResources::FindString(UINT id) const {
  return ProgramString(id, language_);
}

const DialogTemplate* CompiledResources::FindDialog(UINT id) const {
  return ProgramDialogTemplate(id);
}

const IconResource* CompiledResources::FindIcon(UINT id) const { return ProgramIcon(id); }
