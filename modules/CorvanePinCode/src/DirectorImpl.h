#pragma once

#include "ActionQueue.h"
#include "CorvanePinCode/IDirector.h"
#include "CorvanePinCode/IParameters.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvanePinCode {
namespace Detail {

// The PIN lock. So far it only holds protected changes back in their queue; no PIN can be set up yet, so the
// lock counts as switched off and every queued change runs at once, in order, on the action worker.
//
// Threads: every operation may be called from any thread. The action worker belongs to `actions_`; Stop asks
// it to end, Join and the destructor join it (see ActionQueue for a director released by one of its actions).
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters);
    ~DirectorImpl() override;

    void Reset() override;
    void RequestPinCodeSetup() override;
    void Stop() override;
    void Join() override;
    void Execute(const boost::function<void()>& action) override;

  private:
    // Whether queued changes may run now: the lock is switched off (no PIN is set) or the PIN was confirmed.
    bool MayRunActions();

    const boost::intrusive_ptr<IParameters> parameters_;
    ActionQueue actions_;
};

}  // namespace Detail
}  // namespace CorvanePinCode
