#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/date_time/posix_time/ptime.hpp>

namespace MarkupFrame {

// The date-time facet of an input. The moment is kept in the element's "value" attribute in ISO extended form
// ("2024-03-01T14:30:00"); any form the suite writes is read back.
class CORVANE_VISIBLE IDateTimeElement : public DllHelper::IDllObject {
  public:
    // Not-a-date-time while the element holds no readable moment.
    virtual boost::posix_time::ptime GetValue() = 0;
    // Not-a-date-time empties it.
    virtual void SetValue(const boost::posix_time::ptime& value) = 0;
};

}  // namespace MarkupFrame
