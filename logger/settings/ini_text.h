#pragma once
// ringbook.ini read from its bytes: UTF-8 with or without a byte order mark (as Notepad saves it), or UTF-16
// LE with one (Notepad's "Unicode"). Sections and keys as the system's profile functions find them: names
// without regard to case, blanks around names and values ignored, one pair of quotes around a value removed,
// the first occurrence of a key in the sections of that name counting. Names are ASCII. Edits keep every other line's
// bytes and write back in the file's own encoding and line ends. The bytes are wiped when it goes: the file may hold a
// password.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::logger {

// A value as the file holds it. readable is false when its bytes are not text in the file's encoding; text
// then shows what could be read, with U+FFFD for the rest.
struct SettingText {
  SettingText(std::wstring value, bool isReadable = true)  // NOLINT(google-explicit-constructor)
      : text(std::move(value)), readable(isReadable) {}
  std::wstring text;
  bool readable;
};

class IniText {
 public:
  enum class Encoding { Utf8, Utf8WithBom, Utf16Le, Unknown };

  explicit IniText(std::string_view bytes);
  ~IniText();
  IniText(const IniText&) = delete;
  IniText& operator=(const IniText&) = delete;

  // Unknown: UTF-16 without a byte order mark, or big-endian; no value is read from such a file.
  Encoding encoding() const { return encoding_; }
  std::optional<SettingText> Value(std::string_view section, std::string_view key) const;
  // key=value after the last key of the first section of that name (a new section at the end when there is
  // none), in place of every line of key in the sections of that name.
  void Set(std::string_view section, std::string_view key, std::wstring_view value);
  // Every line of key in the sections of that name.
  void Remove(std::string_view section, std::string_view key);
  std::string Bytes() const;

 private:
  struct Line {
    std::string raw;   // as in the file, line end included
    std::string text;  // UTF-8 without the line end; bytes that are not text are kept as they are
    bool ended;        // raw has its line end (the file's last line may not)
  };
  struct Parsed {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name;   // the section's or the key's, trimmed
    std::string_view value;  // the key's, trimmed
  };
  static Parsed Parse(std::string_view text);
  bool InSection(std::size_t line, std::string_view section) const;
  void EndLine(Line& line) const;  // gives it the file's line end, if it has none
  std::string Encode(std::string_view utf8) const;

  Encoding encoding_ = Encoding::Utf8;
  std::vector<Line> lines_;
  std::string lineEnd_ = "\r\n";  // the file's own, for added lines
};

}  // namespace qv590::logger
