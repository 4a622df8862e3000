#pragma once

#include "CorvaneDesktop/Shell/LightBoxPresenter.h"
#include "CorvaneDesktop/Shell/LightBoxesView.h"

#include <string>

namespace CorvaneDesktop {
namespace Presenter {

// The about light box: fills in the version and the years, opens the maker's pages, closes itself.
class About : public LightBoxPresenter<About, View::IAbout> {
  public:
    static const unsigned StartYear = 1999;
    // The year the program was built: a period that ended years before its version reads as a program left behind.
    static unsigned EndYear();

    // The version as the program's version resource reads it ("11,12,945,9202").
    static const wchar_t* VersionText();
    // The maker's pages; each a setting (CORVANE_MAKER_TWITTER, ..._FACEBOOK, ..._GOOGLE_PLUS, ..._LINKEDIN). The
    // Google+ page has no address but its setting's: that service is closed, and its link is shown only when the
    // setting names a page.
    static std::wstring SocialPage(const char* setting);

  protected:
    void AttachEvents(const boost::shared_ptr<View::IAbout>& view) override;

  private:
    void ShowApplicationInfo(const boost::shared_ptr<View::IAbout>& view);
};

// The change-e-mail light box: nothing but its page.
class AppChangeEmail : public MarkupFrame::Presenter<AppChangeEmail, View::IAppChangeEmail> {};

// The feature-unavailable light box: closes itself.
class ApplicationFeatureUnavailable
    : public LightBoxPresenter<ApplicationFeatureUnavailable, View::IApplicationFeatureUnavailable> {
  protected:
    void AttachEvents(const boost::shared_ptr<View::IApplicationFeatureUnavailable>& view) override;
};

// The compatibility light box: cancel closes it, continue closes it and asks to confirm the installation.
class CompatibilityIssues : public LightBoxPresenter<CompatibilityIssues, View::ICompatibilityIssues> {
  protected:
    void AttachEvents(const boost::shared_ptr<View::ICompatibilityIssues>& view) override;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
