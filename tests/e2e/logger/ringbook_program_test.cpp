// What Ringbook.exe carries and loads: its version, icon, dialog template and themed common controls.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/windows/box_process.h"
#include "tests/support/windows/ringbook_process.h"
#include "tests/support/windows/unique_handle.h"

namespace qv590::e2e {
namespace {

using namespace qv590::testing;  // the shared test helpers

// Ringbook.exe's resources, read without running it.
class ProgramResources {
 public:
  // Mapped as data and image resources, the file runs no code and pulls in none of its own DLLs. A
  // failed load leaves module_ null, which the destructor checks for.
  ProgramResources()
      : module_(LoadLibraryExW((testing::BinFolder() / L"Ringbook.exe").c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramResources() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // A copy would hold the same module handle and free it a second time.
  ProgramResources(const ProgramResources&) = delete;
  ProgramResources& operator=(const ProgramResources&) = delete;

  // The icon as the program loads it for its window and tray: the image the system picks for this size.
  HICON Icon(int id, int size) const {
    // Without LR_SHARED the icon belongs to the caller, who must call DestroyIcon on it.
    return static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  }

  // Returns a copy, so the bytes outlive the mapped module; the tests below call this on a
  // temporary. A resource that isn't found gives an empty vector, which their size checks turn
  // into a failure.
  std::vector<unsigned char> Bytes(int id, LPCWSTR type) const {
    const HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(id), type);
    if (found == nullptr) return {};
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
    return std::vector<unsigned char>(data, data + SizeofResource(module_, found));
  }

 private:
  HMODULE module_;
};

// Copies rather than casts, because an offset need not be aligned for a WORD. There is no range
// check here: offset + 2 must not exceed the size of bytes.
WORD Word(const std::vector<unsigned char>& bytes, std::size_t offset) {
  WORD value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

DWORD DoubleWord(const std::vector<unsigned char>& bytes, std::size_t offset) {
  DWORD value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

// A NUL-terminated UTF-16 string at offset; offset moves past it.
std::wstring WideString(const std::vector<unsigned char>& bytes, std::size_t& offset) {
  std::wstring text;
  // For "MS Shell Dlg" the loop moves offset by 24 bytes, and the step after it skips the 2-byte
  // terminator.
  for (WORD c; (c = Word(bytes, offset)) != 0; offset += 2) text += static_cast<wchar_t>(c);
  offset += 2;
  return text;
}

TEST(RingbookProgram, CarriesTheProjectVersion) {
  const std::wstring path = (testing::BinFolder() / L"Ringbook.exe").wstring();
  // The size is 0 when the file has no version resource, so an empty buffer means exactly that.
  std::vector<unsigned char> info(GetFileVersionInfoSizeW(path.c_str(), nullptr));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));

  // VerQueryValueW hands back pointers into info: nothing is freed, and info must outlive both
  // fixed and text.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
  // MAKELONG takes the low word first, so minor comes before major: version 1.2 would be
  // 0x00010002.
  EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(QV590_VERSION_MINOR, QV590_VERSION_MAJOR)));
  EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), QV590_VERSION_PATCH);

  wchar_t* text = nullptr;
  // The path picks one string table by language 0409 (US English) and code page 04b0 (Unicode); a
  // table under another key would not be found.
  ASSERT_TRUE(
      VerQueryValueW(info.data(), L"\\StringFileInfo\\040904b0\\FileVersion", reinterpret_cast<void**>(&text), &size));
  EXPECT_EQ(std::wstring(text), QV590_VERSION_TEXT);
}

TEST(RingbookProgram, IconHoldsA32And16PixelImage) {
  const auto group = ProgramResources().Bytes(128, MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_GE(group.size(), 6u);
  const WORD count = Word(group, 4);
  // A 6-byte header and 14 bytes per image: two images make 34 bytes. The exact match also keeps
  // the indexing in the loop within the group.
  ASSERT_EQ(group.size(), 6u + 14u * count);
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    // Width and height are single bytes, so 256 is stored as 0.
    const int width = group[6 + 14 * i] == 0 ? 256 : group[6 + 14 * i];
    EXPECT_EQ(width, group[6 + 14 * i + 1] == 0 ? 256 : group[6 + 14 * i + 1]) << "square images";
    sizes.insert(width);
  }
  // A set, so several images of one size count once, while any further size fails the test.
  EXPECT_EQ(sizes, (std::set<int>{16, 32}));
}

// Colour and alpha, row by row from the top, as 0xAARRGGBB.
std::vector<DWORD> IconPixels(HICON icon, int size) {
  // GetIconInfo creates new bitmaps that must be deleted here; the icon itself stays the caller's.
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAPINFO format{};
  // The negative height asks for rows from the top, so pixel (x, y) is at y * size + x. At 32 bits
  // each pixel fills one DWORD, with no padding between rows.
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<DWORD> pixels(static_cast<std::size_t>(size * size));
  const HDC screen = GetDC(nullptr);
  // A black-and-white icon has no colour bitmap; rows is then 0 and the result is empty.
  const int rows = info.hbmColor != nullptr ? GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size),
                                                        pixels.data(), &format, DIB_RGB_COLORS)
                                            : 0;
  ReleaseDC(nullptr, screen);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  if (rows != size) return {};
  return pixels;
}

// Both images load as the program loads them and keep their colours and their soft, partly transparent edges:
// the telephone's handset, body and display, the gap under the handset, and a corner outside the drawing.
TEST(RingbookProgram, IconLoadsAtBothSizesWithItsColoursAndTransparency) {
  // A marker, not a colour to compare. An argb of 0 is special too: only the alpha is checked
  // then, whatever the colour bits hold.
  constexpr DWORD kPartlyTransparent = 1;  // any alpha between 1 and 254
  struct Pixel {
    int size, x, y;
    DWORD argb;
  };
  const Pixel pixels[] = {
      {32, 0, 0, 0},           {32, 16, 9, 0},
      {32, 16, 5, 0xFF122E55}, {32, 4, 25, 0xFF1F4E8C},
      {32, 7, 16, 0xFFB8F0A0}, {32, 12, 17, 0xFF1A401A},
      {32, 8, 23, 0xFFE8EEF6}, {32, 1, 5, kPartlyTransparent},
      {16, 0, 0, 0},           {16, 8, 4, 0},
      {16, 8, 2, 0xFF122E55},  {16, 2, 12, 0xFF1F4E8C},
      {16, 4, 9, 0xFF7CAE6D},  {16, 1, 8, kPartlyTransparent},
  };
  const ProgramResources resources;
  for (const int size : {32, 16}) {
    SCOPED_TRACE(size);
    const HICON icon = resources.Icon(128, size);
    ASSERT_NE(icon, nullptr);
    const std::vector<DWORD> image = IconPixels(icon, size);
    // The pixels are already copied. Destroying the icon before the next assertion keeps it from
    // leaking when that one returns early.
    DestroyIcon(icon);
    ASSERT_EQ(image.size(), static_cast<std::size_t>(size * size));
    for (const Pixel& pixel : pixels) {
      if (pixel.size != size) continue;
      // For example, (16, 9) in the 32-pixel image is element 9 * 32 + 16 = 304.
      const DWORD found = image[static_cast<std::size_t>(pixel.y * size + pixel.x)];
      if (pixel.argb == kPartlyTransparent) {
        EXPECT_GT(found >> 24, 0u) << pixel.x << "," << pixel.y;
        EXPECT_LT(found >> 24, 255u) << pixel.x << "," << pixel.y;
      } else if (pixel.argb == 0) {
        EXPECT_EQ(found >> 24, 0u) << pixel.x << "," << pixel.y << " is transparent";
      } else {
        EXPECT_EQ(found, pixel.argb) << std::hex << pixel.x << "," << pixel.y;
      }
    }
  }
}

TEST(RingbookProgram, DialogTemplateHasItsSizeStylesCaptionAndFont) {
  const auto dialog = ProgramResources().Bytes(102, MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  // The fixed part of an extended template is 26 bytes; the menu, class, caption and font that
  // follow vary in length.
  ASSERT_GE(dialog.size(), 26u);
  ASSERT_EQ(Word(dialog, 0), 1) << "an extended template";
  ASSERT_EQ(Word(dialog, 2), 0xFFFF);
  const DWORD exStyle = DoubleWord(dialog, 8);
  const DWORD style = DoubleWord(dialog, 12);
  EXPECT_EQ(Word(dialog, 16), 11) << "a group box, five labels and five fields";
  EXPECT_EQ(Word(dialog, 22), 250);
  EXPECT_EQ(Word(dialog, 24), 102);
  // Other style bits may be set as well. DS_SETFONT matters further down: without it the template
  // has no font fields after the caption.
  const DWORD wanted = DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
  EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);

  // Menu and class take one word each only when that word is 0; otherwise a string or an ordinal
  // follows. Hence the assertions: every later offset depends on them.
  std::size_t offset = 26;
  ASSERT_EQ(Word(dialog, offset), 0) << "no menu";
  offset += 2;
  ASSERT_EQ(Word(dialog, offset), 0) << "the standard dialog class";
  offset += 2;
  // Reading the caption also moves offset from 30 to 62, past its 15 characters and terminator,
  // onto the point size.
  EXPECT_EQ(WideString(dialog, offset), L"Ringbook Ver1.1");
  EXPECT_EQ(Word(dialog, offset), 8) << "point size";
  offset += 6;  // size, weight, italic and character set
  EXPECT_EQ(WideString(dialog, offset), L"MS Shell Dlg");
}

TEST(RingbookProgram, LoadsTheThemedCommonControls) {
  ExportBoxPort(FreeLocalPort());  // no box: not whatever box runs on the default port
  TemporaryFolder folder;
  RingbookProcess ringbook(folder.path());
  ASSERT_TRUE(ringbook.Start());
  DWORD processId = 0;
  GetWindowThreadProcessId(ringbook.dialog(), &processId);
  const std::vector<std::wstring> modules = LoadedModules(processId);
  ASSERT_FALSE(modules.empty());
  // Stays empty if no such module is loaded, and both checks below then fail.
  std::wstring commonControls;
  for (const std::wstring& module : modules)
    if (module.find(L"comctl32.dll") != std::wstring::npos) commonControls = module;
  // The manifest's version 6 is loaded from the side-by-side store, not from system32.
  EXPECT_NE(commonControls.find(L"winsxs"), std::wstring::npos)
      << std::string(commonControls.begin(), commonControls.end());
  // The store can also hold the older 5.82 controls, so the folder must name version 6.0 too.
  EXPECT_NE(commonControls.find(L"common-controls_6595b64144ccf1df_6.0"), std::wstring::npos)
      << std::string(commonControls.begin(), commonControls.end());
}

}  // namespace
}  // namespace qv590::e2e
