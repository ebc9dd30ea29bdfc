// Dialog templates in their binary form, as a resource file stores them
// (RT_DIALOG) and the system's dialog functions take them: the classic
// DLGTEMPLATE or the extended DLGTEMPLATEEX (version 1), little-endian, texts
// in UTF-16, each control aligned to four bytes.
//
// Plain functions with no system behind them: the Win32 window backend turns
// the layer's templates into what CreateDialogIndirectParam takes, the
// program's Windows resources read the module's RT_DIALOG back into
// DialogTemplate, and the tests compare the two on any system. Plain types
// only (DialogTemplate is declared, not included), so that a file built on
// the system's headers can include this.
//
// [X] Window and controls with their styles, extended styles, help ids,
//     positions, ids, texts and the dialog font (point size, face; weight,
//     italic and character set in the extended form)
// [ ] Menus, window classes, control classes other than Button and Static,
//     texts given as resource ordinals, creation data: DialogTemplate has no
//     room for them, so a template that has them is refused
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct DialogTemplate;  // platform/dialog_template.h

// `templ` in binary form; empty when one of its texts is not UTF-8. With
// `hidden`, without WS_VISIBLE: for a window that its user shows once it is
// initialised. The font is written only when the style has DS_SETFONT, as the
// system reads it. The classic form has no room for help ids, font weight,
// italic and character set, which it leaves out.
std::vector<uint8_t> DialogTemplateBytes(const DialogTemplate& templ, bool hidden = false);

// A template read from binary form, with the texts it points to.
class ParsedDialogTemplate {
 public:
  ~ParsedDialogTemplate();
  const DialogTemplate& templ() const;

 private:
  struct Data;
  friend std::unique_ptr<const ParsedDialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes,
                                                                         uint32_t id, uint16_t language);
  ParsedDialogTemplate();
  std::unique_ptr<Data> data_;
};

// Reads the template `id` in `language` (which the binary form does not
// carry) from `bytes`. A classic template reads as font weight 0, not italic,
// character set 1 (DEFAULT_CHARSET), help ids 0. Null when the bytes are cut
// short or malformed, or hold what DialogTemplate has no room for (see above).
std::unique_ptr<const ParsedDialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes, uint32_t id,
                                                                uint16_t language);
