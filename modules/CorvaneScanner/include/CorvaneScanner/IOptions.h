#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneScanner/IScanPaths.h"
#include "CorvaneScanner/Settings.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneScanner {

// The switches of one scan type (a getter and a setter for each row of CorvaneScanner/Settings.h, in row order) and
// its path list. The quick, full and context-menu sets are fixed: their setters throw ExceptionHelper::Exception and
// change nothing. The custom set is stored in Options/Scanner.db (each option off until first set), one row per
// user, and announces each change as UserConfigurationChanged. Any thread may call.
class CORVANE_VISIBLE IOptions : public DllHelper::IDllObject {
  public:
    CORVANE_SCANNER_SETTINGS(CORVANE_SETTING_VIRTUALS, _)
    // The same list object on every call.
    virtual boost::intrusive_ptr<IScanPaths> ScanPaths() = 0;
};

typedef boost::intrusive_ptr<IOptions> IOptionsPtr;

}  // namespace CorvaneScanner
