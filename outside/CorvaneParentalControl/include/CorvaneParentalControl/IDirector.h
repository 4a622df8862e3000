#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneParentalControl/IOptions.h"
#include "CorvaneParentalControl/IPresets.h"
#include "CorvaneParentalControl/ISignals.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace CorvaneParentalControl {

// Parental control, an outside library. Web protection receives it and hands it back to the kernel.
class CORVANE_VISIBLE IDirector : public DllHelper::IDllObject {
  public:
    virtual boost::intrusive_ptr<IOptions> Options() = 0;
    virtual boost::intrusive_ptr<ISignals> Signals() = 0;
    virtual boost::intrusive_ptr<IPresets> Presets() = 0;
    // Whether pages of that host ("name" or "name:port") are kept from the user under the current preset: the host
    // or a parent domain of it has a category the preset filters, and no exclusion of the preset covers it. Any
    // thread, many at once.
    virtual bool IsHostBlocked(const std::wstring& host) = 0;

    // Back to the module's own first-run presets; a reset the store cannot take leaves them as they were and throws.
    virtual void Reset() = 0;
    // Stop asks the module's work to end and returns at once; Join waits until it has ended.
    virtual void Stop() = 0;
    virtual void Join() = 0;
};

}  // namespace CorvaneParentalControl
