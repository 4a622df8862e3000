#pragma once

#include "CorvaneCommon/ComponentId.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"
#include "MsiHelper/Version.h"

#include <boost/optional/optional.hpp>

#include <string>

namespace CorvaneApplicationUpdater {

// One updatable component: filled by the module before it is shared, read-only afterwards, so any thread may
// read it.
class CORVANE_VISIBLE IComponent : public DllHelper::IDllObject {
  public:
    virtual CorvaneUpdaterKernel::ComponentId::Enum Id() const = 0;
    // The version installed on this machine; none for a component that is not installed.
    virtual boost::optional<MsiHelper::Version> InstalledVersion() const = 0;
    // The version the update service offers.
    virtual boost::optional<MsiHelper::Version> AvailableVersion() const = 0;
    // The update service's notes for the component; none when it gave none.
    virtual boost::optional<std::wstring> Notes() const = 0;
};

}  // namespace CorvaneApplicationUpdater
