// The add-extension light box, view and presenter, opened from the exclusions page, against the fake service.

#include "CorvaneServiceKernel/IRpcIgnoreList.h"
#include "ScanPagesTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace CorvaneDesktopTests {
namespace {

using CorvaneServiceKernel::IRpcIgnoreList;

// The fixture drives the box the way a user does. Open and Ping bring up the connection, the
// exclusions page opens the box, and Type and Click act on it through driver_. A case then
// compares what the page shows with what fake_ recorded. Adding takes two service calls, first the
// question whether the extension exists and then the sending, and Asked and Sent read one each.
class ScanAddExceptionTypeTest : public ScanPageTest {
  protected:
    // The answer is installed after the base SetUp and looks in excluded_ at the moment of the
    // call. The match is exact: "iso" is found, ".iso" or "ISO" would not be.
    void SetUp() override {
        ScanPageTest::SetUp();
        fake_->On<IRpcIgnoreList::Method::IsExcludeExtensionExists>(
            [this](std::wstring& extension) { return excluded_.count(extension) != 0; });
    }

    void Connect() {
        Open();
        Ping();
        coordinator_->ShowScanComputerManageExclusions();
    }
    // As the user opens the box: the exclusions page's add-extension button.
    void OpenBox() {
        // An ASSERT in a void helper ends only the helper. The failure is recorded, but the
        // calling case runs on with its next line.
        ASSERT_TRUE(driver_->Click(Element(CorvaneDesktop::View::ScanCoordinator::ScanComputerManageExclusions,
                                           L"#scan-computer-manage-exclusions-add-extension")));
        RunUntilIdle();
        ASSERT_EQ(LightBox(), "ScanAddExceptionType");
    }
    void Type(const std::wstring& text) {
        ASSERT_TRUE(driver_->Type(AddExceptionTypeElement(L"#scan-add-exception-type-type"), text));
        RunUntilIdle();
    }
    // False when the user could not click it.
    bool Click(const std::wstring& selector) {
        // The result is returned and not asserted here, because one case expects the click on a
        // disabled button to fail.
        const bool clicked = driver_->Click(AddExceptionTypeElement(selector));
        RunUntilIdle();
        return clicked;
    }
    // "1" on a freshly opened box, "0" once the typed extension has been refused. A failing
    // service leaves it at "1".
    std::wstring StateValid() {
        return AddExceptionTypeElement(L"#scan-add-exception-type")->GetAttribute("state-valid");
    }
    bool AddDisabled() { return AddExceptionTypeElement(L"#scan-add-exception-type-add")->IsDisabled(); }
    std::vector<std::wstring> Asked() {
        std::vector<std::wstring> asked;
        for (const auto& call : CallsOf<IRpcIgnoreList::Method::IsExcludeExtensionExists>())
            asked.push_back(std::get<0>(call));
        return asked;
    }
    // The outer list has an entry for each call, the inner one holds the extensions that call
    // carried: {{"tmp"}} is one call with one extension.
    std::vector<std::vector<std::wstring>> Sent() {
        std::vector<std::vector<std::wstring>> sent;
        for (const auto& call : CallsOf<IRpcIgnoreList::Method::AddExcludeExtensions>())
            sent.push_back(std::get<0>(call));
        return sent;
    }

    std::set<std::wstring> excluded_ = {L"iso"};
};

TEST_F(ScanAddExceptionTypeTest, ANewExtensionIsAskedOnceSentExactlyAsTypedAndTheBoxCloses) {
    Connect();
    // Neither the dot in front, the capitals nor the spaces around the text are changed on the
    // way: ".TMP" must reach both calls as ".TMP".
    for (const std::wstring text : {L"tmp", L".TMP", L"  tmp ", L"tar_gz"}) {
        // Cleared before the box opens, so that the counts below belong to this text alone and
        // include whatever opening the box might ask.
        fake_->ClearRecords();
        OpenBox();
        EXPECT_TRUE(AddDisabled());
        Type(text);
        ASSERT_TRUE(Click(L"#scan-add-exception-type-add"));
        EXPECT_EQ(Asked(), std::vector<std::wstring>{text});
        EXPECT_EQ(Sent(), std::vector<std::vector<std::wstring>>{{text}});
        EXPECT_EQ(LightBox(), "none");
        // The two are the question and the sending. A further call to this interface, such as one
        // made while the box opens or closes, would make it three.
        EXPECT_EQ(fake_->Count([](const FakeService::Record& record) {
            return record.kind == FakeService::Record::Kind::Call &&
                   record.interfaceName == IRpcIgnoreList::getInterfaceName();
        }),
                  2u);
    }
}

// An extension the service refuses to a user who is no administrator is told in front of the box, which stays with
// what was typed; another failure is told with the service's reason.
TEST_F(ScanAddExceptionTypeTest, AnExtensionTheServiceRefusesOrFailsIsToldInFrontOfTheBox) {
    Connect();
    const struct {
        int error;
        const wchar_t* told;
    } rows[] = {{RCF::RcfError_AccessDenied,
                 L"Only an administrator of this computer can exclude files from scanning: an exclusion applies to "
                 L"every user."},
                {RCF::RcfError_FeatureNotAvailable, L"The change was not made. Not here."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        // Only the sending fails. The question before it is still answered, so the click gets as
        // far as AddExcludeExtensions. The text "not here" comes back in the second row as "Not
        // here.", while the access refusal has a sentence of its own and leaves it out.
        fake_->Fail<IRpcIgnoreList::Method::AddExcludeExtensions>(row.error, "not here");
        OpenBox();
        Type(L"tmp");
        // Drops the calls recorded so far, so that the message found below can only come from this
        // row's click.
        Box().Calls();
        ASSERT_TRUE(Click(L"#scan-add-exception-type-add"));
        EXPECT_EQ(LightBox(), "MessageBox");
        const std::vector<std::string> told = Box().Calls();
        EXPECT_NE(std::find(told.begin(), told.end(), "SetText " + StringHelper::ToNarrow(row.told)), told.end());
        application_->HideMessageBox();
        EXPECT_EQ(LightBox(), "ScanAddExceptionType");
        EXPECT_EQ(AddExceptionTypeElement(L"#scan-add-exception-type-type")->GetValue(), L"tmp");
        // The box must be closed before the next row, which opens it again from the exclusions
        // page.
        application_->HideScanAddExceptionType();
    }
}

// What the exclusion list could never match is refused in the box, with the reason, and the service hears nothing.
TEST_F(ScanAddExceptionTypeTest, AnExtensionTheListCouldNeverMatchIsRefusedWithItsReason) {
    Connect();
    // One character over the limit of 32; the end of the case sends exactly 32.
    const std::wstring tooLong(33, L'x');
    const std::pair<std::wstring, const wchar_t*> rows[] = {
        {L"*", L"The exclusion list takes the extension itself, without wildcards such as \"*\" or \"?\"."},
        {L"*.bak", L"The exclusion list takes the extension itself, without wildcards such as \"*\" or \"?\"."},
        {L"b?k", L"The exclusion list takes the extension itself, without wildcards such as \"*\" or \"?\"."},
        {L"a/b", L"An extension is the end of a file name: it holds no \"/\" or \"\\\"."},
        {L"a\\b", L"An extension is the end of a file name: it holds no \"/\" or \"\\\"."},
        {L"tar.gz",
         L"Only what follows a file name's last dot counts: type the extension without dots, such as \"gz\"."},
        {L".", L"Type the extension, such as \"exe\"."},
        {tooLong, L"An extension is at most 32 characters long."},
        {std::wstring(L"a\tb"), L"An extension holds no control characters."},
    };
    // Opened once for all rows, so each row also shows that a refusal leaves the box ready for
    // another text.
    OpenBox();
    for (const auto& [text, reason] : rows) {
        SCOPED_TRACE(StringHelper::ToNarrow(text));
        Type(text);
        ASSERT_TRUE(Click(L"#scan-add-exception-type-add"));
        EXPECT_EQ(AddExceptionTypeElement(L"#scan-add-exception-type-error")->GetText(), reason);
        EXPECT_EQ(StateValid(), L"0");
        EXPECT_EQ(LightBox(), "ScanAddExceptionType");
    }
    // No row clears the records, so a call made by any one of them would show here.
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(Sent().empty());
    // 32 characters are taken.
    Type(std::wstring(32, L'x'));
    ASSERT_TRUE(Click(L"#scan-add-exception-type-add"));
    EXPECT_EQ(Sent(), std::vector<std::vector<std::wstring>>{{std::wstring(32, L'x')}});
}

TEST_F(ScanAddExceptionTypeTest, AnExcludedExtensionShowsTheErrorKeepsTheBoxOpenAndReopensCleared) {
    Connect();
    OpenBox();
    Type(L"iso");
    ASSERT_TRUE(Click(L"#scan-add-exception-type-add"));
    EXPECT_EQ(AddExceptionTypeElement(L"#scan-add-exception-type-error")->GetText(),
              L"This extension is already excluded");
    EXPECT_EQ(StateValid(), L"0");
    EXPECT_EQ(LightBox(), "ScanAddExceptionType");
    EXPECT_EQ(AddExceptionTypeElement(L"#scan-add-exception-type-type")->GetValue(), L"iso");
    // A second click asks again.
    ASSERT_TRUE(Click(L"#scan-add-exception-type-add"));
    // The first answer is not kept for the second click. The parentheses keep the comma inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ(Asked(), (std::vector<std::wstring>{L"iso", L"iso"}));
    EXPECT_TRUE(Sent().empty());

    // Closed and opened again, the box is new.
    ASSERT_TRUE(Click(L"#scan-add-exception-type-close"));
    EXPECT_EQ(LightBox(), "none");
    OpenBox();
    EXPECT_EQ(AddExceptionTypeElement(L"#scan-add-exception-type-type")->GetValue(), L"");
    EXPECT_TRUE(AddDisabled());
    EXPECT_EQ(StateValid(), L"1");
    // Still the two from before: closing and reopening the box asks nothing.
    EXPECT_EQ(Asked().size(), 2u);
}

TEST_F(ScanAddExceptionTypeTest, TheAddButtonFollowsTheTextAndAnEmptyTextIsAskedLoggedAndNotSent) {
    Connect();
    OpenBox();
    Type(L"tmp");
    EXPECT_FALSE(AddDisabled());
    Type(L"");
    EXPECT_TRUE(AddDisabled());
    EXPECT_FALSE(Click(L"#scan-add-exception-type-add"));
    EXPECT_TRUE(Asked().empty());

    // A page that leaves the button usable: the click reaches the view all the same.
    AddExceptionTypePage().ButtonClick(AddExceptionTypeElement(L"#scan-add-exception-type-add"));
    RunUntilIdle();
    // The empty text passes the box's own checks and is asked about. The fake does not find it in
    // excluded_, so the presenter goes on to the step that logs the error instead of sending.
    EXPECT_EQ(Asked(), std::vector<std::wstring>{L""});
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanAddExceptionType::AddExcludeExtension"),
              std::vector<std::wstring>{L"Extension is empty"});
    EXPECT_EQ(LightBox(), "none");
}

TEST_F(ScanAddExceptionTypeTest, AFailingOrMissingServiceSendsNothingAndLeavesTheBoxAsItWas) {
    Connect();
    OpenBox();
    Type(L"tmp");
    // This time the first of the two calls fails, so whether the extension is excluded stays
    // unknown and nothing may be sent.
    fake_->Fail<IRpcIgnoreList::Method::IsExcludeExtensionExists>(RCF::RcfError_FeatureNotAvailable, "not built");
    ASSERT_TRUE(Click(L"#scan-add-exception-type-add"));
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanAddExceptionType::OnAdd").size(), 1u);
    EXPECT_TRUE(Sent().empty());
    // Told in front of the box, which waits behind with what was typed.
    EXPECT_EQ(LightBox(), "MessageBox");
    application_->HideMessageBox();
    EXPECT_EQ(LightBox(), "ScanAddExceptionType");
    // A failed question is no verdict on the extension, so the input is not marked as wrong.
    EXPECT_EQ(StateValid(), L"1");

    // The service-unavailable box covers the page once the service is gone; a click already on its way does
    // nothing, not even a log line.
    Disconnect();
    // Cleared after the disconnection, so that only calls caused by the late click could appear.
    fake_->ClearRecords();
    AddExceptionTypePage().ButtonClick(AddExceptionTypeElement(L"#scan-add-exception-type-add"));
    RunUntilIdle();
    EXPECT_TRUE(fake_->Records().empty());
    // The one error is the earlier failure's, since the log was not cleared in between.
    EXPECT_EQ(Errors("CorvaneDesktop::Presenter::ScanAddExceptionType::OnAdd").size(), 1u);
    EXPECT_EQ(AddExceptionTypeElement(L"#scan-add-exception-type-type")->GetValue(), L"tmp");
}

}  // namespace
}  // namespace CorvaneDesktopTests
