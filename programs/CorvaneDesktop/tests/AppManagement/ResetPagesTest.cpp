// The reset road and the service-unavailable page in the main window's light box, on the whole page tree against the
// fake service.

#include "PageTree.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

class ResetPagesTest : public PageTree {
  protected:
    // The ShowLightbox calls the service received, as "<light box> <flag>".
    std::vector<std::string> LightBoxCalls() {
        std::vector<std::string> calls;
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<IRpcApplication::Method::ShowLightbox>()) {
                const auto arguments =
                    FakeService::FakeService::Arguments<IRpcApplication::Method::ShowLightbox>(record);
                calls.push_back(std::to_string(std::get<0>(arguments)) + (std::get<1>(arguments) ? " true" : " false"));
            }
        return calls;
    }
};

TEST_F(ResetPagesTest, TheRoadFollowsTheServicesCallbacksAndTheCompletionGoesOnlyWhenTheServiceSaysSo) {
    Ping();
    Open();
    Window().ShowResetConfirmation();
    EXPECT_EQ(ShownLightBox(), "ResetConfirmation");
    ASSERT_TRUE(Click(L"ResetConfirmation", L"#reset-confirmation-reset"));
    EXPECT_EQ(CountCalls<IRpcReset::Method::Reset>(), 1u);
    EXPECT_EQ(ShownLightBox(), "none");
    Emit<IRpcResetSignal::Method::ResetStarted>();
    EXPECT_EQ(ShownLightBox(), "Resetting");
    Emit<IRpcResetSignal::Method::Resetting>();
    EXPECT_EQ(ShownLightBox(), "Resetting");
    Emit<IRpcResetSignal::Method::ResetFinished>();
    EXPECT_EQ(ShownLightBox(), "ResetComplete");

    ASSERT_TRUE(Click(L"ResetComplete", L"#reset-complete-close"));
    EXPECT_EQ(LightBoxCalls(), std::vector<std::string>{"0 false"});
    EXPECT_EQ(ShownLightBox(), "ResetComplete");
    // Another light box's request leaves it.
    Emit<IRpcApplicationSignal::Method::ShowLightboxRequest>(static_cast<Lightbox::Enum>(2), false);
    EXPECT_EQ(ShownLightBox(), "ResetComplete");
    Emit<IRpcApplicationSignal::Method::ShowLightboxRequest>(static_cast<Lightbox::Enum>(0), false);
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(ResetPagesTest, CloseAndAMissingWebProtectionClientSendNothing) {
    // The web-protection connection cannot identify itself: it keeps no client.
    fake_->Fail<IRpcWebProtection::Method::Identify>(39, "feature not available");
    Ping();
    Open();
    Window().ShowResetConfirmation();
    ASSERT_TRUE(Click(L"ResetConfirmation", L"#reset-confirmation-reset"));
    EXPECT_EQ(CountCalls<IRpcReset::Method::Reset>(), 0u);
    EXPECT_EQ(ShownLightBox(), "ResetConfirmation");
    ASSERT_TRUE(Click(L"ResetConfirmation", L"#reset-confirmation-close"));
    EXPECT_EQ(CountCalls<IRpcReset::Method::Reset>(), 0u);
    EXPECT_EQ(ShownLightBox(), "none");
}

TEST_F(ResetPagesTest, AProgressArrivingBehindAMessageBoxWaitsItsTurn) {
    Ping();
    Open();
    Window().ShowMessageBox();
    Emit<IRpcResetSignal::Method::ResetStarted>();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    Window().HideMessageBox();
    EXPECT_EQ(ShownLightBox(), "Resetting");
    Window().ShowMessageBox();
    Emit<IRpcResetSignal::Method::ResetFinished>();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    Window().HideMessageBox();
    EXPECT_EQ(ShownLightBox(), "ResetComplete");
}

// A refusal and a failure are told in front, as every page tells them, and the question goes: the reset it asked
// about will not happen. The connection stays.
TEST_F(ResetPagesTest, ARefusedOrFailingResetIsToldInFrontAndTheQuestionCloses) {
    const struct {
        int error;
        const char* text;
        const wchar_t* title;
        const wchar_t* shown;
    } cases[] = {
        {13, "IRpcReset::Reset needs an administrator", L"Warning!",
         L"Only an administrator of this computer can reset all settings."},
        {39, "feature not available", L"Error", L"The change was not made. Feature not available."},
    };
    Ping();
    Open();
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.text);
        fake_->Fail<IRpcReset::Method::Reset>(failure.error, failure.text);
        Window().ShowResetConfirmation();
        ASSERT_TRUE(Click(L"ResetConfirmation", L"#reset-confirmation-reset"));
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-title")->GetText(), failure.title);
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(), failure.shown);
        Window().HideMessageBox();
        EXPECT_EQ(ShownLightBox(), "none") << "the question stayed";
    }
    EXPECT_EQ(CountCalls<IRpcReset::Method::Reset>(), 2u);
    EXPECT_EQ(CountCalls<IRpcApplication::Method::Start>(), 1u);
}

TEST_F(ResetPagesTest, TheServiceUnavailablePageIsShownAloneWhileTheServiceIsAway) {
    fake_->Stop();
    Open();
    Ping();
    // Loaded without a client.
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    // A click on it does nothing.
    Click(L"ServiceUnavailable", L"#service-unavailable");
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    fake_->Start();
    Ping();
    EXPECT_EQ(ShownLightBox(), "none");

    // Lost: it is shown alone, and what was shown before is not brought back.
    Window().ShowResetConfirmation();
    Window().ShowMessageBox();
    fake_->Stop();
    Ping();
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    // A page asked for meanwhile waits behind it; a second failed check raises nothing that would drop it.
    Window().ShowMessageBox();
    Ping();
    fake_->Start();
    Ping();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
}

}  // namespace
}  // namespace CorvaneDesktopTests
