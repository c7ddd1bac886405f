// The C++ runtime's exception support (its unwinder, its per-thread exception state and its emergency
// allocation pool) locks, runs one-time set-ups and keeps per-thread data through eight POSIX thread
// functions. The POSIX thread library that normally provides them brings its whole thread machinery along
// (thread creation, cancellation, condition variables, read-write locks) into each program. The
// window programs start no std::thread of their own, so they link these eight instead, built on Windows' own
// primitives and as thread-safe as the originals. A program that does use std::thread needs the rest of that
// library, and the link then stops with "multiple definition of pthread_once": use the full library there.
//
// The types are the ones the runtime was compiled with (MinGW-w64's pthread.h): a mutex is a pointer-sized
// word holding -1 until first used, a once flag a long starting at 0, a key an unsigned TLS index.
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

using Mutex = std::intptr_t;
using OnceFlag = long;
using Key = unsigned;

constexpr Mutex kMutexNotCreated = -1;  // PTHREAD_MUTEX_INITIALIZER and what pthread_mutex_init leaves

constexpr OnceFlag kOnceNotRun = 0;  // PTHREAD_ONCE_INIT
constexpr OnceFlag kOnceRunning = 1;
constexpr OnceFlag kOnceDone = 2;

// A mutex word holds its lock's address once the lock exists. The lock is made on first use, as a statically
// initialised mutex has had no call to make it; two threads racing to make it keep the first one.
SRWLOCK* LockOf(Mutex* mutex) {
  std::atomic_ref<Mutex> word(*mutex);
  Mutex current = word.load(std::memory_order_acquire);
  if (current != kMutexNotCreated) return reinterpret_cast<SRWLOCK*>(current);
  auto* lock = static_cast<SRWLOCK*>(HeapAlloc(GetProcessHeap(), 0, sizeof(SRWLOCK)));
  if (lock == nullptr) return nullptr;
  InitializeSRWLock(lock);
  if (word.compare_exchange_strong(current, reinterpret_cast<Mutex>(lock), std::memory_order_acq_rel)) return lock;
  HeapFree(GetProcessHeap(), 0, lock);
  return reinterpret_cast<SRWLOCK*>(current);
}

}  // namespace

extern "C" {

// MinGW-w64's start-up code runs these for every thread that ends with a value in the TLS slot (and for the
// main thread at exit), the way POSIX runs a key's destructor.
int ___w64_mingwthr_add_key_dtor(DWORD key, void (*destructor)(void*));

int pthread_mutex_init(Mutex* mutex, const unsigned* /*attributes: the runtime passes none*/) {
  *mutex = kMutexNotCreated;
  return 0;
}

int pthread_mutex_destroy(Mutex* mutex) {
  if (*mutex != kMutexNotCreated) HeapFree(GetProcessHeap(), 0, reinterpret_cast<SRWLOCK*>(*mutex));
  *mutex = kMutexNotCreated;
  return 0;
}

int pthread_mutex_lock(Mutex* mutex) {
  SRWLOCK* lock = LockOf(mutex);
  if (lock == nullptr) return ENOMEM;
  AcquireSRWLockExclusive(lock);
  return 0;
}

int pthread_mutex_unlock(Mutex* mutex) {
  Mutex current = std::atomic_ref<Mutex>(*mutex).load(std::memory_order_acquire);
  if (current == kMutexNotCreated) return EPERM;  // never locked
  ReleaseSRWLockExclusive(reinterpret_cast<SRWLOCK*>(current));
  return 0;
}

// The first caller runs the set-up; any other caller waits until it has finished, as POSIX requires.
int pthread_once(OnceFlag* flag, void (*setUp)()) {
  std::atomic_ref<OnceFlag> state(*flag);
  if (state.load(std::memory_order_acquire) == kOnceDone) return 0;
  OnceFlag expected = kOnceNotRun;
  if (state.compare_exchange_strong(expected, kOnceRunning, std::memory_order_acq_rel)) {
    setUp();
    state.store(kOnceDone, std::memory_order_release);
    return 0;
  }
  while (state.load(std::memory_order_acquire) != kOnceDone) SwitchToThread();
  return 0;
}

int pthread_key_create(Key* key, void (*destructor)(void*)) {
  DWORD index = TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) return EAGAIN;
  if (destructor != nullptr && ___w64_mingwthr_add_key_dtor(index, destructor) != 0) {
    TlsFree(index);
    return ENOMEM;
  }
  *key = index;
  return 0;
}

// TlsGetValue clears the thread's last error; a throw between a failed system call and the code that reads
// GetLastError must not lose it.
void* pthread_getspecific(Key key) {
  DWORD lastError = GetLastError();
  void* value = TlsGetValue(key);
  SetLastError(lastError);
  return value;
}

int pthread_setspecific(Key key, const void* value) { return TlsSetValue(key, const_cast<void*>(value)) ? 0 : EINVAL; }

}  // extern "C"
