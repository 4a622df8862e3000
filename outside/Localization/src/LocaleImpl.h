#pragma once

#include "Localization/ILocale.h"
#include "Localization/LanguageEntry.h"

#include <utility>

namespace Localization {
namespace Detail {

// One table entry, fixed when the table is handed over.
class LocaleImpl : public ILocale {
  public:
    LocaleImpl(LanguageEntry entry, bool available) : entry_(std::move(entry)), available_(available) {}

    std::string Code() override { return entry_.code; }
    std::wstring NativeName() override { return entry_.nativeName; }
    std::uint64_t Id() override { return entry_.id; }
    std::string EnglishName() override { return entry_.englishName; }
    bool Available() override { return available_; }

    const LanguageEntry& Entry() const { return entry_; }

  private:
    const LanguageEntry entry_;
    const bool available_;
};

}  // namespace Detail
}  // namespace Localization
