// The support centre: the ticket form sent through the service's feedback module, its outcome in the light boxes,
// and the five links, on the whole page tree against the fake service.

#include "PageTree.h"

#include "CorvaneDesktop/AppManagement/SupportCenterView.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/LightBoxesPresenter.h"
#include "CorvaneDesktop/UtmParameters.h"
#include "CorvaneServiceKernel/IRpcFeedback.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "RCF/Exception.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

namespace CorvaneDesktopTests {
namespace {

using CorvaneServiceKernel::Feedback;
using CorvaneServiceKernel::IRpcFeedback;

// These texts are written out here and not taken from the product, so a change of wording there
// fails the tests until it is made here as well. The warnings leave out the box's title: the tests
// put "Warning! | " in front before they compare.
const char* const NameWarning = "The name field is empty. Please enter your name.";
const char* const EmailWarning = "The email field is empty. Please enter your email address.";
const char* const InvalidWarning = "The email you entered is invalid. Please enter a valid email address.";
const char* const SubjectWarning =
    "You did not select a subject. Please choose the kind of problem you are experiencing.";
const char* const TextWarning =
    "The text field is empty. Please describe the problem you are experiencing with as much details as possible.";
// Unlike the warnings above, this holds title and text already joined by " | ", the way Message()
// returns them, so it is compared whole.
const char* const Failed =
    "Sending failed! | Sending of your ticket could not be completed: the support service could not be reached. What "
    "you wrote is kept in the form.";

class SupportCenterTest : public PageTree {
  protected:
    // The records are cleared last, so Sent() and the checks for no calls at all count only what a
    // test does after the page is open. The helper returns nothing because gtest's ASSERT macros
    // can stand only in a void function.
    void OpenSupportCenter() {
        Open();
        Ping();
        ASSERT_TRUE(Click(L"Features", L"#features-show-support-center"));
        ASSERT_TRUE(IsShown(L"SupportCenter"));
        fake_->ClearRecords();
    }

    boost::intrusive_ptr<MarkupFrame::IElement> Form(const wchar_t* selector) {
        return Element(L"SupportCenter", selector);
    }

    // Replaces the three texts and the subject but leaves the logs box as it was. The problem
    // number is the one that comes back as the ticket's ProblemType; 1 counts as no subject
    // chosen. The final run lets whatever the typing set going finish before the form is read or
    // sent.
    void Fill(const std::wstring& name, const std::wstring& email, std::int32_t problem,
              const std::wstring& description) {
        ASSERT_TRUE(driver_->Type(Form(L"#support-center-name"), name));
        ASSERT_TRUE(driver_->Type(Form(L"#support-center-email"), email));
        ASSERT_TRUE(driver_->Select(Form(L"#support-center-problem"), problem));
        ASSERT_TRUE(driver_->Type(Form(L"#support-center-description"), description));
        RunUntilIdle();
    }
    // Passes each check of the form: a name, an address with a dot in its domain, a subject other
    // than 1 and a text. A test can then spoil one thing and know what the warning is about.
    void FillValid() { Fill(L"Ann", L"ann@example.test", 4, L"Mail stopped."); }

    // The form as the user sees it: "name|email|problem|description|logs".
    std::string FormState() {
        return StringHelper::ToNarrow(Form(L"#support-center-name")->GetValue() + L"|" +
                                      Form(L"#support-center-email")->GetValue() + L"|") +
               std::to_string(Form(L"#support-center-problem")->AsSelect()->SelectedValue()) + "|" +
               StringHelper::ToNarrow(Form(L"#support-center-description")->GetValue()) + "|" +
               (Form(L"#support-center-send-logs")->IsChecked() ? "logs" : "no logs");
    }

    // The message box's title and text, "title | text".
    std::string Message() {
        return StringHelper::ToNarrow(Element(L"MessageBox", L"#message-box-title")->GetText() + L" | " +
                                      Element(L"MessageBox", L"#message-box-text")->GetText());
    }
    // Expecting "none" also proves that no second box was waiting behind the closed one, so the
    // next click reaches the form.
    void CloseMessage() {
        ASSERT_TRUE(Click(L"MessageBox", L"#message-box-middle"));
        ASSERT_EQ(ShownLightBox(), "none");
    }

    // The form's view, whose clicks a test raises where the light box covers the page.
    CorvaneDesktop::View::SupportCenter& View() { return Page<CorvaneDesktop::View::SupportCenter>(L"SupportCenter"); }

    // Decodes the ticket, the first argument of Send, from each recorded call, in the order of the
    // records. Check the size before indexing the result, since it is empty when nothing was sent.
    std::vector<Feedback> Sent() {
        std::vector<Feedback> sent;
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<IRpcFeedback::Method::Send>())
                sent.push_back(std::get<0>(FakeService::FakeService::Arguments<IRpcFeedback::Method::Send>(record)));
        return sent;
    }
};

// The second row is wrong in every field and still gets the name warning, which pins the name as
// the first check. Each other row breaks one rule alone, so its warning can come only from that
// rule.
TEST_F(SupportCenterTest, TheFirstFailingCheckIsShownAndNothingIsSent) {
    OpenSupportCenter();
    // Blank means blank after trimming: two spaces and a tab count as no name, and a description
    // of spaces around a line break counts as none. An address needs a single @ and more than a
    // bare host name, so ann@localhost is refused.
    const struct {
        const wchar_t* name;
        const wchar_t* email;
        std::int32_t problem;
        const wchar_t* description;
        const char* warning;
    } rows[] = {
        {L"  \t", L"ann@example.test", 4, L"Text", NameWarning},
        {L"", L"", 1, L"", NameWarning},
        {L"Ann", L"   ", 4, L"Text", EmailWarning},
        {L"Ann", L"ann@localhost", 4, L"Text", InvalidWarning},
        {L"Ann", L"ann@@example.test", 4, L"Text", InvalidWarning},
        {L"Ann", L"ann@example.test", 1, L"Text", SubjectWarning},
        {L"Ann", L"ann@example.test", 4, L" \n ", TextWarning},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.warning);
        Fill(row.name, row.email, row.problem, row.description);
        // Taken after filling and before the click, so the later comparison shows that a warning
        // neither clears nor trims what was typed.
        const std::string before = FormState();
        ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(Message(), std::string("Warning! | ") + row.warning);
        EXPECT_EQ(FormState(), before);
        CloseMessage();
    }
    // Asked once after the loop, this covers all the rows, because nothing clears the records in
    // between.
    EXPECT_TRUE(Sent().empty());
}

// The fields carry what the service passes on of each text, which it would cut past that unseen: a longer text is
// told before anything is sent; one of exactly that length goes.
TEST_F(SupportCenterTest, TextsPastWhatTheServicePassesOnAreToldAndNothingIsSent) {
    OpenSupportCenter();
    // The limits stand both on the fields and in the check made on sending. The rows below go one
    // character past them, 257 and 65537, and still arrive whole, so there it is the check on
    // sending that has to stop them.
    EXPECT_EQ(Form(L"#support-center-name")->GetAttribute("maxlength"), L"256");
    EXPECT_EQ(Form(L"#support-center-email")->GetAttribute("maxlength"), L"256");
    EXPECT_EQ(Form(L"#support-center-description")->GetAttribute("maxlength"), L"65536");
    // Strings are held here, not pointers as in the test above: the long texts are built in the
    // initializer, and pointers into those temporaries would dangle.
    const struct {
        std::wstring name;
        std::wstring description;
        const char* warning;
    } rows[] = {
        {std::wstring(257, L'n'), L"Text", "The name is too long: it may hold at most 256 characters."},
        {L"Ann", std::wstring(65537, L'd'), "The description is too long: it may hold at most 65536 characters."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.warning);
        Fill(row.name, L"ann@example.test", 4, row.description);
        ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
        EXPECT_EQ(Message(), std::string("Warning! | ") + row.warning);
        CloseMessage();
    }
    EXPECT_TRUE(Sent().empty());
    // The other side of the boundary: name and description both at exactly their limit in one
    // ticket, which must go, with the description uncut.
    Fill(std::wstring(256, L'n'), L"ann@example.test", 4, std::wstring(65536, L'd'));
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].Description.size(), 65536u);
}

// A ticket the service refuses is told with why, in the product's words for a value out of its bound, and not as a
// failure to try again; a service busy with another ticket still asks to try again.
TEST_F(SupportCenterTest, ATicketTheServiceRefusesIsToldWithWhyAndABusyOneAsToTryAgain) {
    OpenSupportCenter();
    // The first two rows share one error code and differ in the subsystem. With the out-of-bounds
    // one the service's text is replaced by the product's sentence. With 0 its own text is shown,
    // given a capital and a full stop: "no address to send it to" becomes "No address to send it
    // to." Busy takes neither way and shows the general failure.
    const struct {
        int error;
        int subSystem;
        const char* text;
        std::string told;
    } rows[] = {
        {RCF::RcfError_UserException, CorvaneServiceKernel::MethodRules::ValueOutOfBoundsError,
         "IRpcFeedback::Send: argument 1: a name, address or version of more than 1024 bytes",
         "Sending failed! | The service did not take your ticket. Something you entered is longer or larger than "
         "Corvane can keep."},
        {RCF::RcfError_UserException, 0, "no address to send it to",
         "Sending failed! | The service did not take your ticket. No address to send it to."},
        {RCF::RcfError_Busy, 0, "IRpcFeedback::Send: another form is being sent; this one was not", Failed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        fake_->Fail<IRpcFeedback::Method::Send>(row.error, row.text, row.subSystem);
        FillValid();
        // A refused ticket must leave the form as typed, so the user can correct it and send
        // again.
        const std::string typed = FormState();
        ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
        EXPECT_EQ(ShownLightBox(), "MessageBox");
        EXPECT_EQ(Message(), row.told);
        EXPECT_EQ(FormState(), typed);
        CloseMessage();
    }
    // The kernel's words stay in the log.
    EXPECT_EQ(logger_->Find(4000, L"RCF::RemoteException:IRpcFeedback::Send: argument 1").size(), 1u);
}

// The form is filled validly first, so the missing list is the only thing wrong. It must give the
// subject warning, the same as a selected value of 1. FormState() is not used here because it
// reads the removed list.
TEST_F(SupportCenterTest, AMissingSubjectListCountsAsNoSubject) {
    OpenSupportCenter();
    FillValid();
    ASSERT_TRUE(Form(L"#support-center-problem")->Remove());
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
    EXPECT_EQ(Message(), std::string("Warning! | ") + SubjectWarning);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SupportCenterTest, TheTicketGoesTrimmedWithTheProgramsOwnVersion) {
    OpenSupportCenter();
    // Each text has blanks at its ends, of different kinds, and only those go: the space inside
    // "Ann Lee" stays. The address also shows that a bracketed IP address passes the check which
    // refuses a bare host name.
    Fill(L"  Ann Lee ", L"  ann@[192.168.0.1]\t", 6, L"\n Mail stopped.  ");
    // The box is ticked on a freshly opened form, so this one click unticks it, and AttachLogs
    // must be false below.
    ASSERT_TRUE(driver_->Click(Form(L"#support-center-send-logs")));
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
    const std::vector<Feedback> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].UserName, L"Ann Lee");
    EXPECT_EQ(sent[0].Email, L"ann@[192.168.0.1]");
    EXPECT_EQ(sent[0].Description, L"Mail stopped.");
    EXPECT_EQ(sent[0].ProblemType, 6);
    EXPECT_FALSE(sent[0].AttachLogs);
    // What the about page shows, with points.
    const std::wstring version = CorvaneDesktop::Presenter::About::VersionText();
    // Without a comma in the source text the replacement would change nothing and the two checks
    // after it would prove nothing.
    ASSERT_NE(version.find(L','), std::wstring::npos);
    EXPECT_EQ(sent[0].ProductVersion, boost::algorithm::replace_all_copy(version, L",", L"."));
    EXPECT_EQ(sent[0].ProductVersion.find(L','), std::wstring::npos);
    // Nothing is shown until the service reports.
    EXPECT_EQ(ShownLightBox(), "none");
}

// A ticket with the logs carries the user's own program logs, read by the desktop as the user from the user's folder:
// the newest first, logs alone (not another file, not a link), each with its size.
TEST_F(SupportCenterTest, ATicketWithTheLogsCarriesTheUsersOwnProgramLogs) {
    // The files go into the folder the product itself names, before the page is opened. They are
    // written oldest first and the dates in their names run the same way, so the expected order
    // holds whether names or file times decide it.
    const boost::filesystem::path logs = CorvaneDesktop::LogFolderPath();
    CorvaneTestSupport::WriteFile(logs / "20240101T101010PID1_CorvaneTray.log", "the tray's line");
    CorvaneTestSupport::WriteFile(logs / "20240102T101010PID2_CorvaneDesktop.log", "the desktop's line");
    CorvaneTestSupport::WriteFile(logs / "notes.txt", "no log");
    // The link points to a real log and bears the latest date of the three names, so if it were
    // taken it would appear in the list compared below.
    boost::filesystem::create_symlink(logs / "20240101T101010PID1_CorvaneTray.log", logs / "20240103T101010PID3_x.log");
    OpenSupportCenter();
    FillValid();
    ASSERT_TRUE(Form(L"#support-center-send-logs")->IsChecked());
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
    const std::vector<Feedback> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].AttachLogs);
    std::vector<std::wstring> names;
    // Keeps only names of the pattern this test wrote, since the folder may also hold other logs,
    // such as one of the running program. The order of the list is kept, as it is part of what is
    // checked.
    for (const CorvaneServiceKernel::FeedbackLog& log : sent[0].ProgramLogs)
        if (log.Name.find(L"T101010PID") != std::wstring::npos) names.push_back(log.Name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"20240102T101010PID2_CorvaneDesktop.log",
                                                L"20240101T101010PID1_CorvaneTray.log"}));
    for (const CorvaneServiceKernel::FeedbackLog& log : sent[0].ProgramLogs)
        if (log.Name == L"20240102T101010PID2_CorvaneDesktop.log") {
            EXPECT_EQ(log.Content, "the desktop's line");
            EXPECT_EQ(log.Size, log.Content.size());
        }
}

TEST_F(SupportCenterTest, TheOutcomeComesFromTheServicesCallbacks) {
    OpenSupportCenter();
    FillValid();
    const std::string typed = FormState();
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
    // The fake reports nothing by itself after a Send, so the test plays the service's part and
    // raises each signal in turn.
    Emit<CorvaneServiceKernel::IRpcFeedbackSignal::Method::Started>();
    EXPECT_EQ(ShownLightBox(), "Loading");
    EXPECT_EQ(Element(L"Loading", L"#loading-text")->GetText(), L"Sending is in process");
    // A stop report closes nothing.
    Emit<CorvaneServiceKernel::IRpcFeedbackSignal::Method::Stoped>();
    EXPECT_EQ(ShownLightBox(), "Loading");
    Emit<CorvaneServiceKernel::IRpcFeedbackSignal::Method::Failed>();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Message(), Failed);
    EXPECT_EQ(FormState(), typed);
    CloseMessage();

    // Nothing is filled in again: the failure kept the form, and that is why this second ticket
    // can go.
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
    Emit<CorvaneServiceKernel::IRpcFeedbackSignal::Method::Started>();
    Emit<CorvaneServiceKernel::IRpcFeedbackSignal::Method::Done>();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Message(),
              "Email has been sent successfully | Your ticket has been sent to the support staff "
              "successfully. Please allow 48 hours, during business day, to get back to you.");
    // Only success clears the form: empty texts, subject back to 1, logs box ticked again.
    EXPECT_EQ(FormState(), "||1||logs");
    CloseMessage();
    EXPECT_EQ(Sent().size(), 2u);

    // Without a Started before it, a result still shows, and a second one replaces the first.
    Emit<CorvaneServiceKernel::IRpcFeedbackSignal::Method::Done>();
    Emit<CorvaneServiceKernel::IRpcFeedbackSignal::Method::Failed>();
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Message(), Failed);
}

// Here the call itself fails, so no Started or Failed signal follows. The user must still see the
// same message as for a reported failure, with the form kept.
TEST_F(SupportCenterTest, ASendThatFailsItselfShowsTheFailureAndKeepsTheForm) {
    OpenSupportCenter();
    fake_->Fail<IRpcFeedback::Method::Send>(RCF::RcfError_FeatureNotAvailable, "no feedback module");
    FillValid();
    const std::string typed = FormState();
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-send"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Message(), Failed);
    EXPECT_EQ(FormState(), typed);
    const auto lines = logger_->Find(4000, L"RCF::RemoteException:");
    ASSERT_EQ(lines.size(), 1u);
    // The log line carries the name of the method that caught the failure, so renaming or
    // splitting that method means changing this text too.
    EXPECT_EQ(lines[0].function, "CorvaneDesktop::Presenter::SupportCenter::SendTicket");
}

TEST_F(SupportCenterTest, WithoutTheServiceSendDoesNothingAtAll) {
    OpenSupportCenter();
    FillValid();
    fake_->Stop();
    // Stopping the fake is not enough: the window learns of the loss by this check, and only then
    // covers the form.
    Ping();
    // The main window tells of the lost service; the form adds nothing to it, filled or empty.
    ASSERT_EQ(ShownLightBox(), "ServiceUnavailable");
    // The handler is called directly because the light box covers the page.
    View().ButtonClick(Form(L"#support-center-send"));
    RunUntilIdle();
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    // The second round has an empty form. If the fields were checked before the connection, the
    // name warning would be raised here, so this pins the order: connection first, then fields.
    View().ClearForm();
    View().ButtonClick(Form(L"#support-center-send"));
    RunUntilIdle();
    EXPECT_EQ(ShownLightBox(), "ServiceUnavailable");
    fake_->Start();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SupportCenterTest, EachLinkOpensItsAddressOnce) {
    // Both variables are set before the page opens and held to the end of the test, so the
    // addresses hold whether they are read on opening or on the click.
    const CorvaneTestSupport::ScopedEnvironment forums("CORVANE_SUPPORT_FORUMS", "http://forums.test/");
    const CorvaneTestSupport::ScopedEnvironment partner("CORVANE_IDENTITY_PROTECTION_SITE", "http://partner.test/");
    OpenSupportCenter();
    // The query shared by the manual, the FAQ and the forums. The partner part is asked of the
    // product, the rest is fixed text. The identity protection address is opened just as the
    // variable gives it, with no query.
    const std::string query =
        "?source=inapp&culture=en&utm_source=" + StringHelper::ToNarrow(CorvaneDesktop::UtmParameters::Partner()) +
        "&utm_medium=med0001&utm_campaign=cam00001";
    const struct {
        const wchar_t* link;
        std::string address;
    } rows[] = {
        {L"#support-center-view-software-manual",
         "http://support.tallomir.example/mytallomir/support/supportcenter/product_manuals" + query},
        {L"#support-center-view-faq",
         "http://support.tallomir.example/mytallomir/support/supportcenter/technicalproblems/faq/" + query},
        {L"#support-center-tallomir-forums", "http://forums.test/index.php" + query},
        {L"#support-center-identity-protection", "http://partner.test/"},
        // The user's own program logs, in the user's state folder: never the service's data folder.
        {L"#support-center-view-log-folder",
         (boost::filesystem::path(std::getenv("XDG_STATE_HOME")) / "Tallomir" / "Corvane 11" / "Logs").string()},
    };
    FillValid();
    const std::string typed = FormState();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        // Emptied for each row, so the comparison with a list of one proves that a click opens its
        // address once and opens nothing else.
        shell_->opened.clear();
        ASSERT_TRUE(Click(L"SupportCenter", row.link));
        EXPECT_EQ(shell_->opened, std::vector<std::string>{row.address});
    }
    EXPECT_EQ(FormState(), typed);
    EXPECT_EQ(ShownLightBox(), "none");
    // The records were cleared when the page opened, so this shows that the links and the log
    // folder work without a single call to the service.
    EXPECT_TRUE(fake_->Records().empty());
}

// Where nothing on this computer's desktop can show it (a browser view alone, no file manager), the log folder and
// the pages are told as not opened, the folder with where the logs are, and the form stays as typed.
TEST_F(SupportCenterTest, ALinkOrTheLogFolderTheShellCouldNotOpenIsToldWithWhereItIs) {
    OpenSupportCenter();
    FillValid();
    const std::string typed = FormState();
    // Set once, this makes both openings below fail; any link opened after it in this test would
    // be told as not opened as well.
    shell_->openResult = ENOPKG;
    const std::wstring folder = StringHelper::ToWide(CorvaneDesktop::LogFolderPath().string());
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-view-log-folder"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    EXPECT_EQ(Message(), "Error | The log folder could not be opened on this computer's desktop. The logs are in " +
                             StringHelper::ToNarrow(folder));
    Window().HideAllLightBoxes();
    ASSERT_TRUE(Click(L"SupportCenter", L"#support-center-view-faq"));
    EXPECT_EQ(ShownLightBox(), "MessageBox");
    // Finding the text at position 0 means the message starts with it. The rest of the address,
    // query included, is left to the test of the links.
    EXPECT_EQ(Message().rfind("Error | The page could not be opened: http://support.tallomir.example/", 0), 0u)
        << Message();
    EXPECT_EQ(FormState(), typed);
    // One log entry for each of the two failed openings, the folder and the page.
    EXPECT_EQ(logger_->Find(4000, L"Couldn't open ").size(), 2u);
}

TEST_F(SupportCenterTest, OpeningTheSupportCentreAgainShowsAClearedForm) {
    OpenSupportCenter();
    FillValid();
    // Unticking the box makes all five parts of the form differ from their cleared state, so the
    // final comparison proves that each is reset, the box included.
    ASSERT_TRUE(driver_->Click(Form(L"#support-center-send-logs")));
    ASSERT_NE(FormState(), "||1||logs");
    // The form is left through another page and opened again, and nothing is sent between, so the
    // clearing comes from the change of page and not from a successful ticket.
    ASSERT_TRUE(Click(L"Features", L"#features-show-home"));
    ASSERT_TRUE(Click(L"Features", L"#features-show-support-center"));
    EXPECT_EQ(FormState(), "||1||logs");
}

}  // namespace
}  // namespace CorvaneDesktopTests
