/*
 * Turns a table of control descriptions into child windows. Each row is first resolved to a
 * rectangle in the parent's client coordinates and a visibility, measuring its text where a size
 * is missing and looking up its frame in the same table, and only then created.
 */
#include "win32/control_table.h"

#include <algorithm>

namespace qv590::win32 {
namespace {

SIZE FitText(HWND parent, const wchar_t* text, HFONT font) {
  RECT bounds{};
  HDC dc = GetDC(parent);
  // Measuring uses whatever font the device context holds, so the control's font goes in first and
  // the previous one returns before release.
  HGDIOBJ previous = SelectObject(dc, font);
  DrawTextW(dc, text, -1, &bounds, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, previous);
  ReleaseDC(parent, dc);
  return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// The first row with the id wins; without a match the entry is placed relative to the window.
const ControlSpec* FindFrame(std::span<const ControlSpec> table, int id) {
  const auto found =
      std::find_if(table.begin(), table.end(), [id](const ControlSpec& entry) { return entry.id == id; });
  return found == table.end() ? nullptr : &*found;
}

struct Placement {
  RECT rect;
  bool visible;
};

Placement Place(HWND parent, std::span<const ControlSpec> table, const ControlSpec& entry, HFONT font) {
  SIZE size{entry.width, entry.height};
  // Each zero is fitted separately: width 80 with height 0 keeps 80 and measures only the height.
  if (size.cx == 0 || size.cy == 0) {
    const SIZE fitted = FitText(parent, entry.text, font);
    if (size.cx == 0) size.cx = fitted.cx;
    if (size.cy == 0) size.cy = fitted.cy;
  }
  RECT rect{entry.left, entry.top, entry.left + size.cx, entry.top + size.cy};
  bool visible = true;
  if (const ControlSpec* frame = entry.frame != 0 ? FindFrame(table, entry.frame) : nullptr) {
    // Tested while the rectangle is still relative to the frame: in a frame 200 wide, a left edge
    // of 199 shows and 200 is hidden.
    visible = rect.left < frame->width && rect.top < frame->height && rect.right > 0 && rect.bottom > 0;
    OffsetRect(&rect, frame->left, frame->top);
  }
  return Placement{rect, visible};
}

}  // namespace

bool CreateControls(HWND parent, std::span<const ControlSpec> table, HFONT font) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  for (const ControlSpec& entry : table) {
    const Placement place = Place(parent, table, entry, font);
    const DWORD style = entry.style | WS_CHILD | (place.visible ? WS_VISIBLE : 0);
    HWND control = CreateWindowExW(entry.exStyle, entry.className, entry.text, style, place.rect.left, place.rect.top,
                                   place.rect.right - place.rect.left, place.rect.bottom - place.rect.top, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(entry.id)), instance, nullptr);
    // The first failure ends the work; controls already created stay with the parent.
    if (control == nullptr) return false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return true;
}

}  // namespace qv590::win32
