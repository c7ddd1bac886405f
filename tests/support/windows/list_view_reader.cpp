#include "tests/support/windows/list_view_reader.h"

#include <commctrl.h>

#include <cstddef>
#include <vector>

#include "tests/support/windows/unique_handle.h"

namespace qv590::testing {
namespace {

constexpr size_t kTextCapacity = 512;  // characters

// Memory in the list view's process, holding one request structure followed by its text buffer.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND owner, size_t size) : size_(size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(owner, &processId);
    process_ = UniqueHandle(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (process_) address_ = VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    if (address_ != nullptr) VirtualFreeEx(process_.Get(), address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  bool Ready() const { return address_ != nullptr; }
  char* Address(size_t offset = 0) const { return static_cast<char*>(address_) + offset; }
  bool Write(size_t offset, const void* data, size_t size) const {
    return offset + size <= size_ && WriteProcessMemory(process_.Get(), Address(offset), data, size, nullptr);
  }
  bool Read(size_t offset, void* data, size_t size) const {
    return offset + size <= size_ && ReadProcessMemory(process_.Get(), Address(offset), data, size, nullptr);
  }

 private:
  UniqueHandle process_;
  void* address_ = nullptr;
  size_t size_;
};

// The request structure, then the text, in one remote allocation.
template <typename Request>
std::wstring AskForText(HWND listView, UINT message, WPARAM index, Request request, LPWSTR Request::*text,
                        int Request::*capacity, Request* answered = nullptr) {
  RemoteBuffer remote(listView, sizeof(Request) + kTextCapacity * sizeof(wchar_t));
  if (!remote.Ready()) return {};
  request.*text = reinterpret_cast<LPWSTR>(remote.Address(sizeof(Request)));
  request.*capacity = static_cast<int>(kTextCapacity);
  const wchar_t empty = L'\0';
  if (!remote.Write(0, &request, sizeof request) || !remote.Write(sizeof(Request), &empty, sizeof empty)) return {};
  DWORD_PTR ignored = 0;
  if (SendMessageTimeoutW(listView, message, index, reinterpret_cast<LPARAM>(remote.Address()), SMTO_ABORTIFHUNG, 5000,
                          &ignored) == 0) {
    return {};
  }
  std::vector<wchar_t> buffer(kTextCapacity, L'\0');
  if (!remote.Read(sizeof(Request), buffer.data(), buffer.size() * sizeof(wchar_t))) return {};
  if (answered != nullptr) remote.Read(0, answered, sizeof(Request));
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
  return ListViewColumnInfo{caption, answered.cx};
}

}  // namespace qv590::testing
