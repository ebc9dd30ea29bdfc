// The program's resources: strings, dialog templates and icons by number.
//
// The layer owns no resources of its own. The program hands it a provider once
// at start-up, before AfxWinMain; everything that loads a resource by number
// (CString::LoadString, AfxMessageBox with a string number, CDialog, LoadIcon)
// asks that provider. The provider, never the caller, picks the language.
#pragma once

#include <optional>
#include <string>

#include "platform/dialog_template.h"
#include "platform/icon.h"
#include "platform/types.h"

class ResourceProvider {
 public:
  virtual ~ResourceProvider() = default;

  // String `id` in the language the provider chose, in the program's code
  // page; nothing when the string table has no such entry.
  virtual std::optional<std::string> FindString(UINT id) const = 0;
  // Dialog template `id`, or null when there is none.
  virtual const DialogTemplate* FindDialog(UINT id) const = 0;
  // Icon `id`, or null when there is none.
  virtual const IconResource* FindIcon(UINT id) const = 0;
  // What the provider returns lives as long as the provider: resources are
  // shared by the whole program and never released.
};

// Makes `provider` the program's resources; it must outlive every use. Null
// takes them away again: every string, template and icon is then missing.
void SetResourceProvider(const ResourceProvider* provider);

// The provider in use; one without any resource when none has been set.
const ResourceProvider& Resources();
