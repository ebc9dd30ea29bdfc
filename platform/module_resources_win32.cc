/*
 * Reads resources from a module handle with the Win32 resource functions. The program's own module
 * is shared and never freed; a module opened as a data file is owned and freed by the destructor.
 * Find and FindInLanguage share Bytes, which loads and locks a found resource. String retries
 * LoadStringA with larger buffers.
 */
#include "platform/module_resources.h"

#include <windows.h>

#include <algorithm>

namespace {

HMODULE Module(void* module) { return static_cast<HMODULE>(module); }
LPCWSTR Number(uint32_t id) { return MAKEINTRESOURCEW(id); }
LPCWSTR Type(ResourceKind kind) { return MAKEINTRESOURCEW(static_cast<uint16_t>(kind)); }

// A missing resource, a failed load or a failed lock each give nothing. The returned span points
// into the loaded module, so it becomes invalid once that module is freed.
std::optional<std::span<const uint8_t>> Bytes(HMODULE module, HRSRC found) {
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::span<const uint8_t>(static_cast<const uint8_t*>(data), SizeofResource(module, found));
}

// Called once for each language of the resource. It collects every language and returns TRUE so
// that enumeration goes on.
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<uint16_t>*>(list)->push_back(language);
  return TRUE;
}

}  // namespace

const ModuleResources& ModuleResources::Program() {
  // Not owned, so the destructor never frees the process's own module.
  static const ModuleResources program(GetModuleHandleW(nullptr), false);
  return program;
}

std::unique_ptr<ModuleResources> ModuleResources::OpenDataFile(const std::string& path, std::string* error) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) {
    *error = "LoadLibraryEx " + path + " failed, error " + std::to_string(GetLastError());
    return nullptr;
  }
  return std::unique_ptr<ModuleResources>(new ModuleResources(module, true));
}

ModuleResources::~ModuleResources() {
  if (owned_) FreeLibrary(Module(module_));
}

std::optional<std::string> ModuleResources::String(uint32_t id) const {
  // LoadStringA says only how much fits: a text that fills the buffer may
  // have been cut, so the buffer grows until it has room to spare.
  for (int size = 256; size <= (1 << 20); size *= 4) {
    std::string text(static_cast<size_t>(size), '\0');
    const int n = LoadStringA(Module(module_), id, text.data(), size);
    if (n <= 0) return std::nullopt;
    if (n < size - 1) {
      text.resize(static_cast<size_t>(n));
      return text;
    }
  }
  return std::nullopt;  // longer than any string table entry can be
}

std::optional<std::span<const uint8_t>> ModuleResources::Find(ResourceKind kind, uint32_t id) const {
  return Bytes(Module(module_), FindResourceW(Module(module_), Number(id), Type(kind)));
}

std::optional<std::span<const uint8_t>> ModuleResources::FindInLanguage(ResourceKind kind, uint32_t id,
                                                                        uint16_t language) const {
  return Bytes(Module(module_), FindResourceExW(Module(module_), Type(kind), Number(id), language));
}

std::vector<uint16_t> ModuleResources::Languages(ResourceKind kind, uint32_t id) const {
  std::vector<uint16_t> languages;
  // The enumeration's result is ignored: a resource in no language leaves the list empty.
  EnumResourceLanguagesW(Module(module_), Type(kind), Number(id), AddLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  std::sort(languages.begin(), languages.end());
  return languages;
}
