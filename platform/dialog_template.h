// Dialog templates: a window and its controls as the program's resources
// describe them, positions and sizes in dialog units.
#pragma once

#include <span>

#include "platform/types.h"

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x00000080;
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// Static and button styles (the low bits of a control's style).
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;

// The predefined control classes.
enum class ControlClass : uint16_t { Button = 0x0080, Static = 0x0082 };

// Languages of resources.
constexpr uint16_t LANG_ITALIAN = 1040;

struct DialogItemTemplate {
  int id;  // IDC_STATIC (-1) for a control nobody addresses
  ControlClass control_class;
  const char* text;  // UTF-8
  DWORD style;
  DWORD ex_style;
  DWORD help_id;
  short x, y, cx, cy;
};

struct DialogTemplate {
  UINT id;
  bool extended;  // the extended form (version 1) with help ids and font weight
  uint16_t language;
  DWORD help_id;
  DWORD style;
  DWORD ex_style;
  short x, y, cx, cy;
  const char* caption;  // UTF-8
  int point_size;
  const char* font_face;
  int font_weight;  // 0: the default
  bool italic;
  int charset;
  std::span<const DialogItemTemplate> items;  // in tab order
};
