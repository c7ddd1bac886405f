#pragma once
// The records of a CSV text as mail programs write it (RFC 4180 and its common variations): fields separated
// by ',' or ';' (whichever the header line uses more), quoted fields that hold separators, doubled quotes and
// line breaks, and lines ending in CRLF, LF or CR.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv590::phonebook {

using CsvRecord = std::vector<std::string>;

// The separator of the first record: ';' when it has more of them outside quotes than ',', else ','.
char CsvSeparator(std::string_view text);

// Every record, blank lines left out; nullopt when a quoted field is still open at the end of the text.
std::optional<std::vector<CsvRecord>> ParseCsv(std::string_view text);

}  // namespace qv590::phonebook
