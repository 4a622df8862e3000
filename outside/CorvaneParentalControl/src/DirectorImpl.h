#pragma once

#include "CorvaneParentalControl/IDirector.h"
#include "CorvaneParentalControl/IParameters.h"
#include "HostCategories.h"
#include "SignalsImpl.h"
#include "Store.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

namespace CorvaneParentalControl {
namespace Detail {

// Parental control: the presets and their exclusions in the module's database, and the host check web protection
// asks for every page it lets through.
//
// Threads: the store and the host categories each guard themselves; the director holds no state of its own after
// construction, so every operation may run on any thread at any time.
class DirectorImpl : public IDirector {
  public:
    // Opens the store; throws ExceptionHelper::Exception when it cannot.
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);

    boost::intrusive_ptr<IOptions> Options() override;
    boost::intrusive_ptr<ISignals> Signals() override;
    boost::intrusive_ptr<IPresets> Presets() override;
    bool IsHostBlocked(const std::wstring& host) override;
    void Reset() override;
    void Stop() override;
    void Join() override;

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::intrusive_ptr<SignalsImpl> signals_;
    const std::shared_ptr<Store> store_;
    HostCategories hostCategories_;
};

}  // namespace Detail
}  // namespace CorvaneParentalControl
