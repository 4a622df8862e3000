#pragma once

#include "CorvaneNotice/IDirector.h"
#include "CorvaneNotice/IParameters.h"
#include "ItemKeeper.h"
#include "NoticeServiceWrapper.h"
#include "PlainItem.h"
#include "TimeHelper/Clock.h"

namespace CorvaneNotice {
namespace Detail {

class SignalsImpl : public ItemSignals<ISignals, INotice> {
  public:
    boost::signals2::connection NoticeAvailable(
        const boost::function<void(boost::intrusive_ptr<INotice>)>& handler) override {
        return available.connect(handler);
    }
    boost::signals2::connection NoNoticeAvailable(const boost::function<void()>& handler) override {
        return none.connect(handler);
    }
    boost::signals2::connection CheckForNoticeByScheduler(const boost::function<void()>& handler) override {
        return recheck.connect(handler);
    }
};

// What makes the shared keeper the notice module's.
struct NoticeKind {
    typedef INotice Item;
    typedef PlainItem<INotice> ItemImpl;
    typedef SignalsImpl Signals;
    static constexpr const wchar_t* Component = L"CorvaneNotice";
    static constexpr const wchar_t* Name = L"notice";
    // The item in the words its user is told of a change that could not be stored.
    static constexpr const char* Words = "the maker's notice";
    static constexpr const char* Database = "Notice.db";
    static constexpr const char* CreateSession = "CorvaneNotice::Detail::DirectorImpl::CreateSession";
    static constexpr long long Period = 7200000;
    static boost::shared_ptr<NoticeService::Wrapper::Notice> Fetch(
        int product, const std::wstring& language, const std::wstring& version,
        const std::shared_ptr<Platform::Soap::Canceller>& canceller) {
        return NoticeService::Wrapper::GetNotice(product, language, version, canceller);
    }
};

// The notice director: the shared keeper (its threads and locks are told there) under the notice names. The
// re-check signal comes every two hours; the records lie in Notice.db.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          boost::shared_ptr<const TimeHelper::Clock> clock = TimeHelper::Clock::System())
        : parameters_(std::move(parameters)), keeper_(std::move(clock)) {}

    boost::intrusive_ptr<ISignals> Signals() override { return keeper_.Signals(); }
    void CheckForNotice(std::int32_t product, const std::string& language) override {
        keeper_.CheckFor(product, language);
    }
    boost::intrusive_ptr<INotice> CurrentNotice() override { return keeper_.Current(); }
    void SetCurrentNoticeDismissed() override { keeper_.SetDismissed(); }
    bool GetCurrentNoticeDismissed() override { return keeper_.GetDismissed(); }
    void SetCurrentNoticeShowed() override { keeper_.SetShowed(); }
    bool GetCurrentNoticeShowed() override { return keeper_.GetShowed(); }
    void Stop() override { keeper_.Stop(); }
    void Join() override { keeper_.Join(); }

    // Set while a check runs.
    bool Checking() const { return keeper_.Checking(); }

  private:
    const boost::intrusive_ptr<IParameters> parameters_;
    ItemKeeper<NoticeKind> keeper_;
};

}  // namespace Detail
}  // namespace CorvaneNotice
