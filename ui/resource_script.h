// The resource script (.rc) of the program's resources, made from the tables
// of ui/ so that the Windows build's resources and the compiled-in ones are
// the same: dialog templates and icon in Italian, the string table in each of
// its languages. The Windows build writes it with tools/resource_script.cc and
// compiles it with windres; the system's loader then picks the strings'
// language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_template.h"

// What a script holds; texts in UTF-8.
struct ScriptString {
  UINT id;
  std::string text;
};
struct ScriptStringTable {
  uint16_t langid;  // 1040 Italian, 1033 English, 1031 German
  std::vector<ScriptString> strings;
};
struct ScriptInput {
  std::vector<const DialogTemplate*> dialogs;
  std::vector<UINT> icon_ids;  // in Italian, each in icon_folder/IconFileName(id)
  std::string icon_folder;
  std::vector<ScriptStringTable> string_tables;
};

// The file name under which a script looks for icon `id`: a .ico file
// written with IconFileBytes (platform/icon_image.h).
std::string IconFileName(UINT id);

// The program's tables (ui/program_resources.h), the icons in `icon_folder`.
ScriptInput ProgramScriptInput(const std::string& icon_folder);

// The script of `input`, in code page 1252 with "#pragma code_page(1252)".
// Every number, style and text is written out; controls name their class by
// number (0x0080 Button, 0x0082 Static), which windres, unlike a class name,
// stores as the predefined class. Nothing, with the reason in `*error`, when
// a text cannot be written exactly in code page 1252 or holds a control
// character other than CR, LF and tab.
std::optional<std::string> ResourceScript(const ScriptInput& input, std::string* error);
