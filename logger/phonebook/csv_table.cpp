#include "logger/phonebook/csv_table.h"

namespace qv590::phonebook {

char CsvSeparator(std::string_view text) {
  std::size_t commas = 0, semicolons = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"')
      quoted = !quoted;  // a doubled quote toggles twice: no change
    else if (quoted)
      continue;
    else if (c == '\r' || c == '\n')
      break;
    else if (c == ',')
      ++commas;
    else if (c == ';')
      ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text) {
  const char separator = CsvSeparator(text);
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  bool quoted = false;
  bool fieldStarted = false;  // the record has something, so an end of line ends a record, not a blank line
  const auto endField = [&] {
    record.push_back(std::move(field));
    field.clear();
  };
  const auto endRecord = [&] {
    if (fieldStarted || !record.empty()) {
      endField();
      records.push_back(std::move(record));
    }
    record.clear();
    fieldStarted = false;
  };
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (at + 1 < text.size() && text[at + 1] == '"') {
        field += '"';
        ++at;
      } else {
        quoted = false;
      }
    } else if (c == '"' && field.empty()) {
      // Only an opening quote starts a quoted field; a quote inside an unquoted one is an ordinary character.
      quoted = true;
      fieldStarted = true;
    } else if (c == separator) {
      endField();
      fieldStarted = true;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      endRecord();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (quoted) return std::nullopt;
  endRecord();
  return records;
}

}  // namespace qv590::phonebook
