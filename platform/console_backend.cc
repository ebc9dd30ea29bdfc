#include "platform/console_backend.h"

#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/icon.h"
#include "platform/line_breaks.h"
#include "platform/standard_error.h"

namespace {

void WriteLines(std::string_view text) {
  std::string lines = NormalizeLineBreaks(text);
  lines += '\n';
  WriteStandardError(lines);
}

class ConsolePeer : public WindowPeer {
 public:
  ConsolePeer(const DialogTemplate& templ, WindowEvents& events)
      : events_(events), caption_(templ.caption ? templ.caption : "") {
    for (const DialogItemTemplate& item : templ.items)
      items_.push_back({item.id, item.control_class, item.text ? item.text : ""});
  }

  void SetCaption(std::string_view text) override { caption_ = text; }
  std::string Caption() const override { return caption_; }

  // A text that changes while the window is visible is written at once: the
  // console's version of the window bringing each change to the screen.
  bool SetItemText(int id, std::string_view text) override {
    Item* item = Find(id);
    if (!item) return false;
    bool changed = item->text != text;
    item->text = text;
    if (visible_ && changed && item->control_class == ControlClass::Static && !text.empty())
      WriteLines(text);
    return true;
  }

  std::optional<std::string> ItemText(int id) const override {
    for (const Item& item : items_)
      if (item.id == id) return item.text;
    return std::nullopt;
  }

  // The caption and the static texts are written once, on first showing; the
  // buttons have nothing to say on the console.
  void Show(bool visible) override {
    if (visible && !visible_ && !written_) {
      written_ = true;
      WriteLines(caption_);
      for (const Item& item : items_)
        if (item.control_class == ControlClass::Static && !item.text.empty()) WriteLines(item.text);
    }
    visible_ = visible;
  }
  bool IsVisible() const override { return visible_; }
  bool IsIconic() const override { return false; }
  void SetIcon(HICON, bool) override {}
  void FocusFirstTabStop() override {}
  void ClientSize(int* width, int* height) const override { *width = *height = 0; }

  // Nobody can answer on the console: the dialog gets OK, and Cancel should
  // OK leave it open, so that the loop always ends.
  void RunModal() override {
    Show(true);
    ended_ = false;
    events_.OnWindowCommand(IDOK);
    if (!ended_) events_.OnWindowCommand(IDCANCEL);
  }
  void EndModal() override { ended_ = true; }
  void DefaultPaint() override {}
  void DrawIcon(int, int, HICON) override {}

 private:
  struct Item {
    int id;
    ControlClass control_class;
    std::string text;
  };
  Item* Find(int id) {
    for (Item& item : items_)
      if (item.id == id) return &item;
    return nullptr;
  }

  WindowEvents& events_;
  std::string caption_;
  std::vector<Item> items_;
  bool visible_ = false;
  bool written_ = false;
  bool ended_ = false;
};

// Windows have no owner on the console, and none is ever active.
class Console : public WindowBackend {
 public:
  bool DisplayLost() const override { return false; }
  std::unique_ptr<WindowPeer> CreateWindowPeer(const DialogTemplate& templ, WindowEvents& events,
                                               WindowPeer*) override {
    return std::make_unique<ConsolePeer>(templ, events);
  }
  void RunMessageBox(std::string_view caption, std::string_view text, WindowPeer*) override {
    std::string line(caption);
    line += ": ";
    line += text;
    WriteLines(line);
  }
  WindowPeer* ActiveWindow() override { return nullptr; }
  void SetWaitCursor(bool) override {}
};

}  // namespace

WindowBackend& ConsoleBackend() {
  static Console console;
  return console;
}
