// The resources of a module (the program itself, or an executable opened as
// a data file) through the system's resource functions: Windows only
// (platform/module_resources_win32.cc). Plain types, so that the code that
// reads the bytes can include this beside the layer's headers.
//
// [X] Strings through LoadStringA, raw resources through FindResource (the
//     loader picks the language) or FindResourceEx (a given language), the
//     languages a resource exists in
// [ ] Writing resources; modules of other processes
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The resource types this program has (RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON).
enum class ResourceKind : uint16_t { kIcon = 3, kDialog = 5, kString = 6, kGroupIcon = 14 };

class ModuleResources {
 public:
  // The program's own module.
  static const ModuleResources& Program();
  // The executable or DLL at `path` (a path in the ANSI code page), loaded as
  // a data file: its resources only, no code run. Null when it cannot be
  // loaded, with the reason in `*error`.
  static std::unique_ptr<ModuleResources> OpenDataFile(const std::string& path, std::string* error);
  ~ModuleResources();  // releases a module opened as a data file
  ModuleResources(const ModuleResources&) = delete;
  ModuleResources& operator=(const ModuleResources&) = delete;

  // String `id` through LoadStringA: in the language the system's loader
  // chooses for the user, in the ANSI code page. Nothing when the table has
  // no such string; an empty string counts as none, as LoadString reports
  // both alike.
  std::optional<std::string> String(uint32_t id) const;
  // The bytes of resource `id`, in the language the loader chooses
  // (FindResource); nothing when the module has none. They live as long as
  // the module.
  std::optional<std::span<const uint8_t>> Find(ResourceKind kind, uint32_t id) const;
  // The same in exactly `language` (FindResourceEx).
  std::optional<std::span<const uint8_t>> FindInLanguage(ResourceKind kind, uint32_t id, uint16_t language) const;
  // The languages in which the module has resource `id`, ascending.
  std::vector<uint16_t> Languages(ResourceKind kind, uint32_t id) const;

 private:
  ModuleResources(void* module, bool owned) : module_(module), owned_(owned) {}
  void* module_;  // HMODULE
  bool owned_;
};
