#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneIgnoreList/IExcludeExtensions.h"
#include "CorvaneIgnoreList/IExcludePaths.h"
#include "CorvaneIgnoreList/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneIgnoreList {

// The ignore list, an outside library: what scans leave out. The scanner, real-time protection and the
// behaviour-monitoring module receive it at creation; the kernel publishes it to the programs. Every object
// it hands out may be used from several threads at once.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    // The same list objects on every call.
    virtual boost::intrusive_ptr<IExcludeExtensions> ExcludeExtensions() = 0;
    virtual boost::intrusive_ptr<IExcludePaths> ExcludePaths() = 0;
    // The one signals object, the same on every call.
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
};

}  // namespace CorvaneIgnoreList
