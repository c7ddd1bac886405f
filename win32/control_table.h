#pragma once
// Child controls created from one table of fixed places instead of one CreateWindowEx call each.
#include <windows.h>

#include <span>

namespace qv590::win32 {

struct ControlSpec {
  int id;
  const wchar_t* className;
  const wchar_t* text;
  int frame;                     // id of the enclosing group frame (an earlier row), or 0 for the window's client area
  int left, top, width, height;  // relative to the frame; width and height 0: fit the text
  DWORD style;                   // WS_CHILD and WS_VISIBLE are added
  DWORD exStyle;
};

// Creates the controls in table order, which is also their Tab order. A control placed inside a frame becomes
// a child of the window at the frame's origin plus its offset; one lying wholly outside its frame is clipped
// away by it, so it is created hidden. Every control gets the given font.
bool CreateControls(HWND parent, std::span<const ControlSpec> table, HFONT font);

}  // namespace qv590::win32
