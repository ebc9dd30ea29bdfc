// The framework's basic types and constants, as the program's own code spells them.
#pragma once

#include <cstdint>

using BOOL = int32_t;  // 32-bit boolean
using UINT = uint32_t;
using DWORD = uint32_t;
using DWORD_PTR = uintptr_t;
using WPARAM = uint32_t;  // 32 bits on the wire: the host reads them as such
using LPARAM = int32_t;
using LRESULT = intptr_t;
using INTERNET_PORT = uint16_t;
using HWND = uint32_t;  // a window handle as the host hands it to us: 32 bits

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Dialog end codes.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

// Message box styles.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;

constexpr UINT WM_USER = 0x0400;

// Window icon kinds.
constexpr int ICON_SMALL = 0;
constexpr int ICON_BIG = 1;

constexpr int IDC_STATIC = -1;
