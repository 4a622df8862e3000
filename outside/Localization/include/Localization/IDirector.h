#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "Localization/ILocale.h"
#include "Localization/ISignals.h"
#include "Localization/LanguageEntry.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Localization {

// The interface language of one program. The program hands it its table of languages and selects one by id;
// selecting installs a boost::locale locale of that language, with the skin's message catalogues, as the
// process's global locale, which is what pages translate and format through. Every operation may be called
// from any thread; the program calls them on its user-interface thread.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The one signals object, the same on every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    // The selected language; before any selection the table's first entry; empty while the table is empty.
    virtual boost::intrusive_ptr<ILocale> CurrentLocale() = 0;
    // The table's language with this code (letter case ignored), or empty.
    virtual boost::intrusive_ptr<ILocale> FindLocale(const std::string& code) = 0;
    // Selects the language with this id. True when it is the current language afterwards; false for an id the
    // table does not hold (or a locale that cannot be made), which changes nothing. Selecting the current
    // language again changes nothing and raises nothing.
    virtual bool SetCurrentLocale(std::uint64_t id) = 0;
    // Every language of the table, in table order.
    virtual std::vector<boost::intrusive_ptr<ILocale>> Locales() = 0;
    // Replaces the table (the library keeps a copy). The selection stays: it is the new table's entry with its id
    // and code when there is one, else the language in use, though the table lacks it.
    virtual void SetLanguages(const LanguageTable& languages) = 0;
};

}  // namespace Localization
