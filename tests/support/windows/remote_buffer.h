#pragma once
#include <windows.h>

#include <cstddef>

#include "tests/support/windows/unique_handle.h"

namespace qv590::testing {

// Memory in another process (a control's), for a request structure and its buffers: a control fills in
// buffers of its own process only.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND owner, std::size_t size) : size_(size) {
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
  char* Address(std::size_t offset = 0) const { return static_cast<char*>(address_) + offset; }
  bool Write(std::size_t offset, const void* data, std::size_t size) const {
    return offset + size <= size_ && WriteProcessMemory(process_.Get(), Address(offset), data, size, nullptr);
  }
  // Any address of that process, such as a pointer a control handed back.
  bool ReadAt(const void* address, void* data, std::size_t size) const {
    return ReadProcessMemory(process_.Get(), address, data, size, nullptr);
  }
  bool Read(std::size_t offset, void* data, std::size_t size) const {
    return offset + size <= size_ && ReadProcessMemory(process_.Get(), Address(offset), data, size, nullptr);
  }

 private:
  UniqueHandle process_;
  void* address_ = nullptr;
  std::size_t size_;
};

}  // namespace qv590::testing
