// The file size limit light box, view and presenter, opened from the advanced settings page, against the fake
// service.

#include "RealTimeProtectionTestSupport.h"

#include "RCF/Exception.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using namespace CorvaneServiceKernel;

const wchar_t* const SizeBox = L"RealTimeProtectionFileSizeLimit";

class RealTimeProtectionFileSizeLimitTest : public RealTimeProtectionPageTest {
  protected:
    void OpenBox() {
        fake_->Reply<IRpcRealTimeProtection::Method::FileSizeLimitEnabled>(true);
        fake_->Reply<IRpcRealTimeProtection::Method::MaxFileSize>(std::uint64_t(3) << 20);
        ScriptRealTimeProtection(true, true, true);
        OpenSection();
        ASSERT_TRUE(PageTree::Click(L"RealTimeProtection", L"#real-time-protection-advanced-settings"));
        Reopen();
    }
    // As the user opens it: the size chooser of the advanced settings.
    void Reopen() {
        ASSERT_TRUE(PageTree::Click(L"RealTimeProtectionAdvancedSettings",
                                    L"#real-time-protection-advanced-settings-choose-file-size"));
        ASSERT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
        ASSERT_EQ(Input()->GetValue(), L"3");
        ASSERT_EQ(Valid(), L"1");
    }
    boost::intrusive_ptr<MarkupFrame::IElement> Input() {
        return Element(SizeBox, L"#real-time-protection-file-size-limit-input");
    }
    std::wstring Valid() { return Element(SizeBox, L"div[state-valid]")->GetAttribute("state-valid"); }
    void Type(const std::wstring& text) {
        ASSERT_TRUE(driver_->Type(Input(), text));
        RunUntilIdle();
    }
    bool Ok() { return PageTree::Click(SizeBox, L"#real-time-protection-file-size-limit-ok"); }
    std::vector<std::uint64_t> Sent() {
        std::vector<std::uint64_t> sent;
        for (const auto& call : ArgumentsOf<IRpcRealTimeProtection::Method::MaxFileSize::Of<void(std::uint64_t)>>())
            sent.push_back(std::get<0>(call));
        return sent;
    }
    std::size_t ConversionErrors() {
        std::size_t count = 0;
        for (const auto& line : logger_->Find(4000, L""))
            if (line.function == "CorvaneDesktop::Presenter::RealTimeProtectionFileSizeLimit::ConvertMaxFileSize")
                ++count;
        return count;
    }
};

TEST_F(RealTimeProtectionFileSizeLimitTest, AWholeNumberOfMegabytesIsSentAsBytesAndTheBoxCloses) {
    OpenBox();
    const struct {
        const wchar_t* text;
        std::uint64_t bytes;
    } rows[] = {{L"100", 104857600}, {L"+100", 104857600}, {L"17592186044415", 18446744073708503040ull}};
    for (const auto& row : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(row.text));
        fake_->ClearRecords();
        Type(row.text);
        ASSERT_TRUE(Ok());
        EXPECT_EQ(Sent(), std::vector<std::uint64_t>{row.bytes});
        EXPECT_EQ(ShownLightBox(), "none");
        Reopen();
    }
    EXPECT_EQ(ConversionErrors(), 0u);
    // Cancel closes and sends nothing; nothing switches the limit.
    fake_->ClearRecords();
    Type(L"7");
    ASSERT_TRUE(PageTree::Click(SizeBox, L"#real-time-protection-file-size-limit-cancel"));
    EXPECT_EQ(ShownLightBox(), "none");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CountCalls<IRpcRealTimeProtection::Method::EnableFileSizeLimit>(), 0u);
}

// The service takes a limit of 0 as no limit: the box says so and sends nothing, and the switch is the way to turn
// the limit off.
TEST_F(RealTimeProtectionFileSizeLimitTest, ALimitOfZeroIsToldAsTurningTheLimitOffAndNotSent) {
    OpenBox();
    for (const wchar_t* text : {L"0", L"+0", L"000"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(text));
        fake_->ClearRecords();
        Type(text);
        ASSERT_TRUE(Ok());
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(Element(L"MessageBox", L"#message-box-text")->GetText(),
                  L"A limit of 0 MB would turn the file size limit off: files of every size would be scanned. To do "
                  L"that, switch the file size limit off; otherwise give a size above 0.");
        // Told in front of the box, which stays behind it with what was typed.
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));
        EXPECT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
    }
}

TEST_F(RealTimeProtectionFileSizeLimitTest, TextThatIsNoSizeSendsNothingAndKeepsTheBoxOpenMarkedInvalid) {
    OpenBox();
    std::size_t errors = 0;
    for (const wchar_t* text : {L"", L" 100", L"100 MB", L"1.5", L"abc", L"-1", L"-0", L"18446744073709551616",
                                L"17592186044416", L"99999999999999999999"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(text));
        fake_->ClearRecords();
        Type(text);
        ASSERT_TRUE(Ok());
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
        EXPECT_EQ(Valid(), L"0");
        EXPECT_EQ(ConversionErrors(), ++errors);
    }
    // Opened again, the box is new.
    Window().HideRealTimeProtectionFileSizeLimit();
    Reopen();
}

TEST_F(RealTimeProtectionFileSizeLimitTest, WithoutTheServiceOrWhenRefusedTheBoxStaysOpen) {
    OpenBox();
    fake_->Fail<IRpcRealTimeProtection::Method::MaxFileSize::Of<void(std::uint64_t)>>(RCF::RcfError_AccessDenied,
                                                                                      "size needs an administrator");
    Type(L"100");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Sent(), std::vector<std::uint64_t>{104857600});
    EXPECT_EQ(logger_->Count(3000, L"size needs an administrator"), 1u);
    // The refusal comes in front of the box, where the user acted; the box stays behind it with the size typed.
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(MessageBoxText(), L"Only an administrator of this computer can turn off or lower this protection.");
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));
    EXPECT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
    EXPECT_EQ(Input()->GetValue(), L"100");

    // Another failure is told the same way, with the service's reason.
    fake_->Fail<IRpcRealTimeProtection::Method::MaxFileSize::Of<void(std::uint64_t)>>(RCF::RcfError_UserException,
                                                                                      "the settings file is read-only");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(MessageBoxText(), L"The change was not made. The settings file is read-only.");
    ASSERT_TRUE(PageTree::Click(L"MessageBox", L"#message-box-middle"));
    EXPECT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
    ASSERT_TRUE(PageTree::Click(SizeBox, L"#real-time-protection-file-size-limit-cancel"));
    EXPECT_EQ(ShownLightBox(), "none");
    Reopen();

    // The service gone: its own page takes the light box; with the size box in front again, OK does nothing.
    fake_->Stop();
    Ping();
    fake_->ClearRecords();
    Window().ShowRealTimeProtectionFileSizeLimit();
    Window().HideServiceUnavailable();
    RunUntilIdle();
    ASSERT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ShownLightBox(), "RealTimeProtectionFileSizeLimit");
    fake_->Start();
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace CorvaneDesktopTests
