#pragma once

#include "CorvanePromo/IDirector.h"
#include "CorvanePromo/IParameters.h"
#include "ItemKeeper.h"
#include "PlainItem.h"
#include "PromoServiceWrapper.h"
#include "TimeHelper/Clock.h"

namespace CorvanePromo {
namespace Detail {

class SignalsImpl : public CorvaneNotice::Detail::ItemSignals<ISignals, IPromo> {
  public:
    boost::signals2::connection PromoAvailable(
        const boost::function<void(boost::intrusive_ptr<IPromo>)>& handler) override {
        return available.connect(handler);
    }
    boost::signals2::connection NoPromoAvailable(const boost::function<void()>& handler) override {
        return none.connect(handler);
    }
    boost::signals2::connection CheckForPromoByScheduler(const boost::function<void()>& handler) override {
        return recheck.connect(handler);
    }
};

// What makes the keeper the notice module shares the promotion module's.
struct PromoKind {
    typedef IPromo Item;
    typedef CorvaneNotice::Detail::PlainItem<IPromo> ItemImpl;
    typedef SignalsImpl Signals;
    static constexpr const wchar_t* Component = L"CorvanePromo";
    static constexpr const wchar_t* Name = L"promo";
    // The item in the words its user is told of a change that could not be stored.
    static constexpr const char* Words = "the maker's offer";
    static constexpr const char* Database = "Promo.db";
    static constexpr const char* CreateSession = "CorvanePromo::Detail::DirectorImpl::CreateSession";
    static constexpr long long Period = 14400000;
    static boost::shared_ptr<PromoService::Wrapper::Promo> Fetch(
        int product, const std::wstring& language, const std::wstring& version,
        const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
        return PromoService::Wrapper::GetPromo(product, language, version, canceller);
    }
};

// The promotion director: the notice module's keeper (its threads and locks are told there) under the promotion
// names. The re-check signal comes every four hours; the records lie in Promo.db, never shared with notices.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System())
        : parameters_(std::move(parameters)), keeper_(std::move(clock)) {}

    boost::intrusive_ptr<ISignals> Signals() override { return keeper_.Signals(); }
    void CheckForPromo(std::int32_t product, const std::string& language) override {
        keeper_.CheckFor(product, language);
    }
    boost::intrusive_ptr<IPromo> CurrentPromo() override { return keeper_.Current(); }
    void SetCurrentPromoDismissed() override { keeper_.SetDismissed(); }
    bool GetCurrentPromoDismissed() override { return keeper_.GetDismissed(); }
    void SetCurrentPromoShowed() override { keeper_.SetShowed(); }
    bool GetCurrentPromoShowed() override { return keeper_.GetShowed(); }
    void Stop() override { keeper_.Stop(); }
    void Join() override { keeper_.Join(); }

    // Set while a check runs.
    bool Checking() const { return keeper_.Checking(); }

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    CorvaneNotice::Detail::ItemKeeper<PromoKind> keeper_;
};

}  // namespace Detail
}  // namespace CorvanePromo
