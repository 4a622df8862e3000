#pragma once

namespace COMHelper {

namespace Detail {

// The calling thread's component apartment. There is no component runtime here, but the suite's rule stays:
// a thread belongs to one kind of apartment at a time, and entering the other kind fails with
// ExceptionHelper::Com as a changed mode did.
struct ApartmentThreaded {
    static void Init();
};
struct MultiThreaded {
    static void Init();
};
void Uninitialize();

}  // namespace Detail

// Enters a single-threaded apartment for the scope; leaves it on destruction. When entering throws, the guard
// is not armed and nothing is left.
class CoInitializeGuard {
  public:
    CoInitializeGuard();
    ~CoInitializeGuard();
    CoInitializeGuard(const CoInitializeGuard&) = delete;
    CoInitializeGuard& operator=(const CoInitializeGuard&) = delete;
};

}  // namespace COMHelper
