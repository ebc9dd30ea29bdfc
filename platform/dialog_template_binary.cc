/*
 * Converts between DialogTemplate and its binary resource layout. DialogTemplateBytes emits the
 * fields through Writer as little-endian words, NUL-terminated UTF-16 texts and zero padding.
 * ParseDialogTemplate reads the same fields in the same order through Reader into a
 * ParsedDialogTemplate, whose Data owns the item array and the UTF-8 copies of the texts that the
 * template points to. Each side's Styles method holds the two forms' differing order of style
 * words.
 */
#include "platform/dialog_template_binary.h"

#include <deque>
#include <optional>
#include <string>

#include "platform/dialog_template.h"
#include "platform/text_encoding.h"

namespace {

constexpr uint16_t kOrdinalMark = 0xFFFF;  // an sz_Or_Ord field that holds a number
constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr uint16_t kExtendedVersion = 1;
constexpr int kDefaultCharset = 1;

class Writer {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Text(const std::u16string& text) {
    for (char16_t c : text) U16(c);
    U16(0);
  }
  // Pads with zeros to the next multiple of four, counted from the first byte written, so the
  // output must start with the template: a header ending at 38 bytes gets two zero bytes.
  void AlignTo4() {
    while (bytes_.size() % 4) U8(0);
  }
  // A template's or a control's style words in the form's order: the
  // extended form leads with the help id and puts the extended style first.
  void Styles(bool extended, uint32_t help_id, uint32_t ex_style, uint32_t style) {
    if (extended) {
      U32(help_id);
      U32(ex_style);
      U32(style);
    } else {
      U32(style);
      U32(ex_style);
    }
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  // Reading past the end returns 0 and clears ok_ for good, so a run of reads can be checked once
  // afterwards instead of after each read.
  uint8_t U8() {
    if (at_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return bytes_[at_++];
  }
  uint16_t U16() {
    uint16_t low = U8();
    return static_cast<uint16_t>(low | (U8() << 8));
  }
  uint32_t U32() {
    uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
  }
  short S16() { return static_cast<short>(U16()); }
  // A NUL-terminated UTF-16 text.
  std::u16string Text() {
    std::u16string text;
    for (char16_t c; ok_ && (c = U16()) != 0;) text += c;
    return text;
  }
  void AlignTo4() {
    while (ok_ && at_ % 4) U8();
  }
  // What Writer::Styles writes; the classic form has no help id.
  template <typename Word>
  void Styles(bool extended, Word* help_id, Word* ex_style, Word* style) {
    if (extended) {
      *help_id = U32();
      *ex_style = U32();
      *style = U32();
    } else {
      *style = U32();
      *ex_style = U32();
    }
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// A null text is written as empty; nullopt means the conversion failed, as for a text that is not
// UTF-8.
std::optional<std::u16string> Wide(const char* utf8) { return Utf16FromUtf8(utf8 ? utf8 : ""); }

}  // namespace

struct ParsedDialogTemplate::Data {
  DialogTemplate templ{};
  std::vector<DialogItemTemplate> items;
  std::deque<std::string> texts;  // UTF-8; a deque keeps the pointers to them valid
};

ParsedDialogTemplate::ParsedDialogTemplate() : data_(std::make_unique<Data>()) {}
ParsedDialogTemplate::~ParsedDialogTemplate() = default;
const DialogTemplate& ParsedDialogTemplate::templ() const { return data_->templ; }

std::vector<uint8_t> DialogTemplateBytes(const DialogTemplate& t, bool hidden) {
  Writer w;
  const DWORD style = hidden ? t.style & ~WS_VISIBLE : t.style;
  const auto caption = Wide(t.caption);
  const auto face = Wide(t.font_face);
  if (!caption || !face) return {};
  // The font block follows the caption only with DS_SETFONT; the parser tests the same bit, so
  // both sides agree on where the controls start.
  const bool font = (t.style & DS_SETFONT) != 0;
  if (t.extended) {
    w.U16(kExtendedVersion);
    w.U16(kExtendedSignature);
  }
  w.Styles(t.extended, t.help_id, t.ex_style, style);
  w.U16(static_cast<uint16_t>(t.items.size()));
  // Coordinates go out as their 16-bit two's complement, so a negative value such as -3 comes back
  // through Reader::S16.
  for (short v : {t.x, t.y, t.cx, t.cy}) w.U16(static_cast<uint16_t>(v));
  w.U16(0);  // no menu
  w.U16(0);  // the standard dialog class
  w.Text(*caption);
  if (font) {
    w.U16(static_cast<uint16_t>(t.point_size));
    if (t.extended) {
      w.U16(static_cast<uint16_t>(t.font_weight));
      w.U8(t.italic ? 1 : 0);
      w.U8(static_cast<uint8_t>(t.charset));
    }
    w.Text(*face);
  }
  for (const DialogItemTemplate& item : t.items) {
    const auto text = Wide(item.text);
    if (!text) return {};
    w.AlignTo4();
    w.Styles(t.extended, item.help_id, item.ex_style, item.style);
    for (short v : {item.x, item.y, item.cx, item.cy}) w.U16(static_cast<uint16_t>(v));
    // IDC_STATIC (-1) becomes 0xFFFFFFFF in the extended form and 0xFFFF in the classic one; both
    // read back as -1.
    if (t.extended)
      w.U32(static_cast<uint32_t>(item.id));
    else
      w.U16(static_cast<uint16_t>(item.id));
    w.U16(kOrdinalMark);
    w.U16(static_cast<uint16_t>(item.control_class));
    w.Text(*text);
    w.U16(0);  // no creation data
  }
  return w.Take();
}

std::unique_ptr<const ParsedDialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes, uint32_t id,
                                                                uint16_t language) {
  std::unique_ptr<ParsedDialogTemplate> parsed(new ParsedDialogTemplate());
  ParsedDialogTemplate::Data& data = *parsed->data_;
  DialogTemplate& t = data.templ;
  // Each converted text is appended to the deque and its c_str() is handed out; the pointer stays
  // valid while the parsed template lives. The result is null when the UTF-16 cannot be converted,
  // as with an unpaired surrogate.
  const auto keep = [&](const std::u16string& wide) -> const char* {
    std::optional<std::string> utf8 = Utf8FromUtf16(wide);
    if (!utf8) return nullptr;
    return data.texts.emplace_back(std::move(*utf8)).c_str();
  };
  Reader r(bytes);
  t.id = id;
  t.language = language;
  // A template is extended only when its first four bytes are 01 00 FF FF, the version word
  // followed by the signature. Anything else, including fewer than four bytes, is read as classic.
  t.extended = bytes.size() >= 4 && bytes[0] == kExtendedVersion && bytes[1] == 0 && bytes[2] == 0xFF &&
               bytes[3] == 0xFF;
  if (t.extended) r.U32();  // version and signature
  r.Styles(t.extended, &t.help_id, &t.ex_style, &t.style);
  const uint16_t count = r.U16();
  for (short* v : {&t.x, &t.y, &t.cx, &t.cy}) *v = r.S16();
  if (r.U16() != 0 || r.U16() != 0) return nullptr;  // a menu or a window class of its own
  t.caption = keep(r.Text());
  t.charset = kDefaultCharset;
  if (t.style & DS_SETFONT) {
    t.point_size = r.U16();
    if (t.extended) {
      t.font_weight = r.U16();
      t.italic = r.U8() != 0;
      t.charset = r.U8();
    }
    t.font_face = keep(r.Text());
  } else {
    // Without a font the face is an empty text, so font_face is never null in a returned template.
    t.font_face = keep(u"");
  }
  if (!r.ok() || !t.caption || !t.font_face) return nullptr;
  for (uint16_t i = 0; i < count; ++i) {
    DialogItemTemplate item{};
    r.AlignTo4();
    r.Styles(t.extended, &item.help_id, &item.ex_style, &item.style);
    for (short* v : {&item.x, &item.y, &item.cx, &item.cy}) *v = r.S16();
    // The classic 16-bit id goes through S16, so 0xFFFF sign-extends to -1, just as the extended
    // 32-bit id does.
    item.id = t.extended ? static_cast<int>(r.U32()) : r.S16();
    if (r.U16() != kOrdinalMark) return nullptr;  // a class given by name
    const uint16_t control_class = r.U16();
    if (control_class != static_cast<uint16_t>(ControlClass::Button) &&
        control_class != static_cast<uint16_t>(ControlClass::Static))
      return nullptr;
    item.control_class = static_cast<ControlClass>(control_class);
    std::u16string text = r.Text();
    if (!text.empty() && text[0] == kOrdinalMark) return nullptr;  // a resource number, not a text
    item.text = keep(text);
    if (r.U16() != 0) return nullptr;  // creation data
    if (!r.ok() || !item.text) return nullptr;
    data.items.push_back(item);
  }
  // The span is pointed at the items only after the last push_back; an earlier span would dangle
  // once the vector reallocated.
  t.items = data.items;
  return parsed;
}
