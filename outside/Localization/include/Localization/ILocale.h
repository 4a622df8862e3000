#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <cstdint>
#include <string>

namespace Localization {

// One language of the director's table. The object never changes; a new table makes new objects.
class CORVANE_VISIBLE ILocale : public DllHelper::IDllObject {
  public:
    // The culture code as the program's table gives it ("en", "ch", "src").
    virtual std::string Code() = 0;
    virtual std::wstring NativeName() = 0;
    // The locale id.
    virtual std::uint64_t Id() = 0;
    virtual std::string EnglishName() = 0;
    // Whether the skin can show the language: English, the language the pages are written in, always; any
    // other language when the skin holds its message catalogue.
    virtual bool Available() = 0;
};

}  // namespace Localization
