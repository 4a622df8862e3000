#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneAntiRootkitEngine {

// Where a running rootkit scan is: the object it works on at one poll. Immutable; it keeps its path for as long as
// anyone holds it.
class CORVANE_VISIBLE IProgress : public DllHelper::IDllObject {
  public:
    virtual const boost::filesystem::path& Path() const = 0;
};

}  // namespace CorvaneAntiRootkitEngine
