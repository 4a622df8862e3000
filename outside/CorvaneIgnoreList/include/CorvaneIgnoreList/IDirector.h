#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneIgnoreList/IExcludeExtensions.h"
#include "CorvaneIgnoreList/IExcludePaths.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneIgnoreList {

// The ignore list, an outside library: what scans leave out. The scanner, real-time protection and the
// behaviour-monitoring module receive it at creation.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<IExcludeExtensions> ExcludeExtensions() = 0;
    virtual boost::intrusive_ptr<IExcludePaths> ExcludePaths() = 0;
};

}  // namespace CorvaneIgnoreList
