/*
 * Keeps a per-thread record of the apartment kind and how many entries are open, which guards
 * raise on construction and lower on destruction. Threads do not affect each other.
 */
#include "COMHelper/CoInitializeGuard.h"

#include "ExceptionHelper/Exception.h"

#include <cstdint>

namespace COMHelper {

namespace Detail {

namespace {

enum class Apartment { None, SingleThreaded, MultiThreaded };

struct ThreadApartment {
    Apartment kind = Apartment::None;
    unsigned entries = 0;
};

thread_local ThreadApartment current;

// The result a changed apartment mode reports.
constexpr std::int32_t ChangedMode = static_cast<std::int32_t>(0x80010106u);

void Enter(Apartment kind) {
    // Checked before anything changes, so a refused entry leaves kind and count as they were.
    if (current.entries > 0 && current.kind != kind)
        BOOST_THROW_EXCEPTION(ExceptionHelper::Com(
            ExceptionHelper::ComError{ChangedMode, L"Cannot change thread mode after it is set."}));
    current.kind = kind;
    ++current.entries;
}

}  // namespace

void ApartmentThreaded::Init() { Enter(Apartment::SingleThreaded); }
void MultiThreaded::Init() { Enter(Apartment::MultiThreaded); }

void Uninitialize() {
    // With two nested guards the count goes 2, 1, 0, and the kind is cleared only at 0. An
    // unmatched call at 0 does nothing, so the count cannot wrap.
    if (current.entries > 0 && --current.entries == 0) current.kind = Apartment::None;
}

}  // namespace Detail

CoInitializeGuard::CoInitializeGuard() { Detail::ApartmentThreaded::Init(); }
CoInitializeGuard::~CoInitializeGuard() { Detail::Uninitialize(); }

}  // namespace COMHelper
