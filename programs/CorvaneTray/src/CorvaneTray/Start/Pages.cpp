/*
 * Ties page names to the code that makes their views and presenters, and makes the windows of
 * pages that already exist. RegisterPages fills the page registry once, PageOrder gives the names
 * in the order of creation, and CreateWindows then works on the created objects. Nothing but the
 * spelling of a name links its registration to its place in the order, so a renamed page has to
 * change in both.
 */
#include "CorvaneTray/Start/Pages.h"

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneTray/Balloons/BalloonsPresenter.h"
#include "CorvaneTray/Balloons/BalloonsView.h"
#include "CorvaneTray/Balloons/NoticeBalloons.h"
#include "CorvaneTray/Icon/TrayPresenter.h"
#include "CorvaneTray/Icon/TrayView.h"
#include "CorvaneTray/Menu/PopupMenuPresenter.h"
#include "CorvaneTray/Menu/PopupMenuView.h"
#include "CorvaneTray/PopUps/PopUpsPresenter.h"
#include "CorvaneTray/PopUps/PopUpsView.h"
#include "CorvaneTray/Start/Main.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

namespace CorvaneTray {

namespace {

// For a page with one view and one presenter. The registry gets a function that makes the view, so
// no view is built here; View needs a default constructor and Presenter a static RegisterPage.
template <class View, class Presenter>
void RegisterWindowPage(const wchar_t* name) {
    MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(name, [] { return boost::make_shared<View>(); });
    Presenter::RegisterPage();
}

}  // namespace

const std::vector<std::wstring>& PageOrder() {
    static const std::vector<std::wstring> order = [] {
        // UpdateContent is registered below but has no place in this list.
        return std::vector<std::wstring>{L"Tray",
                                         L"PopupMenu",
                                         L"RealTimeProtectionBaloon",
                                         L"RealTimeProtectionBaloonError",
                                         L"ThreatDetectedBaloon",
                                         L"ScanStartedBaloon",
                                         L"PromotionBalloon",
                                         L"ThreatsBlocked",
                                         L"Update",
                                         L"NetworkProtectionRule",
                                         L"NoticeBalloon",
                                         L"ActiveVirusControlBalloon"};
    }();
    // The list is a function-local static, so the reference stays valid after the call.
    return order;
}

void CreateWindows(const std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>>& pages) {
    // The cast gives an empty pointer for a null entry or for a page that is no IWindowPage; both
    // are passed over.
    for (const auto& page : pages)
        if (const auto window = boost::dynamic_pointer_cast<View::IWindowPage>(page)) window->Create();
}

void RegisterPages() {
    // The static's initialiser runs once, even with concurrent callers. If a step throws, the
    // static stays uninitialised and the next call starts again from the first step.
    static const bool registered = [] {
        // The program is handed over before the first registration, so a page can rely on it from
        // then on.
        HandProgram(*Main::Instance());
        const auto registry = MarkupFrame::MarkupFrameFactory::Instance();
        registry->RegisterView(L"Tray", [] { return boost::make_shared<View::Tray>(); });
        Presenter::Tray::RegisterPage();
        registry->RegisterView(L"PopupMenu", [] { return boost::make_shared<View::PopupMenu>(); });
        Presenter::PopupMenu::RegisterPage();
        RegisterWindowPage<View::RealTimeProtectionBaloon, Presenter::RealTimeProtectionBaloon>(
            L"RealTimeProtectionBaloon");
        RegisterWindowPage<View::RealTimeProtectionBaloonError, Presenter::RealTimeProtectionBaloonError>(
            L"RealTimeProtectionBaloonError");
        RegisterWindowPage<View::ThreatDetectedBaloon, Presenter::ThreatDetectedBaloon>(L"ThreatDetectedBaloon");
        RegisterWindowPage<View::ScanStartedBaloon, Presenter::ScanStartedBaloon>(L"ScanStartedBaloon");
        RegisterWindowPage<View::PromotionBalloon, Presenter::PromotionBalloon>(L"PromotionBalloon");
        RegisterWindowPage<View::NoticeBalloon, Presenter::NoticeBalloon>(L"NoticeBalloon");
        RegisterWindowPage<View::ActiveVirusControlBalloon, Presenter::ActiveVirusControlBalloon>(
            L"ActiveVirusControlBalloon");
        RegisterWindowPage<View::ThreatsBlocked, Presenter::ThreatsBlocked>(L"ThreatsBlocked");
        RegisterWindowPage<View::NetworkProtectionRule, Presenter::NetworkProtectionRule>(L"NetworkProtectionRule");
        // Two views share one presenter registration here, which the one-view helper above cannot
        // express.
        registry->RegisterView(L"Update", [] { return boost::make_shared<View::Update>(); });
        registry->RegisterView(L"UpdateContent", [] { return boost::make_shared<View::UpdateContent>(); });
        Presenter::Update::RegisterPages();
        return true;
    }();
    (void)registered;
}

}  // namespace CorvaneTray
