// Linked into every test program of the thread-sanitizer build (corvane_test), and nowhere else: what this
// compiler's ThreadSanitizer does not see, put where it sees it, so that it reports the suite's races and not its
// own blind spots. The build exports the two functions, so that the libraries the programs load bind to them too.

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <thread>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The sanitizer starts a thread of its own with the program's first thread. Started here, before any test runs,
// it is there before a test counts the process's threads to see its own go again.
const bool sanitizerThreadStarted = [] {
    std::thread([] {}).join();
    return true;
}();

}  // namespace

// The C++ library takes a std::timed_mutex with a steady-clock deadline through pthread_mutex_clocklock, which the
// sanitizer does not intercept: it never sees such a lock taken, reports its unlock as the unlock of an unlocked
// mutex and misses the order the lock gives between threads. This one takes the lock through
// pthread_mutex_timedlock, which it intercepts, with the deadline moved to the wall clock.
extern "C" int pthread_mutex_clocklock(pthread_mutex_t* __restrict mutex, clockid_t clock,
                                       const struct timespec* __restrict deadline) noexcept {
    if (clock == CLOCK_REALTIME) return ::pthread_mutex_timedlock(mutex, deadline);
    if (clock != CLOCK_MONOTONIC) return EINVAL;
    timespec steady{};
    timespec wall{};
    ::clock_gettime(CLOCK_MONOTONIC, &steady);
    ::clock_gettime(CLOCK_REALTIME, &wall);
    const std::int64_t moment = Nanoseconds(wall) + (Nanoseconds(*deadline) - Nanoseconds(steady));
    const timespec wallDeadline{static_cast<time_t>(moment / 1000000000), static_cast<long>(moment % 1000000000)};
    return ::pthread_mutex_timedlock(mutex, &wallDeadline);
}

// The sanitizer does not intercept mremap either: pages moved to another address keep, there, what it knew of the
// memory another thread mapped at that address before, and the first write to them reads as a race with that
// thread. A move is made here as a new mapping, a copy and an unmapping, which it sees. The programs' only caller
// moves anonymous private buffers (the remote-call connections' frame buffers); anything else is passed on as
// asked.
extern "C" void* mremap(void* old, std::size_t oldSize, std::size_t newSize, int flags, ...) noexcept {
    if (flags != MREMAP_MAYMOVE) {
        void* fixed = nullptr;
        if (flags & MREMAP_FIXED) {
            va_list arguments;
            va_start(arguments, flags);
            fixed = va_arg(arguments, void*);
            va_end(arguments);
        }
        return reinterpret_cast<void*>(::syscall(SYS_mremap, old, oldSize, newSize, flags, fixed));
    }
    void* moved = ::mmap(nullptr, newSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (moved == MAP_FAILED) return MAP_FAILED;
    std::memcpy(moved, old, oldSize < newSize ? oldSize : newSize);
    ::munmap(old, oldSize);
    return moved;
}
