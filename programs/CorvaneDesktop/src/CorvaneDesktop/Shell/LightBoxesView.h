#pragma once

#include "CorvaneClient/MarkupFrame/BaseView.h"
#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneDesktop/Shell/IAbout.h"
#include "CorvaneDesktop/Shell/IAppChangeEmail.h"
#include "CorvaneDesktop/Shell/IApplicationFeatureUnavailable.h"
#include "CorvaneDesktop/Shell/ICompatibilityIssues.h"

namespace CorvaneDesktop {
namespace View {

// Page "About".
class About : public MarkupFrame::BaseView<MarkupFrame::FrameView, IAbout> {
  public:
    About();

    boost::signals2::connection OnFrameEvent(const Slot& slot) override;
    boost::signals2::connection OnCloseClicked(const Slot& slot) override;
    boost::signals2::connection OnTwitterClicked(const Slot& slot) override;
    boost::signals2::connection OnFacebookClicked(const Slot& slot) override;
    boost::signals2::connection OnGooglePlusClicked(const Slot& slot) override;
    boost::signals2::connection OnLinkedInClicked(const Slot& slot) override;
    boost::signals2::connection OnVisitTallomirClicked(const Slot& slot) override;
    void SetApplicationVersion(const MsiHelper::Version& version) override;
    void SetYearRange(unsigned startYear, unsigned endYear) override;
    void SetGooglePlusShown(bool shown) override;
};

// Page "AppChangeEmail".
class AppChangeEmail : public MarkupFrame::BaseView<MarkupFrame::FrameView, IAppChangeEmail> {
  public:
    AppChangeEmail();

    boost::signals2::connection OnFrameEvent(const Slot& slot) override;
};

// Page "ApplicationFeatureUnavailable".
class ApplicationFeatureUnavailable
    : public MarkupFrame::BaseView<MarkupFrame::FrameView, IApplicationFeatureUnavailable> {
  public:
    ApplicationFeatureUnavailable();

    boost::signals2::connection OnFrameEvent(const Slot& slot) override;
    boost::signals2::connection OnCloseClicked(const Slot& slot) override;
    void SetText(const std::wstring& text) override;
};

// Page "CompatibilityIssues".
class CompatibilityIssues : public MarkupFrame::BaseView<MarkupFrame::FrameView, ICompatibilityIssues> {
  public:
    CompatibilityIssues();

    boost::signals2::connection OnFrameEvent(const Slot& slot) override;
    boost::signals2::connection OnContinueClicked(const Slot& slot) override;
    boost::signals2::connection OnCancelClicked(const Slot& slot) override;
    void SetIncompatibles(const std::vector<CorvaneServiceKernel::Incompatible>& incompatibles) override;
};

}  // namespace View
}  // namespace CorvaneDesktop
