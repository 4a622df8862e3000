#pragma once

#include "CorvanePinCode/IDirector.h"
#include "CorvanePinCode/IParameters.h"
#include "TimeHelper/Clock.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

namespace CorvanePinCode {
namespace Detail {

// The PIN lock: the queue of protected changes and the per-user PIN sessions, the set-up requests and the mail-out
// of a recovery PIN, over the options (OptionsImpl) and the signals (SignalsImpl).
//
// Threads: every operation may be called from any thread. The constructor starts the actions worker and the set-up
// worker; SendPin starts a mail-out worker for each mail-out. Stop (any thread) asks all of them to end, cancels a
// mail-out in progress and ends an open prompt as rejected; Join and the destructor join them. What the workers
// share lives in `core_` (see Core in the .cpp): its mutex guards the queue and the wake-up flags, a second mutex
// the PIN sessions; neither is held while an action runs or a signal is raised, so an action may call back into
// the lock. An action (or a signal handler on a worker) may even release the last reference of the director: the
// destructor then runs on that worker, which it cannot join, so it lets it end alone; the worker keeps the core
// alive.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System());
    // As above, with the store in `optionsFolder` rather than the data folder's Options.
    DirectorImpl(boost::intrusive_ptr<IParameters> parameters, boost::shared_ptr<const TimeHelper::Clock> clock,
                 const boost::filesystem::path& optionsFolder);
    ~DirectorImpl() override;

    boost::intrusive_ptr<IOptions> Options() override;
    boost::intrusive_ptr<ISignals> Signals() override;
    void Execute(const boost::function<void()>& action) override;
    void EnterPin(const std::wstring& pin) override;
    void ForcePin(const std::wstring& pin) override;
    void ResetEnteredPin() override;
    void ResetTimer() override;
    void Cancel() override;
    bool PinConfirmed() override;
    void Reject() override;
    void SendPin(const std::string& pin, const std::wstring& email, const std::wstring& language,
                 std::int32_t product) override;
    void RequestPinCodeSetup() override;
    void Reset() override;
    void Stop() override;
    void Join() override;
    bool ExecuteFor(std::uint32_t uid, bool lockSetting, const std::wstring& what,
                    const boost::function<void()>& action) override;
    void CancelFor(std::uint32_t uid, bool everyone) override;
    void RejectFor(std::uint32_t uid, bool everyone) override;
    void EnterPinFor(std::uint32_t uid, const std::wstring& pin) override;
    void ForcePinFor(std::uint32_t uid, const std::wstring& pin) override;
    void ResetEnteredPinFor(std::uint32_t uid) override;
    bool PinConfirmedFor(std::uint32_t uid) override;
    std::uint32_t LockOutSecondsFor(std::uint32_t uid) override;
    void RequestPinCodeSetupFor(std::uint32_t uid) override;
    void SendPinFor(std::uint32_t uid, const std::string& pin, const std::wstring& email, const std::wstring& language,
                    std::int32_t product) override;

    // The actions one requester (user id) may have queued at once.
    static constexpr std::size_t QueueCapacity = 100;

  private:
    struct Core;

    const boost::intrusive_ptr<IParameters> parameters_;
    const boost::shared_ptr<Core> core_;
    // Guards the three thread objects: SendPin replaces the mail-out worker while Join may run.
    boost::mutex threadsMutex_;
    boost::thread actionsWorker_;
    boost::thread setupWorker_;
    boost::thread mailOutWorker_;
};

}  // namespace Detail
}  // namespace CorvanePinCode
