/*
 * Ties a GDI font's lifetime to one object.
 */
#include "win32/font.h"

namespace qv590::win32 {

// The minus sign selects character height; a positive value would mean cell height.
Font::Font(const wchar_t* face, int pixelHeight)
    : font_(CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face)) {}

Font::~Font() {
  if (font_ != nullptr) DeleteObject(font_);
}

}  // namespace qv590::win32
