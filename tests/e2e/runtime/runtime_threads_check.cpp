// The runtime's thread functions of the window programs (lean_runtime/runtime_threads.cpp), linked into this test
// program in place of the POSIX thread library: exceptions on many threads at once, each thread's exception
// state its own and freed when the thread ends, one-time set-ups, mutual exclusion, and the last error kept.
// Threads are started with CreateThread, and the checks are a plain program rather than GoogleTest: both
// std::thread and GoogleTest's std::condition_variable need the library these functions replace.
#include <windows.h>
#include <pthread.h>

#include <atomic>
#include <exception>
#include <functional>
#include <vector>

#include "plain_checks.h"

namespace {

struct ThreadFault {
  int thread;
  int round;
};

struct ThreadStart {
  std::function<void(int)>* body;
  int index;
};

DWORD WINAPI RunThreadStart(void* start) {
  auto* own = static_cast<ThreadStart*>(start);
  (*own->body)(own->index);
  return 0;
}

// Runs body(index) on count threads started together and waits for all of them.
void RunOnThreads(int count, std::function<void(int)> body) {
  std::vector<ThreadStart> starts(count);
  std::vector<HANDLE> threads;
  for (int index = 0; index < count; ++index) {
    starts[index] = {&body, index};
    HANDLE thread = CreateThread(nullptr, 0, RunThreadStart, &starts[index], 0, nullptr);
    EXPECT(thread != nullptr);
    if (thread != nullptr) threads.push_back(thread);
  }
  for (HANDLE thread : threads) {
    EXPECT(WaitForSingleObject(thread, 60000) == WAIT_OBJECT_0);
    CloseHandle(thread);
  }
}

// Every thread waits here until all have arrived.
class Meeting {
 public:
  explicit Meeting(int count) : waiting_(count) {}
  void Arrive() {
    waiting_.fetch_sub(1);
    while (waiting_.load() > 0) SwitchToThread();
  }

 private:
  std::atomic<int> waiting_;
};

void EveryThreadCatchesItsOwnExceptionsWhileOthersThrow() {
  constexpr int kThreads = 6;
  constexpr int kRounds = 2000;
  std::atomic<int> wrong{0};
  RunOnThreads(kThreads, [&](int index) {
    for (int round = 0; round < kRounds; ++round) {
      try {
        throw ThreadFault{index, round};
      } catch (const ThreadFault& fault) {
        if (fault.thread != index || fault.round != round || std::uncaught_exceptions() != 0) ++wrong;
      }
    }
  });
  EXPECT(wrong.load() == 0);
}

// All threads hold an exception being handled at the same moment; rethrowing must give each its own.
void AnExceptionBeingHandledBelongsToItsThread() {
  constexpr int kThreads = 4;
  Meeting allHandling(kThreads);
  std::atomic<int> wrong{0};
  RunOnThreads(kThreads, [&](int index) {
    try {
      throw ThreadFault{index, 0};
    } catch (const ThreadFault&) {
      allHandling.Arrive();
      try {
        throw;
      } catch (const ThreadFault& again) {
        if (again.thread != index) ++wrong;
      }
    }
  });
  EXPECT(wrong.load() == 0);
}

// What a key's destructor was given; one per test, as a destructor is a plain function.
std::vector<void*>* destroyedValues = nullptr;

void AThreadsValueIsDestroyedWhenTheThreadEnds() {
  std::vector<void*> destroyed;
  destroyedValues = &destroyed;
  pthread_key_t key;
  EXPECT(pthread_key_create(&key, [](void* value) { destroyedValues->push_back(value); }) == 0);
  int first = 1;
  int second = 2;
  RunOnThreads(3, [&](int index) {
    if (index == 0) pthread_setspecific(key, &first);
    if (index == 1) pthread_setspecific(key, &second);
    // the third thread sets nothing: nothing to destroy
  });
  EXPECT(destroyed.size() == 2);
  EXPECT(destroyed.size() == 2 &&
         ((destroyed[0] == &first && destroyed[1] == &second) || (destroyed[0] == &second && destroyed[1] == &first)));
  EXPECT(pthread_getspecific(key) == nullptr);  // this thread's own slot is untouched
  destroyedValues = nullptr;
}

void ASetUpRunsOnceAndEveryCallerSeesItFinished() {
  static std::atomic<int> runs{0};
  static std::atomic<bool> finished{false};
  static pthread_once_t once = PTHREAD_ONCE_INIT;
  std::atomic<int> sawUnfinished{0};
  constexpr int kThreads = 6;
  Meeting start(kThreads);
  RunOnThreads(kThreads, [&](int) {
    start.Arrive();
    pthread_once(&once, [] {
      ++runs;
      Sleep(50);  // the others arrive meanwhile
      finished = true;
    });
    if (!finished) ++sawUnfinished;
  });
  EXPECT(runs.load() == 1);
  EXPECT(sawUnfinished.load() == 0);
}

void AMutexLetsOneThreadInAtATime() {
  static pthread_mutex_t statically = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_t initialised;
  EXPECT(pthread_mutex_init(&initialised, nullptr) == 0);
  for (pthread_mutex_t* mutex : {&statically, &initialised}) {
    constexpr int kThreads = 4;
    constexpr int kIncrements = 50000;
    long total = 0;  // deliberately not atomic: only the mutex keeps it right
    RunOnThreads(kThreads, [&](int) {
      for (int i = 0; i < kIncrements; ++i) {
        pthread_mutex_lock(mutex);
        long seen = total;
        if (i % 1000 == 0) SwitchToThread();  // invite another thread into the gap
        total = seen + 1;
        pthread_mutex_unlock(mutex);
      }
    });
    EXPECT(total == long{kThreads} * kIncrements);
  }
  EXPECT(pthread_mutex_destroy(&initialised) == 0);
}

void UnlockingAMutexNeverLockedIsRefused() {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  EXPECT(pthread_mutex_unlock(&mutex) != 0);
}

// Code that reads GetLastError after a failed call may throw in between; the first throw on a thread sets
// up that thread's exception state, which must not clear the error.
void AThrowKeepsTheThreadsLastError() {
  DWORD afterFirstThrow = 0;
  DWORD afterSecondThrow = 0;
  RunOnThreads(1, [&](int) {
    SetLastError(ERROR_ACCESS_DENIED);
    try {
      throw ThreadFault{0, 0};
    } catch (const ThreadFault&) {
    }
    afterFirstThrow = GetLastError();
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
      throw ThreadFault{0, 1};
    } catch (const ThreadFault&) {
    }
    afterSecondThrow = GetLastError();
  });
  EXPECT(afterFirstThrow == ERROR_ACCESS_DENIED);
  EXPECT(afterSecondThrow == ERROR_FILE_NOT_FOUND);
}

}  // namespace

int main() {
  const qv590::plain_checks::Check checks[] = {
      {"EveryThreadCatchesItsOwnExceptionsWhileOthersThrow", EveryThreadCatchesItsOwnExceptionsWhileOthersThrow},
      {"AnExceptionBeingHandledBelongsToItsThread", AnExceptionBeingHandledBelongsToItsThread},
      {"AThreadsValueIsDestroyedWhenTheThreadEnds", AThreadsValueIsDestroyedWhenTheThreadEnds},
      {"ASetUpRunsOnceAndEveryCallerSeesItFinished", ASetUpRunsOnceAndEveryCallerSeesItFinished},
      {"AMutexLetsOneThreadInAtATime", AMutexLetsOneThreadInAtATime},
      {"UnlockingAMutexNeverLockedIsRefused", UnlockingAMutexNeverLockedIsRefused},
      {"AThrowKeepsTheThreadsLastError", AThrowKeepsTheThreadsLastError},
  };
  return qv590::plain_checks::RunChecks(checks);
}
