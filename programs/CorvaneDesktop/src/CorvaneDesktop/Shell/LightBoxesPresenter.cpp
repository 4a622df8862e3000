/*
 * Registers the presenters of four light boxes during static initialization and wires the buttons
 * of three of them. Closing goes through HideLightBox, which calls a main window operation only
 * while that window lives. The about box also fills in its version, years and links, taking each
 * maker page from a setting first and a built-in address second.
 */
#include "CorvaneDesktop/Shell/LightBoxesPresenter.h"

#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/MakerSiteUrl.h"
#include "CorvaneDesktop/Shell/AddressOpening.h"
#include "CorvaneDesktop/UtmParameters.h"
#include "Logger/Log.h"
#include "PlatformHelpers/ProcessHelper/Process.h"
#include "StringHelper/StringHelper.h"
#include "SystemHelper/Environment.h"

#include <exception>

namespace CorvaneDesktop {
namespace Presenter {

namespace {

// The comma operator runs the registrations in order and leaves true as the value. AppChangeEmail
// uses the plain Register because its presenter has no main window hook.
const bool LightBoxesPresenterRegistered =
    (About::RegisterWithApplication(L"About"), AppChangeEmail::Register(L"AppChangeEmail"),
     ApplicationFeatureUnavailable::RegisterWithApplication(L"ApplicationFeatureUnavailable"),
     CompatibilityIssues::RegisterWithApplication(L"CompatibilityIssues"), true);

}  // namespace

const wchar_t* About::VersionText() { return CORVANE_VERSION_TEXT; }

unsigned About::EndYear() { return CORVANE_BUILD_YEAR; }

// A non-empty environment variable of the setting's name wins. Otherwise the name picks a built-in
// address, and any name not compared here, CORVANE_MAKER_LINKEDIN included, gets the last one.
std::wstring About::SocialPage(const char* setting) {
    const std::wstring configured = SystemHelper::Environment::Variable(StringHelper::ToWide(setting));
    if (!configured.empty()) return configured;
    const std::string name(setting);
    if (name == "CORVANE_MAKER_TWITTER") return L"https://twitter.example/tallomir";
    if (name == "CORVANE_MAKER_FACEBOOK") return L"https://facebook.example/tallomir";
    if (name == "CORVANE_MAKER_GOOGLE_PLUS") return std::wstring();
    return L"https://linkedin.example/company/tallomir";
}

void About::AttachEvents(const boost::shared_ptr<View::IAbout>& view) {
    view->OnCloseClicked(Guard([this] { HideLightBox(&View::IApplication::HideAbout); }));
    view->OnVisitTallomirClicked(Guard([] {
        OpenAddress("CorvaneDesktop::Presenter::About::AttachEvents", MakerSiteUrl::Create(UtmParameters::Partner()));
    }));
    // The lambda keeps only the pointer, so pass string literals, which outlive every click. The
    // page is looked up at click time, and an empty one opens nothing.
    const auto open = [](const char* setting) {
        return [setting] {
            const std::wstring page = SocialPage(setting);
            if (!page.empty()) OpenAddress("CorvaneDesktop::Presenter::About::AttachEvents", page);
        };
    };
    view->OnTwitterClicked(open("CORVANE_MAKER_TWITTER"));
    view->OnFacebookClicked(open("CORVANE_MAKER_FACEBOOK"));
    view->OnGooglePlusClicked(open("CORVANE_MAKER_GOOGLE_PLUS"));
    view->OnLinkedInClicked(open("CORVANE_MAKER_LINKEDIN"));
    ShowApplicationInfo(view);
}

void About::ShowApplicationInfo(const boost::shared_ptr<View::IAbout>& view) {
    view->SetApplicationVersion(MsiHelper::Version::FromString(VersionText()));
    view->SetYearRange(StartYear, EndYear());
    // Decided once, when the events are attached: with the variable unset SocialPage returns an
    // empty text and the link is hidden.
    view->SetGooglePlusShown(!SocialPage("CORVANE_MAKER_GOOGLE_PLUS").empty());
}

void ApplicationFeatureUnavailable::AttachEvents(const boost::shared_ptr<View::IApplicationFeatureUnavailable>& view) {
    view->OnCloseClicked(Guard([this] { HideLightBox(&View::IApplication::HideApplicationFeatureUnavailable); }));
}

void CompatibilityIssues::AttachEvents(const boost::shared_ptr<View::ICompatibilityIssues>& view) {
    view->OnCancelClicked(Guard([this] { HideLightBox(&View::IApplication::HideCompatibilityIssues); }));
    view->OnContinueClicked(Guard([this] {
        HideLightBox(&View::IApplication::HideCompatibilityIssues);
        // HideLightBox accepts any main window operation without arguments, so it also serves to
        // show the next box, after this one has been withdrawn.
        HideLightBox(&View::IApplication::ShowFeatureInstallConfirmation);
    }));
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
