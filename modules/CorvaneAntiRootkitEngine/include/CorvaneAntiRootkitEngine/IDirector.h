#pragma once

#include "CorvaneAntiRootkitEngine/IScanner.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneAntiRootkitEngine {

// The anti-rootkit engine: the loaded rootkit library, started for as long as the director lives. The kernel
// only hands it to the scanner module.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // A new scanner with its own scan context, options and signals, one per call, made one at a time. Throws when
    // the library cannot make a scan context.
    virtual boost::intrusive_ptr<IScanner> Scanner() = 0;
};

}  // namespace CorvaneAntiRootkitEngine
