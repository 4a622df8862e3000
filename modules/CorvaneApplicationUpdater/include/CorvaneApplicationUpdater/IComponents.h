#pragma once

#include "CorvaneApplicationUpdater/IComponent.h"
#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace CorvaneApplicationUpdater {

// An ordered list of components, filled once by the module and read-only once shared.
class CORVANE_VISIBLE IComponents : public DllHelper::IDllObject {
  public:
    virtual std::uint64_t Count() const = 0;
    // The component at the zero-based index; null (and a line at 4000) for an index at or past the end.
    virtual boost::intrusive_ptr<IComponent> Get(std::uint64_t index) const = 0;
};

}  // namespace CorvaneApplicationUpdater
