#pragma once
// How Form1's list shows the line table: each column's caption and width, in the table's column order.
#include <iterator>

#include "console/line_status_table.h"

namespace qv590::console {

struct LineListColumn {
  const wchar_t* caption;
  int width;  // pixels in the report view
};

inline constexpr LineListColumn kLineListColumns[] = {
    {L"Line ID", 80},    {L"Device State", 80}, {L"CPU Version", 100},       {L"Line State", 110},
    {L"Caller ID", 140}, {L"Dial Number", 140}, {L"Collateral Dialed", 110}, {L"Talk Duration", 90},
    {L"Device ID", 120},
};
static_assert(std::size(kLineListColumns) == LineStatusTable::kColumns, "one caption and width per column");

}  // namespace qv590::console
