// The program's resources on Windows: those compiled into the executable from
// the resource script that tools/resource_script.cc writes from the same
// tables, read through the system's resource functions
// (platform/module_resources.h). No call names a language: LoadStringA gives
// each string in the language the system's loader chooses for the user, in
// the ANSI code page; templates and the icon exist in Italian only.
//
// [X] Strings (LoadStringA), dialog templates (RT_DIALOG, read into
//     DialogTemplate), icons (the 16-colour image of an RT_GROUP_ICON)
// [ ] The program's icon for windows without one: the system shows the
//     executable's first icon where it needs one
#include <map>
#include <memory>

#include "platform/dialog_template_binary.h"
#include "platform/icon_image.h"
#include "platform/module_resources.h"
#include "ui/program_resources.h"

namespace {

// Resources are read once and kept for the life of the process, as the
// layer's callers expect of shared module resources. One thread uses them.
class ModuleProgramResources : public ResourceProvider {
 public:
  std::optional<std::string> FindString(uint32_t id) const override {
    return ModuleResources::Program().String(id);
  }

  const DialogTemplate* FindDialog(uint32_t id) const override {
    auto [it, added] = dialogs_.try_emplace(id);
    if (added) {
      const ModuleResources& module = ModuleResources::Program();
      if (std::optional<std::span<const uint8_t>> bytes = module.Find(ResourceKind::kDialog, id))
        it->second = ParseDialogTemplate(*bytes, id, OnlyLanguage(module.Languages(ResourceKind::kDialog, id)));
    }
    return it->second ? &it->second->templ() : nullptr;
  }

  const IconResource* FindIcon(uint32_t id) const override {
    auto [it, added] = icons_.try_emplace(id);
    if (added) it->second = LoadIconImage(id);
    return it->second ? &it->second->icon() : nullptr;
  }

 private:
  // The language the template is in when the module has it in one only; 0
  // (neutral) when it has several, since the loader does not say which of
  // them it took.
  static uint16_t OnlyLanguage(const std::vector<uint16_t>& languages) {
    return languages.size() == 1 ? languages[0] : 0;
  }

  // The group's 16-colour image, or its first when it lists none such.
  static std::unique_ptr<const ParsedIcon> LoadIconImage(uint32_t id) {
    const ModuleResources& module = ModuleResources::Program();
    std::optional<std::span<const uint8_t>> group = module.Find(ResourceKind::kGroupIcon, id);
    std::optional<std::vector<IconGroupEntry>> entries = group ? ParseIconGroup(*group) : std::nullopt;
    if (!entries || entries->empty()) return nullptr;
    const IconGroupEntry* chosen = &entries->front();
    for (const IconGroupEntry& entry : *entries)
      if (entry.bit_count == 4) chosen = &entry;
    std::optional<std::span<const uint8_t>> image = module.Find(ResourceKind::kIcon, chosen->image_id);
    return image ? ParseIconImage(*image, id) : nullptr;
  }

  mutable std::map<uint32_t, std::unique_ptr<const ParsedDialogTemplate>> dialogs_;
  mutable std::map<uint32_t, std::unique_ptr<const ParsedIcon>> icons_;
};

}  // namespace

const ResourceProvider& ProgramResources() {
  static const ModuleProgramResources resources;
  return resources;
}
