/*
 * Reads and changes a list view through structures placed in the memory of the process that owns
 * it, because the common control messages used here carry pointers that Windows does not translate
 * between processes. A request is built locally, copied over, sent with a time limit, and its
 * result copied back. Row and column counts need no buffer, since they travel in the message
 * result itself.
 */
#include "tests/support/windows/list_view_reader.h"

#include <commctrl.h>

#include <cstddef>
#include <vector>

#include "tests/support/windows/remote_buffer.h"

namespace qv590::testing {
namespace {

constexpr size_t kTextCapacity = 512;  // characters

// The request structure, then the text, in one remote allocation.
template <typename Request>
std::wstring AskForText(HWND listView, UINT message, WPARAM index, Request request, LPWSTR Request::*text,
                        int Request::*capacity, Request* answered = nullptr) {
  RemoteBuffer remote(listView, sizeof(Request) + kTextCapacity * sizeof(wchar_t));
  if (!remote.Ready()) return {};
  // The pointer must be valid in the other process, so it is the remote address just behind the
  // structure, not one of ours.
  request.*text = reinterpret_cast<LPWSTR>(remote.Address(sizeof(Request)));
  request.*capacity = static_cast<int>(kTextCapacity);
  const wchar_t empty = L'\0';
  // Writing a terminator first makes the text read as empty if the control answers without filling
  // it in.
  if (!remote.Write(0, &request, sizeof request) || !remote.Write(sizeof(Request), &empty, sizeof empty)) return {};
  DWORD_PTR ignored = 0;
  if (SendMessageTimeoutW(listView, message, index, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG, 5000,
                          &ignored) == 0) {
    return {};
  }
  std::vector<wchar_t> buffer(kTextCapacity, L'\0');
  if (!remote.Read(sizeof(Request), buffer.data(), buffer.size() * sizeof(wchar_t))) return {};
  if (answered != nullptr) remote.Read(0, answered, sizeof(Request));
  // All 512 characters are copied back whatever the text's length; ending the last one bounds the
  // string at 511 even if no terminator came.
  buffer.back() = L'\0';
  return std::wstring(buffer.data());
}

}  // namespace

int ListViewRowCount(HWND listView) { return static_cast<int>(SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0)); }

int ListViewColumnCount(HWND listView) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETHEADER, 0, 0));
  return header == nullptr ? 0 : static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

std::wstring ListViewCell(HWND listView, int row, int column) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  return AskForText(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), item, &LVITEMW::pszText,
                    &LVITEMW::cchTextMax);
}

ListViewColumnInfo ListViewColumn(HWND listView, int column) {
  LVCOLUMNW request{};
  request.mask = LVCF_TEXT | LVCF_WIDTH;
  LVCOLUMNW answered{};
  std::wstring caption = AskForText(listView, LVM_GETCOLUMNW, static_cast<WPARAM>(column), request, &LVCOLUMNW::pszText,
                                    &LVCOLUMNW::cchTextMax, &answered);
  // The width comes from the structure the control filled in; it stays 0 when the request fails.
  return ListViewColumnInfo{caption, answered.cx};
}

bool SelectListViewRow(HWND listView, int row) {
  RemoteBuffer remote(listView, sizeof(LVITEMW));
  if (!remote.Ready()) return false;
  const auto set = [&](WPARAM index, UINT state) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = state;
    DWORD_PTR result = 0;
    return remote.Write(0, &item, sizeof item) &&
           SendMessageTimeoutW(listView, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(remote.Address()),
                               SMTO_ABORTIFHUNG, 5000, &result) != 0 &&
           result != 0;
  };
  // Index -1 addresses every row, so the first call clears selection and focus everywhere and the
  // second sets them on the one row. If clearing fails, the row is not touched.
  return set(static_cast<WPARAM>(-1), 0) && set(static_cast<WPARAM>(row), LVIS_SELECTED | LVIS_FOCUSED);
}

}  // namespace qv590::testing
