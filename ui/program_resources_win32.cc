// The program's resources on Windows, for now: the compiled-in tables of ui/
// in the language of the user's interface (GetUserDefaultUILanguage), as the
// system's resource loader would choose it, with the strings turned from the
// tables' UTF-8 into code page 1252, the program's code page on Windows.
// Leaves out: resources compiled into the executable and loaded by the system.
#include "platform/code_page.h"
#include "ui/program_resources.h"

namespace {

class Cp1252Resources : public ResourceProvider {
 public:
  explicit Cp1252Resources(Language language) : tables_(language) {}
  std::optional<std::string> FindString(uint32_t id) const override {
    std::optional<std::string> text = tables_.FindString(id);
    if (text) *text = Cp1252FromUtf8(*text);
    return text;
  }
  const DialogTemplate* FindDialog(uint32_t id) const override { return tables_.FindDialog(id); }
  const IconResource* FindIcon(uint32_t id) const override { return tables_.FindIcon(id); }

 private:
  CompiledResources tables_;
};

}  // namespace

const ResourceProvider& ProgramResources() {
  static const Cp1252Resources resources(LanguageOfLangId(UserInterfaceLanguage()));
  return resources;
}
