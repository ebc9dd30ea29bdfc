/*
 * Writes a resource script for windres from the program's compiled-in tables. ProgramScriptInput
 * gathers the templates, the icon ids and one string table per language. ResourceScript renders
 * the dialogs, then the icons, then the string tables, each block behind its own LANGUAGE line.
 * Every text passes through one Quoter, which converts it to code page 1252 and escapes it;
 * writing goes on after a failure, and the script is dropped only at the end.
 */
#include "ui/resource_script.h"

#include <cstdio>

#include "platform/text_encoding.h"
#include "ui/language.h"
#include "ui/program_resources.h"

namespace {

struct LanguageId {
  Language language;
  uint16_t langid;  // MAKELANGID(primary, SUBLANG_DEFAULT)
};
// This order, Italian first, is the order of the string tables in the script.
constexpr LanguageId kStringLanguages[] = {
    {Language::Italian, 1040}, {Language::English, 1033}, {Language::German, 1031}};

std::string Hex(uint32_t v, int digits = 8) {
  char text[16];
  // Zero-padded to `digits`: Hex(0x40000) gives "0x00040000", and Hex(0x80, 4) gives "0x0080".
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

// LANGUAGE takes the primary and the sub-language apart.
std::string LanguageLine(uint16_t langid) {
  // 1031 is 0x407, which is primary 7 and sub-language 1, so the line reads "LANGUAGE 7, 1".
  return "LANGUAGE " + std::to_string(langid & 0x3FF) + ", " + std::to_string(langid >> 10) + "\n";
}

// `utf8` as a quoted string of the script, in code page 1252.
class Quoter {
 public:
  explicit Quoter(std::string* error) : error_(error) {}
  bool ok() const { return ok_; }

  std::string operator()(const char* utf8) {
    // A null text is written as an empty string.
    const std::string_view text = utf8 ? utf8 : "";
    std::optional<std::string> bytes = ExactCp1252FromUtf8(text);
    // Returns an empty quoted string, so the caller's line still parses while the run is marked
    // failed.
    if (!bytes) return Fail(text, "is not UTF-8 that code page 1252 can write");
    std::string quoted = "\"";
    for (char c : *bytes) {
      switch (c) {
        // A quote inside the text is doubled, so "x" becomes ""x"".
        case '"': quoted += "\"\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\r': quoted += "\\r"; break;
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        default:
          // The cast keeps bytes from 0x80 up, such as 0xE0 in a code page 1252 letter, from
          // counting as control characters where char is signed.
          if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return Fail(text, "holds a control character");
          quoted += c;
      }
    }
    return quoted + "\"";
  }

 private:
  std::string Fail(std::string_view text, const char* why) {
    // Only the first failure's reason is kept.
    if (ok_) *error_ = "the text \"" + std::string(text) + "\" " + why;
    ok_ = false;
    return "\"\"";
  }
  std::string* error_;
  bool ok_ = true;
};

std::string DialogScript(const DialogTemplate& t, Quoter& quote) {
  std::string s = LanguageLine(t.language);
  s += std::to_string(t.id) + (t.extended ? " DIALOGEX " : " DIALOG ") + std::to_string(t.x) + ", " +
       std::to_string(t.y) + ", " + std::to_string(t.cx) + ", " + std::to_string(t.cy);
  // DIALOGEX puts the help id after the size; DIALOG has none.
  if (t.extended) s += ", " + std::to_string(t.help_id);
  s += "\nSTYLE " + Hex(t.style) + "\n";
  if (t.ex_style) s += "EXSTYLE " + Hex(t.ex_style) + "\n";
  s += "CAPTION " + quote(t.caption) + "\n";
  // Without DS_SETFONT in the style, no FONT line is written.
  if (t.style & DS_SETFONT) {
    s += "FONT " + std::to_string(t.point_size) + ", " + quote(t.font_face);
    if (t.extended)
      s += ", " + std::to_string(t.font_weight) + ", " + (t.italic ? "1" : "0") + ", " + std::to_string(t.charset);
    s += "\n";
  }
  s += "BEGIN\n";
  for (const DialogItemTemplate& item : t.items) {
    s += "  CONTROL " + quote(item.text) + ", " + std::to_string(item.id) + ", " +
         Hex(static_cast<uint16_t>(item.control_class), 4) + ", " + Hex(item.style) + ", " + std::to_string(item.x) +
         ", " + std::to_string(item.y) + ", " + std::to_string(item.cx) + ", " + std::to_string(item.cy) + ", " +
         Hex(item.ex_style);
    // Each control of an extended template also carries its help id.
    if (t.extended) s += ", " + std::to_string(item.help_id);
    s += "\n";
  }
  return s + "END\n\n";
}

}  // namespace

// Id 128 gives "icon128.ico".
std::string IconFileName(UINT id) { return "icon" + std::to_string(id) + ".ico"; }

ScriptInput ProgramScriptInput(const std::string& icon_folder) {
  ScriptInput input;
  for (UINT id : ProgramDialogIds()) input.dialogs.push_back(ProgramDialogTemplate(id));
  input.icon_ids = ProgramIconIds();
  input.icon_folder = icon_folder;
  for (const LanguageId& l : kStringLanguages) {
    // Every language gets a table even when it is empty; ids that a language lacks are left out of
    // its table.
    ScriptStringTable& table = input.string_tables.emplace_back(ScriptStringTable{l.langid, {}});
    for (UINT id : ProgramStringIds())
      if (std::optional<std::string> text = ProgramString(id, l.language)) table.strings.push_back({id, *text});
  }
  return input;
}

std::optional<std::string> ResourceScript(const ScriptInput& input, std::string* error) {
  Quoter quote(error);
  std::string s =
      "// The program's resources, written from the tables of ui/ by resource_script at\n"
      "// build time: edit those tables, not this file.\n"
      "#pragma code_page(1252)\n\n";
  for (const DialogTemplate* templ : input.dialogs) s += DialogScript(*templ, quote);
  for (UINT id : input.icon_ids) {
    const std::string file = input.icon_folder + "/" + IconFileName(id);
    // Icons are always tagged LANG_ITALIAN, which LanguageLine writes as "LANGUAGE 16, 1".
    s += LanguageLine(LANG_ITALIAN) + std::to_string(id) + " ICON " + quote(file.c_str()) + "\n\n";
  }
  for (const ScriptStringTable& table : input.string_tables) {
    s += LanguageLine(table.langid) + "STRINGTABLE\nBEGIN\n";
    for (const ScriptString& string : table.strings)
      s += "  " + std::to_string(string.id) + ", " + quote(string.text.c_str()) + "\n";
    s += "END\n\n";
  }
  // Checked only after every text has been quoted.
  if (!quote.ok()) return std::nullopt;
  return s;
}
