// The program's own resources, compiled in: the string table in Italian,
// English and German, dialog templates 102 and 113 (Italian only) and icon 128.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/icon.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "ui/language.h"

// String `id` of the string table in `language`, UTF-8; nothing when the table
// has no such entry in that language.
std::optional<std::string> ProgramString(UINT id, Language language);
// Dialog template `id`, or null.
const DialogTemplate* ProgramDialogTemplate(UINT id);
// Icon `id`, or null.
const IconResource* ProgramIcon(UINT id);

// The numbers the tables above hold, in ascending order: every string (in
// any language), every template, every icon.
std::vector<UINT> ProgramStringIds();
std::vector<UINT> ProgramDialogIds();
std::vector<UINT> ProgramIconIds();

// The compiled-in resources with strings in one language; templates and the
// icon are the same in every language.
class CompiledResources : public ResourceProvider {
 public:
  explicit CompiledResources(Language language) : language_(language) {}
  std::optional<std::string> FindString(UINT id) const override;
  const DialogTemplate* FindDialog(UINT id) const override;
  const IconResource* FindIcon(UINT id) const override;
  const IconResource* FindProgramIcon() const override;
  Language language() const { return language_; }

 private:
  Language language_;
};

// What the program hands to the layer at start-up (SetResourceProvider): its
// resources in the language of the user's locale, chosen on the first call.
const ResourceProvider& ProgramResources();
