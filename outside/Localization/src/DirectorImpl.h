#pragma once

#include "LocaleImpl.h"
#include "Localization/IDirector.h"
#include "Localization/IParameters.h"
#include "SignalsImpl.h"

#include <locale>
#include <mutex>
#include <string>
#include <vector>

namespace Localization {
namespace Detail {

// The director of one program. mutex_ guards the table and the selection; selectionMutex_ keeps selections one
// at a time, so the global locale and the current language always agree. The signal is raised with neither
// held, so a slot may use the director again.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters);

    boost::intrusive_ptr<ISignals> Signals() override;
    boost::intrusive_ptr<ILocale> CurrentLocale() override;
    boost::intrusive_ptr<ILocale> FindLocale(const std::string& code) override;
    bool SetCurrentLocale(std::uint64_t id) override;
    std::vector<boost::intrusive_ptr<ILocale>> Locales() override;
    void SetLanguages(const LanguageTable& languages) override;

  private:
    // The boost::locale locale of a language with the skin's catalogue of this program as its message facets
    // (default domain: the program's name). Throws when the locale cannot be made.
    std::locale MakeLocale(const LanguageEntry& entry) const;
    bool Available(const LanguageEntry& entry) const;

    const boost::intrusive_ptr<StorageCommon::IStorage> storage_;
    const std::string componentName_;
    const boost::intrusive_ptr<SignalsImpl> signals_;

    std::mutex selectionMutex_;
    std::mutex mutex_;
    std::vector<boost::intrusive_ptr<LocaleImpl>> locales_;
    boost::intrusive_ptr<LocaleImpl> current_;
};

}  // namespace Detail
}  // namespace Localization
