// Dialog templates 102 (the information dialog) and 113 (the progress window),
// in dialog units. Both exist in Italian only.
#include "ui/program_resources.h"
#include "ui/resource.h"

namespace {

constexpr DWORD kStaticCentred = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER;  // 0x50020001

const DialogItemTemplate kInfoItems[] = {
    {IDOK, ControlClass::Button, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
     64, 47, 50, 14},
    {IDC_STATIC, ControlClass::Static, "Programma di supporto a Brivanto", kStaticCentred, 0, 0, 7,
     7, 171, 8},
    {IDC_STATIC, ControlClass::Static, "Support Program for Brivanto", kStaticCentred, 0, 0, 7, 18,
     171, 8},
    {IDC_STATIC, ControlClass::Static, "Hilfsprogramm zu Brivanto", kStaticCentred, 0, 0, 7, 29,
     171, 8},
};

const DialogTemplate kInfoDialog = {
    IDD_INFO,
    /*extended=*/true,
    LANG_ITALIAN,
    /*help_id=*/0,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,  // 0x90C800C0
    WS_EX_APPWINDOW,
    0,
    0,
    185,
    68,
    "Aggiornamento da Internet",
    8,
    "MS Sans Serif",
    /*font_weight=*/0,
    /*italic=*/false,
    /*charset=*/1,
    kInfoItems,
};

// "Messaggio" is a placeholder: initialisation empties it before the window shows.
const DialogItemTemplate kProgressItems[] = {
    {IDC_MESSAGE, ControlClass::Static, "Messaggio", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, 0,
     0, 7, 7, 172, 46},
};

const DialogTemplate kProgressDialog = {
    IDD_PROGRESS,
    /*extended=*/false,
    LANG_ITALIAN,
    /*help_id=*/0,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,  // 0x80C800C0: created hidden
    0,
    0,
    0,
    186,
    60,
    "Attendere...",
    8,
    "MS Sans Serif",
    0,
    false,
    1,
    kProgressItems,
};

const DialogTemplate* const kTemplates[] = {&kInfoDialog, &kProgressDialog};  // in ascending order

}  // namespace

const DialogTemplate* ProgramDialogTemplate(UINT id) {
  for (const DialogTemplate* templ : kTemplates)
    if (templ->id == id) return templ;
  return nullptr;
}

std::vector<UINT> ProgramDialogIds() {
  std::vector<UINT> ids;
  for (const DialogTemplate* templ : kTemplates) ids.push_back(templ->id);
  return ids;
}
