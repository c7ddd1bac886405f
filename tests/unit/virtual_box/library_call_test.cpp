// The library's operations, listed once for the library and the box: as the exports file names them, and each
// call as it travels and stands in the box's journal.
#include "virtual_box/protocol/library_call.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "virtual_box/protocol/text.h"

namespace qv590::box {
namespace {

// One export of the .def: "QV590_GetCallerID@16", perhaps followed by "@4" (its ordinal).
struct DefExport {
  std::string name;
  // Empty when the name has no "@" suffix, and then the test skips the check. A suffix that is not
  // a number from 0 to 1024 becomes -1, which fails the comparison instead of passing as absent.
  std::optional<int> argumentBytes;
  // Empty when the line gives no ordinal; -1 when it gives one that is not a number from 1 to
  // 65535.
  std::optional<int> ordinal;
};

// A file that cannot be opened yields an empty list, which the size check in the test below then
// reports. Lines before EXPORTS are skipped and each non-blank line after it counts as an export,
// so that section has to be the last one.
std::vector<DefExport> ReadDefExports(const char* path) {
  std::ifstream file(path);
  std::vector<DefExport> exports;
  bool inExports = false;
  for (std::string line; std::getline(file, line);) {
    // Without a semicolon find gives npos, and substr then keeps the whole line.
    const std::string_view text = std::string_view(line).substr(0, line.find(';'));  // comments
    const auto words = SplitWords(text);
    if (words.empty()) continue;
    if (!inExports) {
      // The heading only switches the mode; the continue below keeps it from being listed as an
      // export.
      inExports = words[0] == "EXPORTS";
      continue;
    }
    DefExport entry;
    const std::size_t at = words[0].find('@');
    // Copied into a string because the words are views into line, which the next getline
    // overwrites. "QV590_GetCallerID@16" gives the name "QV590_GetCallerID" here and 16 argument
    // bytes below.
    entry.name = std::string(words[0].substr(0, at));
    if (at != std::string_view::npos) {
      entry.argumentBytes = static_cast<int>(ParseInteger(words[0].substr(at + 1), 0, 1024).value_or(-1));
    }
    for (std::size_t i = 1; i < words.size(); ++i) {
      std::string_view ordinal = words[i];
      // Both spellings are read: "@ 4" takes the number from the next word and steps over it, "@4"
      // drops the sign. A lone "@" at the end leaves an empty number, which becomes -1.
      if (ordinal == "@" && i + 1 < words.size())
        ordinal = words[++i];
      else if (ordinal.starts_with('@'))
        ordinal.remove_prefix(1);
      else
        continue;  // NONAME, PRIVATE, ...
      entry.ordinal = static_cast<int>(ParseInteger(ordinal, 1, 65535).value_or(-1));
    }
    exports.push_back(entry);
  }
  return exports;
}

TEST(LibraryOperations, AreTheExportsOfTheDefFileInItsOrder) {
  const std::vector<DefExport> exports = ReadDefExports(QV590_DEVICE_DEF_FILE);
  // Has to stop the test on a mismatch, because the loop uses the index of an export to look into
  // kOperations.
  ASSERT_EQ(exports.size(), kOperations.size()) << QV590_DEVICE_DEF_FILE;
  EXPECT_EQ(kOperations.size(), 17u);
  for (std::size_t i = 0; i < exports.size(); ++i) {
    const OperationInfo& operation = kOperations[i];
    EXPECT_EQ(exports[i].name, operation.name) << "export " << i + 1;
    // __stdcall decoration: four bytes for each 32-bit word of the C arguments.
    if (exports[i].argumentBytes) {
      EXPECT_EQ(*exports[i].argumentBytes, operation.stackBytes) << operation.name;
    }
    if (exports[i].ordinal) {
      // Ordinals count from 1 and the table from 0, so the export at index 3 must carry ordinal 4.
      EXPECT_EQ(*exports[i].ordinal, static_cast<int>(i + 1)) << operation.name;
    }
    // Ties the enumerators to the table: an operation's numeric value is its position in
    // kOperations. Reordering one without the other, or without the .def file, fails here.
    EXPECT_EQ(FindOperation(operation.name), static_cast<Operation>(i));
  }
}

TEST(LibraryCall, EveryOperationTravelsAsItsJournalLineAndReadsBackAsItself) {
  struct Case {
    LibraryCall call;
    const char* line;
  };
  // Lines such as -1 and 70000 are included because the text form carries any 32-bit number;
  // whether the box accepts it is decided by ValuesAccepted. A window is written in lower-case
  // hex, and SetParameter also carries its result after the arrow.
  const Case cases[] = {
      {{.operation = Operation::InitDevice, .window = 0x1234a}, "QV590_InitDevice 0x1234a"},
      {{.operation = Operation::InitDevice, .window = 0xFFFF80001234ABCDull}, "QV590_InitDevice 0xffff80001234abcd"},
      {{.operation = Operation::GetDevice}, "QV590_GetDevice"},
      {{.operation = Operation::FreeDevice}, "QV590_FreeDevice"},
      {{.operation = Operation::GetCallerID, .line = 3}, "QV590_GetCallerID 3"},
      {{.operation = Operation::GetDialDigit, .line = -1}, "QV590_GetDialDigit -1"},
      {{.operation = Operation::GetCollateralDialDigit, .line = 2}, "QV590_GetCollateralDialDigit 2"},
      {{.operation = Operation::GetRingIndex, .line = 70000}, "QV590_GetRingIndex 70000"},
      {{.operation = Operation::GetCPUVersion, .line = 0}, "QV590_GetCPUVersion 0"},
      {{.operation = Operation::GetCPUID, .line = 1}, "QV590_GetCPUID 1"},
      {{.operation = Operation::ReadParameter, .line = 2}, "QV590_ReadParameter 2"},
      {{.operation = Operation::GetParameter, .line = 3}, "QV590_GetParameter 3"},
      {{.operation = Operation::SetParameter, .line = 0, .parameters = {10, 20, 30, 40, 50, -60}, .result = 0},
       "QV590_SetParameter 0 10 20 30 40 50 -60 -> 0"},
      {{.operation = Operation::SetParameter, .line = 1, .parameters = {10, 20, 30, 40, 50, 60}, .result = 1},
       "QV590_SetParameter 1 10 20 30 40 50 60 -> 1"},
      {{.operation = Operation::SetLED, .line = -1, .value = INT32_MAX}, "QV590_SetLED -1 2147483647"},
      {{.operation = Operation::SetBusy, .line = 2, .value = 0}, "QV590_SetBusy 2 0"},
      {{.operation = Operation::ShowCollateralPhoneDialed, .value = 1}, "QV590_ShowCollateralPhoneDialed 1"},
      {{.operation = Operation::SetDialOutStartTalkingTime, .value = 5}, "QV590_SetDialOutStartTalkingTime 5"},
      {{.operation = Operation::SetRingOffTime, .value = INT32_MIN}, "QV590_SetRingOffTime -2147483648"},
  };
  // Makes the table complete by force: 19 cases cover the 17 operations, InitDevice and
  // SetParameter having two each, and a new operation fails the count until it gets a case.
  std::set<Operation> covered;
  for (const Case& c : cases) {
    // Fresh for each case, since AppendCall adds to what the string already holds.
    std::string text;
    AppendCall(text, c.call);
    EXPECT_EQ(text, c.line);
    const ParsedCall parsed = ParseCall(c.line);
    ASSERT_TRUE(parsed.call.has_value()) << c.line << ": " << parsed.error;
    EXPECT_TRUE(*parsed.call == c.call) << c.line;
    covered.insert(c.call.operation);
  }
  EXPECT_EQ(covered.size(), kOperations.size()) << "a case for every operation";
  // Only what travels counts: a member the operation does not send makes no difference.
  EXPECT_TRUE((LibraryCall{.operation = Operation::GetDevice, .line = 3}) == LibraryCall{});
  // The counterpart to the line above: SetLED does send its value, so 1 and 2 make different
  // calls.
  EXPECT_FALSE((LibraryCall{.operation = Operation::SetLED, .line = 0, .value = 1}) ==
               (LibraryCall{.operation = Operation::SetLED, .line = 0, .value = 2}));
}

// The error depends on how far reading gets. A first word that is no operation, compared with
// case, gives "unknown library function"; a known operation with the wrong number or form of
// arguments is named in the message.
TEST(LibraryCall, ALineThatIsNotExactlyACallIsRefused) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Two cases sit just past a limit: 2147483648 is one more than a 32-bit signed number holds, and
  // 0x10000000000000000 is 2 to the power 64, one more than a 64-bit window holds. The
  // SetParameter cases lack the result, use the wrong arrow, or give five values instead of six.
  const Case cases[] = {
      {"", "unknown library function"},
      {"QV590_Explode 1", "unknown library function"},
      {"qv590_setled 0 1", "unknown library function"},
      {"QV590_SetLED 0", "bad arguments to QV590_SetLED"},
      {"QV590_SetLED 0 1 2", "bad arguments to QV590_SetLED"},
      {"QV590_SetLED 0 x", "bad arguments to QV590_SetLED"},
      {"QV590_GetDevice 1", "bad arguments to QV590_GetDevice"},
      {"QV590_GetCallerID +1", "bad arguments to QV590_GetCallerID"},
      {"QV590_SetRingOffTime 2147483648", "bad arguments to QV590_SetRingOffTime"},
      {"QV590_InitDevice 1234", "bad arguments to QV590_InitDevice"},
      {"QV590_InitDevice 0x", "bad arguments to QV590_InitDevice"},
      {"QV590_InitDevice 0xg", "bad arguments to QV590_InitDevice"},
      {"QV590_InitDevice 0x10000000000000000", "bad arguments to QV590_InitDevice"},
      {"QV590_SetParameter 0 10 20 30 40 50 60", "bad arguments to QV590_SetParameter"},
      {"QV590_SetParameter 0 10 20 30 40 50 60 => 1", "bad arguments to QV590_SetParameter"},
      {"QV590_SetParameter 0 10 20 30 40 50 -> 1", "bad arguments to QV590_SetParameter"},
  };
  for (const Case& c : cases) {
    const ParsedCall parsed = ParseCall(c.line);
    EXPECT_FALSE(parsed.call.has_value()) << c.line;
    EXPECT_EQ(parsed.error, c.error) << c.line;
  }
  // Blanks between words are not part of them.
  const ParsedCall spaced = ParseCall(" QV590_SetLED\t0  7 ");
  ASSERT_TRUE(spaced.call.has_value());
  EXPECT_TRUE(*spaced.call == (LibraryCall{.operation = Operation::SetLED, .line = 0, .value = 7}));
}

TEST(LibraryCall, TheBoxActsOnlyOnValuesItAccepts) {
  struct Case {
    LibraryCall call;
    bool accepted;
  };
  // The pairs stand on either side of a bound, for example LED value 10 accepted and 11 refused.
  // ShowCollateralPhoneDialed and SetRingOffTime have no such bound here: 5 and even -1 pass.
  const Case cases[] = {
      {{.operation = Operation::SetLED, .line = 0, .value = 1}, true},
      {{.operation = Operation::SetLED, .line = 3, .value = 10}, true},
      {{.operation = Operation::SetLED, .line = 0, .value = 0}, false},
      {{.operation = Operation::SetLED, .line = 0, .value = 11}, false},
      {{.operation = Operation::SetLED, .line = 4, .value = 1}, false},
      {{.operation = Operation::SetLED, .line = -1, .value = 1}, false},
      {{.operation = Operation::SetBusy, .line = 1, .value = 0}, true},
      {{.operation = Operation::SetBusy, .line = 1, .value = 1}, true},
      {{.operation = Operation::SetBusy, .line = 1, .value = 2}, false},
      {{.operation = Operation::SetBusy, .line = 4, .value = 1}, false},
      {{.operation = Operation::SetParameter, .line = 2, .parameters = {10, 20, 30, 40, 50, 255}}, true},
      {{.operation = Operation::SetParameter, .line = 2, .parameters = {9, 20, 30, 40, 50, 60}}, false},
      {{.operation = Operation::SetParameter, .line = 2, .parameters = {10, 20, 30, 40, 50, 256}}, false},
      {{.operation = Operation::SetParameter, .line = 4, .parameters = {10, 20, 30, 40, 50, 60}}, false},
      {{.operation = Operation::ReadParameter, .line = 3}, true},
      {{.operation = Operation::ReadParameter, .line = 4}, false},
      {{.operation = Operation::ShowCollateralPhoneDialed, .value = 5}, true},
      {{.operation = Operation::SetRingOffTime, .value = -1}, true},
      {{.operation = Operation::GetCallerID, .line = 9}, true},  // nothing to act on
  };
  for (const Case& c : cases) {
    // Built only to name the call in a failure message; the check itself works on the call, not on
    // its text.
    std::string text;
    AppendCall(text, c.call);
    EXPECT_EQ(ValuesAccepted(c.call), c.accepted) << text;
  }
}

}  // namespace
}  // namespace qv590::box
