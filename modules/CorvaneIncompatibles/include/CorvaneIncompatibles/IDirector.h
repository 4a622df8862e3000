#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneIncompatibles/IIncompatible.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace CorvaneIncompatibles {

// The list of installed products that conflict with the suite, found once when the director is made and the
// same for its whole life.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual std::uint64_t Count() const = 0;
    // The product at `index`, in the order the detection library gave them; std::out_of_range at or past Count.
    virtual boost::intrusive_ptr<IIncompatible> Item(std::uint64_t index) const = 0;
};

}  // namespace CorvaneIncompatibles
