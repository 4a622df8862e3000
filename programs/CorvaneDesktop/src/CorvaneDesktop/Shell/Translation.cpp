#include "CorvaneDesktop/Shell/Translation.h"

#include "CorvaneClient/CorvaneCommon/Translation.h"

namespace CorvaneDesktop {
namespace Presenter {

// The translation the tray shares.
std::wstring Translate(const char* text) { return CorvaneCommon::Translate(text); }

std::wstring TranslatePlural(const char* singular, const char* plural, std::uint64_t number) {
    return CorvaneCommon::TranslatePlural(singular, plural, number);
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
