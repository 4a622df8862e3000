#include "CorvaneTray/Balloons/NoticeBalloons.h"

#include "CorvaneClient/CorvaneCommon/ServiceConnections.h"
#include "Localization/ILocale.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

namespace CorvaneTray {
namespace Presenter {

using namespace std::chrono_literals;

struct NoticeTraits {
    typedef CorvaneCommon::NoticeServer Server;
    static constexpr const char* Handler = "CorvaneTray::Presenter::NoticeBalloon::AttachSignals";
    static constexpr const char* CheckFunction = "CorvaneTray::Presenter::NoticeBalloon::CheckForNotice";
    static constexpr const wchar_t* Available = L"notice available";
    static constexpr const wchar_t* NoServer = L"no notice server";
    static constexpr const wchar_t* State = L"notice available. gaming mode enabled: ";
    static constexpr const wchar_t* Showed = L". notice showed: ";
    static constexpr const wchar_t* Showing = L"showing notice";
    static constexpr const wchar_t* Scheduler = L"Checking for notice by scheduler...";
    static constexpr const wchar_t* Checking = L"CheckForNotice";
    static constexpr const wchar_t* LocaleId = L"CheckForNotice. Locale id: ";
    template <class Client>
    static bool GetShowed(Client& client) {
        return client->GetCurrentNoticeShowed();
    }
    template <class Client>
    static void SetShowed(Client& client) {
        client->SetCurrentNoticeShowed();
    }
    template <class Client>
    static void CheckFor(Client& client, const std::string& locale) {
        client->CheckForNotice(locale);
    }
    template <class CallBack, class Presenter>
    static void Connect(CallBack& callBack, Presenter& presenter) {
        presenter.Keep(callBack->ConnectNoticeAvailable(presenter.Run(&Presenter::OnAvailable)));
        presenter.Keep(callBack->ConnectNoNoticeAvailable(presenter.Run(&Presenter::OnNoneAvailable)));
        presenter.Keep(callBack->ConnectCheckForNoticeByScheduler(presenter.Run(&Presenter::OnCheckByScheduler)));
    }
};

struct PromoTraits {
    typedef CorvaneCommon::PromoServer Server;
    static constexpr const char* Handler = "CorvaneTray::Presenter::PromotionBalloon::AttachSignals";
    static constexpr const char* CheckFunction = "CorvaneTray::Presenter::PromotionBalloon::CheckForPromo";
    static constexpr const wchar_t* Available = L"promo available";
    static constexpr const wchar_t* NoServer = L"no promo server";
    static constexpr const wchar_t* State = L"promo available. gaming mode enabled: ";
    static constexpr const wchar_t* Showed = L". promo showed: ";
    static constexpr const wchar_t* Showing = L"showing promo";
    static constexpr const wchar_t* Scheduler = L"Checking for promo by scheduler...";
    static constexpr const wchar_t* Checking = L"CheckForPromo";
    static constexpr const wchar_t* LocaleId = L"CheckForPromo. Locale id: ";
    template <class Client>
    static bool GetShowed(Client& client) {
        return client->GetCurrentPromoShowed();
    }
    template <class Client>
    static void SetShowed(Client& client) {
        client->SetCurrentPromoShowed();
    }
    template <class Client>
    static void CheckFor(Client& client, const std::string& locale) {
        client->CheckForPromo(locale);
    }
    template <class CallBack, class Presenter>
    static void Connect(CallBack& callBack, Presenter& presenter) {
        presenter.Keep(callBack->ConnectPromoAvailable(presenter.Run(&Presenter::OnAvailable)));
        presenter.Keep(callBack->ConnectNoPromoAvailable(presenter.Run(&Presenter::OnNoneAvailable)));
        presenter.Keep(callBack->ConnectCheckForPromoByScheduler(presenter.Run(&Presenter::OnCheckByScheduler)));
    }
};

template <class Concrete, class View, class Traits>
void AnnouncementBalloon<Concrete, View, Traits>::AttachEvents(const boost::shared_ptr<View>& view) {
    this->AttachBalloon(view, 5000ms);
}

template <class Concrete, class View, class Traits>
void AnnouncementBalloon<Concrete, View, Traits>::AttachOwn(const boost::shared_ptr<View>& view) {
    if (const auto callBack = Traits::Server::Instance()->CallBack()) Traits::Connect(callBack, *this);
    if (view) {
        this->Keep(view->OnClose(this->Run(&Concrete::HideBalloon)));
        this->Keep(view->OnViewDetails([] { Program().ShowMainPage(); }));
    }
}

template <class Concrete, class View, class Traits>
void AnnouncementBalloon<Concrete, View, Traits>::OnAvailable() {
    CORVANE_LOG_FUNCTION(Component, Traits::Handler, Logger::LevelInfo, Traits::Available);
    available_.exchange(true);
    CorvaneCommon::ContainRemoteFailure(Traits::Handler, [this] {
        auto client = Traits::Server::Instance()->Client();
        if (!client) {
            CORVANE_LOG_FUNCTION(Component, Traits::Handler, Logger::LevelError, Traits::NoServer);
            return;
        }
        const bool showed = Traits::GetShowed(client);
        const bool gaming = this->GamingMode();
        CORVANE_LOG_FUNCTION(Component, Traits::Handler, Logger::LevelInfo,
                             Traits::State << (gaming ? 1 : 0) << Traits::Showed << (showed ? 1 : 0));
        if (gaming || showed || !this->GetView() || !this->Display()) return;
        CORVANE_LOG_FUNCTION(Component, Traits::Handler, Logger::LevelInfo, Traits::Showing);
        Traits::SetShowed(client);
        this->Display()->Show();
    });
}

template <class Concrete, class View, class Traits>
void AnnouncementBalloon<Concrete, View, Traits>::OnNoneAvailable() {
    available_.exchange(false);
    this->HideBalloon();
}

template <class Concrete, class View, class Traits>
void AnnouncementBalloon<Concrete, View, Traits>::OnCheckByScheduler() {
    CORVANE_LOG_FUNCTION(Component, Traits::Handler, Logger::LevelInfo, Traits::Scheduler);
    Check();
}

template <class Concrete, class View, class Traits>
void AnnouncementBalloon<Concrete, View, Traits>::OnLocaleChanged() {
    CORVANE_LOG_FUNCTION(Component, Traits::Handler, Logger::LevelInfo, L"Locale changed");
    if (const boost::shared_ptr<View> view = this->GetView()) view->Refresh();
    if (available_.load()) Check();
}

template <class Concrete, class View, class Traits>
void AnnouncementBalloon<Concrete, View, Traits>::Check() {
    CORVANE_LOG_FUNCTION(Component, Traits::CheckFunction, Logger::LevelInfo, Traits::Checking);
    CorvaneCommon::ContainRemoteFailure(Traits::CheckFunction, [] {
        auto client = Traits::Server::Instance()->Client();
        const boost::intrusive_ptr<Localization::IDirector> director = Program().LocalizationDirector();
        if (!client || !director) return;
        const boost::intrusive_ptr<Localization::ILocale> locale = director->CurrentLocale();
        if (!locale) return;
        const std::string code = locale->Code();
        CORVANE_LOG_FUNCTION(Component, Traits::CheckFunction, Logger::LevelInfo,
                             Traits::LocaleId << StringHelper::ToWide(code));
        Traits::CheckFor(client, code);
    });
}

void NoticeBalloon::RegisterPage() { Register(L"NoticeBalloon"); }

void PromotionBalloon::RegisterPage() { Register(L"PromotionBalloon"); }

template class AnnouncementBalloon<NoticeBalloon, View::INoticeBalloon, NoticeTraits>;
template class AnnouncementBalloon<PromotionBalloon, View::IPromotionBalloon, PromoTraits>;

}  // namespace Presenter
}  // namespace CorvaneTray
