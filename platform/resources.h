// The program's resources: strings, dialog templates and icons by number.
//
// The layer owns no resources of its own. The program hands it a provider once
// at start-up, before AfxWinMain; everything that loads a resource by number
// (CString::LoadString, AfxMessageBox with a string number, CDialog, LoadIcon)
// asks that provider. The provider, never the caller, picks the language.
//
// Plain types only (resource numbers are UINT), so that a provider built on
// the system's resource loader can include this beside the system's headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct DialogTemplate;  // platform/dialog_template.h
struct IconResource;    // platform/icon.h

class ResourceProvider {
 public:
  virtual ~ResourceProvider() = default;

  // String `id` in the language the provider chose, in the program's code
  // page; nothing when the string table has no such entry.
  virtual std::optional<std::string> FindString(uint32_t id) const = 0;
  // Dialog template `id`, or null when there is none.
  virtual const DialogTemplate* FindDialog(uint32_t id) const = 0;
  // Icon `id`, or null when there is none.
  virtual const IconResource* FindIcon(uint32_t id) const = 0;
  // The icon that stands for the program, as a desktop shows an executable's
  // first icon for each of its windows; a window without an icon of its own
  // shows it. Null when there is none, or when the system finds it by itself.
  virtual const IconResource* FindProgramIcon() const { return nullptr; }
  // What the provider returns lives as long as the provider: resources are
  // shared by the whole program and never released.
};

// Makes `provider` the program's resources; it must outlive every use. Null
// takes them away again: every string, template and icon is then missing.
void SetResourceProvider(const ResourceProvider* provider);

// The provider in use; one without any resource when none has been set.
const ResourceProvider& Resources();
