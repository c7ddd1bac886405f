#pragma once
// A GDI font owned by the window that uses it.
#include <windows.h>

namespace qv590::win32 {

class Font {
 public:
  // Regular weight, ANSI character set; pixelHeight is the character height without internal leading.
  Font(const wchar_t* face, int pixelHeight);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  HFONT Handle() const { return font_; }

 private:
  HFONT font_;
};

}  // namespace qv590::win32
