/*
 * Checks how the URL setting is read from and written to url.usb beside the program. Load shows
 * the stored text in the view's field, the view reports that as a change, and the change handler
 * calls Save, which sets UrlBase and rewrites the file. A load therefore also normalises the
 * stored file. UrlBase follows the field even when the file can't be reached, because the path is
 * unknown, too long or not writable.
 */
#include "logger/core/url_setting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "logger/core/app_directory.h"
#include "tests/support/logger/fake_logger_view.h"
#include "tests/support/logger/posix_logger_platform.h"

namespace qv590::logger {
namespace {

using testing::FakeLoggerView;
using testing::PosixLoggerPlatform;
using testing::ReadWholeFile;
using testing::TemporaryFolder;
using testing::WriteWholeFile;

// The result has no trailing separator, so callers add one before a file name. An empty result
// means that there was no backslash to cut at, and the drive root comes out as a bare "C:".
TEST(AppDirectory, IsTheProgramPathCutBeforeItsLastSeparator) {
  struct Case {
    const wchar_t* modulePath;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"C:\\Tools\\log.exe", L"C:\\Tools"},
      {L"C:\\log.exe", L"C:"},
      {L"\\\\server\\share\\a b\\Ringbook.exe", L"\\\\server\\share\\a b"},
      {L"C:\\Tools\\", L"C:\\Tools"},
      {L"C:/Tools/log.exe", L""},  // only '\' separates
      {L"log.exe", L""},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(AppDirectory(c.modulePath), c.expected) << c.modulePath;
}

TEST(ReplacementPath, IsBesideTheFileWithANameOfTheSameLength) {
  struct Case {
    const wchar_t* path;
    const wchar_t* expected;
  };
  // Only the last character changes, to '~', or to '_' where it is '~' already, so that the result
  // always differs from the path. With the length unchanged, a path that fits a buffer has a
  // replacement path that fits it too.
  const Case cases[] = {
      {L"C:\\Tools\\url.usb", L"C:\\Tools\\url.us~"},
      {L"C:\\Tools\\a~", L"C:\\Tools\\a_"},
      {L"\\url.usb", L"\\url.us~"},
      {L"u", L"~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplacementPath(c.path), c.expected) << c.path;
    // The replacement must stay in the same folder as the file, also where there is no folder
    // part, as for "u".
    EXPECT_EQ(AppDirectory(ReplacementPath(c.path)), AppDirectory(c.path)) << c.path;
  }
}

// The dialog: its OpenUrl change notification saves, as every change of the field does.
class UrlSettingTest : public ::testing::Test {
 protected:
  UrlSettingTest() {
    // Without this handler Load would only fill the field: neither UrlBase nor the file would
    // follow. It captures the fixture, whose url member is built before any test body can trigger
    // it.
    view.onUrlChanged = [this](const std::wstring& text) { url.Save(text); };
  }
  std::filesystem::path SettingFile() const { return folder.path() / "url.usb"; }

  // The order of these members matters: platform is built from folder's path and url from
  // platform, and they are destroyed in reverse.
  TemporaryFolder folder;
  PosixLoggerPlatform platform{folder.path()};
  FakeLoggerView view;
  UrlSetting url{platform};
};

TEST_F(UrlSettingTest, TheSettingFileLivesBesideTheProgram) {
  platform.modulePath = L"C:\\Tools\\log.exe";
  url.Load(view);
  url.Save(L"x");
  ASSERT_EQ(platform.readPaths.size(), 1u);
  EXPECT_EQ(platform.readPaths[0], L"C:\\Tools\\url.usb");
  // A count of one, though Load ran before Save, shows that this load wrote nothing.
  ASSERT_EQ(platform.replacedPaths.size(), 1u);
  EXPECT_EQ(platform.replacedPaths[0], L"C:\\Tools\\url.usb");
}

TEST_F(UrlSettingTest, LoadWithoutASettingFileLeavesEverythingEmptyAndCreatesNothing) {
  url.Load(view);
  // The field is not even set to an empty text, so no change is reported. A report would reach
  // Save and create the file.
  EXPECT_EQ(view.texts.count(LoggerField::OpenUrl), 0u);
  EXPECT_EQ(url.UrlBase(), "");
  EXPECT_FALSE(std::filesystem::exists(SettingFile()));
}

TEST_F(UrlSettingTest, LoadShowsTheStoredTextAndWritesBackWhatUrlBaseKeeps) {
  struct Case {
    const char* what;
    std::string stored;
    std::wstring field;
    std::string urlBase;  // also the rewritten file's content
  };
  // The letters run through the alphabet, so a text cut at the wrong end or shifted by one would
  // not compare equal, as a row of one letter might.
  const std::string long300 = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
    return text;
  }();
  // The 300 bytes are cut twice: Load shows the first 255, then Save, called for that change,
  // keeps 254 of them and the file shrinks to that. In the NUL case the explicit length of 13 (8 +
  // 1 + 4) is needed, as the string would otherwise end at the NUL and lose "junk".
  const Case cases[] = {
      {"empty file", "", L"", ""},
      {"plain address", "http://crm.example/in", L"http://crm.example/in", "http://crm.example/in"},
      {"300 bytes", long300, std::wstring(long300.begin(), long300.begin() + 255), long300.substr(0, 254)},
      {"NUL inside", std::string("http://a\0junk", 13), L"http://a", "http://a"},
      {"non-ASCII bytes", "http://x/\xE9\xFC", L"http://x/\u00E9\u00FC", "http://x/\xE9\xFC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryFolder caseFolder;
    PosixLoggerPlatform casePlatform{caseFolder.path()};
    FakeLoggerView caseView;
    UrlSetting caseUrl{casePlatform};
    caseView.onUrlChanged = [&caseUrl](const std::wstring& text) { caseUrl.Save(text); };
    WriteWholeFile(caseFolder.path() / "url.usb", c.stored);

    caseUrl.Load(caseView);

    EXPECT_EQ(caseView.FieldText(LoggerField::OpenUrl), c.field);
    // One set is enough: saving must not write the shortened text back into the field, which would
    // report another change.
    EXPECT_EQ(caseView.texts.count(LoggerField::OpenUrl), 1u);
    EXPECT_EQ(caseUrl.UrlBase(), c.urlBase);
    EXPECT_EQ(ReadWholeFile(caseFolder.path() / "url.usb"), c.urlBase);
  }
}

TEST_F(UrlSettingTest, EachKeystrokeRewritesTheFileWithExactlyTheFieldText) {
  for (const std::wstring text : {L"h", L"ht", L"htt"}) {
    view.SetFieldText(LoggerField::OpenUrl, text);
    // Copying wide characters one by one into bytes is right for these ASCII texts only.
    EXPECT_EQ(ReadWholeFile(SettingFile()), std::string(text.begin(), text.end()));
  }
  // Each change replaces the file once; nothing is gathered up for a later write.
  EXPECT_EQ(platform.replacedPaths.size(), 3u);
  EXPECT_EQ(url.UrlBase(), "htt");
}

TEST_F(UrlSettingTest, ClearingTheFieldLeavesAnEmptySettingFile) {
  view.SetFieldText(LoggerField::OpenUrl, L"http://a");
  view.SetFieldText(LoggerField::OpenUrl, L"");
  ASSERT_TRUE(std::filesystem::exists(SettingFile()));
  EXPECT_EQ(std::filesystem::file_size(SettingFile()), 0u);
  EXPECT_EQ(url.UrlBase(), "");
}

TEST_F(UrlSettingTest, SaveKeepsTheFirst254BytesInTheSystemCodePage) {
  // The field holds 256 characters, and the last two are dropped from both UrlBase and the file.
  view.SetFieldText(LoggerField::OpenUrl, std::wstring(254, L'x') + L"yz");
  EXPECT_EQ(url.UrlBase(), std::string(254, 'x'));
  EXPECT_EQ(ReadWholeFile(SettingFile()), std::string(254, 'x'));

  view.SetFieldText(LoggerField::OpenUrl, L"http://\u00E9/\u4E2D");  // the Latin-1 page holds the first only
  // A character the code page lacks becomes '?', so UrlBase can differ from what the field shows.
  EXPECT_EQ(url.UrlBase(), "http://\xE9/?");
  EXPECT_EQ(ReadWholeFile(SettingFile()), "http://\xE9/?");
}

// A double-byte code page in the manner of 932: ASCII takes one byte, everything else a lead and a trail byte.
class DoubleBytePlatform : public PosixLoggerPlatform {
 public:
  using PosixLoggerPlatform::PosixLoggerPlatform;
  std::string NarrowAnsi(std::wstring_view text) override {
    std::string bytes;
    for (const wchar_t c : text) {
      if (c < 0x80) {
        bytes.push_back(static_cast<char>(c));
      } else {
        bytes.push_back(static_cast<char>(0x82));
        // The low six bits make the trail byte, so U+3042 gives 0x40 + 0x02 and the pair 82 42
        // that the test below expects.
        bytes.push_back(static_cast<char>(0x40 + (c & 0x3F)));
      }
    }
    return bytes;
  }
};

TEST(UrlSettingDoubleByte, TheCutTo254BytesNeverSplitsACharacter) {
  struct Case {
    std::wstring field;
    std::string urlBase;
  };
  const std::string x253(253, 'x');
  // After 253 bytes one is left, too few for a two-byte character, so the result stays at 253.
  // After 252 the character fits exactly and the "z" behind it is dropped.
  const Case cases[] = {
      {std::wstring(253, L'x') + L"\u3042", x253},  // 255 bytes: the split character is left out whole
      {std::wstring(252, L'x') + L"\u3042z", std::string(252, 'x') + "\x82\x42"},  // 254 bytes up to it
      {std::wstring(253, L'x') + L"z\u3042", x253 + "z"},
      {std::wstring(253, L'x') + L"\u3042\u3042", x253},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    DoubleBytePlatform platform{folder.path()};
    UrlSetting url{platform};
    // Save is called directly, with no view, as only the cut matters here.
    url.Save(c.field);
    EXPECT_EQ(url.UrlBase(), c.urlBase);
    EXPECT_EQ(ReadWholeFile(folder.path() / "url.usb"), url.UrlBase());
    EXPECT_LE(url.UrlBase().size(), kUrlBaseLimit);
  }
}

TEST(UrlSettingUnknownFolder, NeitherReadsNorWritesTheSettingFileButUrlBaseFollowsTheField) {
  TemporaryFolder folder;
  // The stored file is there to be found, so the unchanged content at the end shows that it was
  // left alone rather than missing.
  WriteWholeFile(folder.path() / "url.usb", "http://stored");
  PosixLoggerPlatform platform{folder.path()};
  // No module path means that no folder can be derived from it, and so no setting path.
  platform.modulePath = std::nullopt;
  FakeLoggerView view;
  UrlSetting url{platform};
  view.onUrlChanged = [&url](const std::wstring& text) { url.Save(text); };

  url.Load(view);
  view.SetFieldText(LoggerField::OpenUrl, L"http://typed");

  EXPECT_TRUE(platform.readPaths.empty());
  EXPECT_TRUE(platform.replacedPaths.empty());
  EXPECT_EQ(url.UrlBase(), "http://typed");
  EXPECT_EQ(ReadWholeFile(folder.path() / "url.usb"), "http://stored");
}

TEST_F(UrlSettingTest, AFolderThatCannotBeWrittenLeavesNoFileButUrlBaseFollowsTheField) {
  platform.modulePath = testing::WindowsStylePath(folder.path() / "missing") + L"\\Ringbook.exe";
  view.SetFieldText(LoggerField::OpenUrl, L"http://a");
  EXPECT_EQ(url.UrlBase(), "http://a");
  // The write was attempted, and its failure did not undo UrlBase. The empty folder below shows
  // that no replacement file stayed behind either.
  EXPECT_EQ(platform.replacedPaths.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A program folder whose url.usb path (terminator included) needs exactly `pathBufferChars` characters.
std::filesystem::path FolderForSettingPathOf(const std::filesystem::path& root, std::size_t pathBufferChars) {
  return testing::FolderForPathLength(root, L"\\url.usb", pathBufferChars);
}

TEST(UrlSettingPathLength, ASettingPathBeyondThePathBufferIsNeitherReadNorWritten) {
  struct Case {
    std::size_t pathBufferChars;
    bool used;
  };
  // The size counts the terminator, so a path that fills the buffer exactly is used and one
  // character more is not. The longer path must not be cut to fit, as it would then name another
  // file.
  for (const Case c : {Case{kPathBufferSize, true}, Case{kPathBufferSize + 1, false}}) {
    SCOPED_TRACE(c.pathBufferChars);
    TemporaryFolder root;
    const std::filesystem::path folder = FolderForSettingPathOf(root.path(), c.pathBufferChars);
    WriteWholeFile(folder / "url.usb", "http://stored");
    PosixLoggerPlatform platform{folder};
    FakeLoggerView view;
    UrlSetting url{platform};
    view.onUrlChanged = [&url](const std::wstring& text) { url.Save(text); };

    url.Load(view);
    EXPECT_EQ(view.FieldText(LoggerField::OpenUrl), c.used ? L"http://stored" : L"");
    view.SetFieldText(LoggerField::OpenUrl, L"http://typed");

    EXPECT_EQ(url.UrlBase(), "http://typed");
    // In the longer case the file keeps its stored text although the typed one reached UrlBase, so
    // the write was skipped, not just the read.
    EXPECT_EQ(ReadWholeFile(folder / "url.usb"), c.used ? "http://typed" : "http://stored");
  }
}

}  // namespace
}  // namespace qv590::logger
