/*
 * Replaces the global operator new and delete so that heap blocks can be searched for a secret.
 * Allocate puts a Header below the block and links it into a circular list; Free unlinks it and,
 * during a watch, scans the bytes before they go back to malloc. A FreedSecretWatch object holds
 * no data itself: the secret, the counters and the list are shared statics under one mutex.
 */
#include "tests/support/freed_secret_watch.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace qv590::testing {
namespace {

// In front of every block: its place in the list of live blocks, what malloc gave, and the size asked for.
struct alignas(alignof(std::max_align_t)) Header {
  Header* previous;
  Header* next;
  // An aligned block may start well after what malloc returned, and free accepts only malloc's own
  // pointer, so that pointer is kept here.
  void* raw;
  std::size_t size;
};

// All constant-initialised: operator new runs before any constructor of the program.
constinit std::mutex guard;
// The list is a ring with this entry as its fixed point. Linked to itself when empty, it spares
// linking and unlinking any check for null.
constinit Header live{&live, &live, nullptr, 0};
constinit bool watching = false;
constinit unsigned char secret[FreedSecretWatch::kLongestSecret] = {};
constinit std::size_t secretSize = 0;
constinit std::size_t freedScanned = 0;
constinit std::size_t freedHolding = 0;
constinit std::size_t firstFreedHoldingSize = 0;

bool Holds(const void* block, std::size_t size) {
  // The size check keeps an unset secret from matching, since memmem finds an empty needle in any
  // block.
  return secretSize > 0 && memmem(block, size, secret, secretSize) != nullptr;
}

void* Allocate(std::size_t size, std::size_t alignment) noexcept {
  alignment = alignment < alignof(Header) ? alignof(Header) : alignment;
  // Alignments above the header's get extra room for rounding up. With a 32-byte Header, alignment
  // 64 and raw at 0x1010, the block would start at 0x1030 and moves to 0x1040, which the 64 spare
  // bytes cover.
  void* raw = std::malloc(sizeof(Header) + size + (alignment > alignof(Header) ? alignment : 0));
  if (raw == nullptr) return nullptr;
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Header);
  at = (at + alignment - 1) & ~(std::uintptr_t{alignment} - 1);
  // The header sits directly below the rounded address, not at raw, so Free and LiveHolding can
  // step between header and block whatever the alignment.
  Header* header = reinterpret_cast<Header*>(at) - 1;
  header->raw = raw;
  header->size = size;
  const std::lock_guard lock(guard);
  header->previous = &live;
  header->next = live.next;
  live.next->previous = header;
  live.next = header;
  return reinterpret_cast<void*>(at);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  void* block = Allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void Free(void* block) noexcept {
  if (block == nullptr) return;
  Header* header = static_cast<Header*>(block) - 1;
  {
    // Unlinking and scanning share one lock, so LiveHolding never walks over a half-removed block.
    // The scan must come before the free below, while the bytes are still the program's to read.
    const std::lock_guard lock(guard);
    header->previous->next = header->next;
    header->next->previous = header->previous;
    if (watching) {
      ++freedScanned;
      // The increment happens just for blocks that hold the secret, and its old value is 0 for the
      // first of them, so later finds leave the recorded size alone.
      if (Holds(block, header->size) && freedHolding++ == 0) firstFreedHoldingSize = header->size;
    }
  }
  std::free(header->raw);
}

}  // namespace

FreedSecretWatch::FreedSecretWatch(std::string_view watched) {
  // While this mutex is held nothing may use operator new or delete, because Allocate and Free
  // lock it too and it is not recursive. That is why the secret goes into a fixed array.
  const std::lock_guard lock(guard);
  if (watching || watched.size() < 4 || watched.size() > kLongestSecret) std::abort();  // a test's own mistake
  std::memcpy(secret, watched.data(), watched.size());
  secretSize = watched.size();
  freedScanned = freedHolding = firstFreedHoldingSize = 0;
  watching = true;
}

FreedSecretWatch::~FreedSecretWatch() {
  const std::lock_guard lock(guard);
  watching = false;
  std::memset(secret, 0, sizeof secret);
  secretSize = 0;
}

std::size_t FreedSecretWatch::FreedHolding() const {
  const std::lock_guard lock(guard);
  return freedHolding;
}

std::size_t FreedSecretWatch::FirstFreedHoldingSize() const {
  const std::lock_guard lock(guard);
  return firstFreedHoldingSize;
}

std::size_t FreedSecretWatch::FreedScanned() const {
  const std::lock_guard lock(guard);
  return freedScanned;
}

std::size_t FreedSecretWatch::LiveHolding() const {
  const std::lock_guard lock(guard);
  std::size_t holding = 0;
  // The walk ends on returning to the ring's fixed point. Strings of the test itself count as well
  // if they hold the secret on the heap.
  for (const Header* header = live.next; header != &live; header = header->next)
    if (Holds(header + 1, header->size)) ++holding;
  return holding;
}

}  // namespace qv590::testing

// The program's global operators, every form.
using qv590::testing::Allocate;
using qv590::testing::AllocateOrThrow;
using qv590::testing::Free;
constexpr std::size_t kPlain = alignof(std::max_align_t);

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
// The nothrow forms call Allocate directly and hand its null on, where the ordinary forms throw
// std::bad_alloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(alignment));
}
// All forms of delete can share Free: the header already knows the size and the malloc pointer, so
// the size and alignment arguments are not needed.
void operator delete(void* block) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Free(block); }
void operator delete(void* block, std::align_val_t) noexcept { Free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Free(block); }
