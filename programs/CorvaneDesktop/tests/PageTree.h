#pragma once

#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"
#include "CorvaneDesktop/Shell/ApplicationView.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "FakeService/FakeService.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "NamedPages.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneDesktopTests {

using FakeService::Ids;

// A mail service for forgotten PINs set up, as the web-service settings name it (a loopback endpoint no case
// reaches), for the object's life: the pages then offer and promise the address.
class ForgottenPinMailService {
  public:
    ForgottenPinMailService()
        : file_([this] {
              const boost::filesystem::path file = folder_.Path() / "WebServices.json";
              CorvaneTestSupport::WriteFile(file,
                                            "{\"pin_mail_out\": {\"endpoint\": \"http://127.0.0.1:9/pincode.asmx\"}}");
              return file.string();
          }()),
          setting_("CORVANE_WEB_SERVICES", file_) {}

  private:
    const CorvaneTestSupport::TemporaryFolder folder_;
    const std::string file_;
    const CorvaneTestSupport::ScopedEnvironment setting_;
};

// The whole page tree from "Application" on, as the program registers it (the built pages and the placeholders of
// those still to come, CorvaneDesktop/Shell/Placeholders.h), on the headless page model and the default skin, against
// the fake service on the run's temporary folders. ctest runs each case in a process of its own; run together in one,
// each case still starts as a new program: TearDown ends every connection as the program's end would and the next
// case's first use makes them anew (CorvaneDesktop::EndConnectionsForTesting), and PageTest puts back the global
// locale and the page registry's views a case changed.
//
//     class ScanPagesTest : public PageTree {};
//     TEST_F(ScanPagesTest, ...) {
//         fake_->Reply<IRpcScanner::Method::Initialized>(true);  // script the service before or after Open
//         Open();                                        // connected, then the tree, shown and loaded
//         Ping();                                        // one more step of the connection's worker
//         Click(Page<View::Features>(L"Features"), L"#features-show-scan");
//         EXPECT_EQ(Calls(), (std::vector<std::string>{"ScanSummary Show"}));   // what placeholders were asked
//         EXPECT_EQ(CountCalls<IRpcScanner::Method::Initialized>(), 1u);         // what the service was asked
//         EXPECT_EQ(logger_->Count(4000, L"..."), 0u);                          // what the pages logged
//     }
//
// The program's arguments are "CorvaneDesktop" alone (Presenter::Application::SetArgumentsForTesting sets others).
// The page model's problems must be none at the end (PageTest's check); the fixture's loop runs on the test's
// thread, so RunUntilIdle (or RunUntil for what the service's threads post) lets posted work happen.
class PageTree : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Gives the program the real Localization library's director over the test's skin, as the start does; its
    // languages are the program's, the current one the stored choice (English without one). Before Open.
    void LoadLocalization();

    // In the program's order: the connection's first step (with the service there: connected, Started raised and
    // the other connections made), then the tree (the main window and every page it holds), its window shown and
    // its pages loaded, so every page attaches after Started. Ping runs another step.
    void Open();
    // One step of the application connection's ping worker (connect, or find the service gone), and what it posted.
    void Ping();
    // Ping steps, as the worker runs them, until the program is connected to a real service and the page of an
    // absent service is gone; false after a minute.
    bool ConnectToService();

    // Sends the named callback (ISignal::Method::Name) to the desktop's callback connection and runs what it posted.
    template <class M, class... Arguments>
    void Emit(Arguments&&... arguments) {
        const std::size_t reached = fake_->Emit<M>(std::forward<Arguments>(arguments)...);
        ASSERT_EQ(reached, 1u) << "the desktop holds no callback connection of that interface";
        RunUntilIdle();
    }

    // The arguments of every call of the named method the service received, oldest first.
    template <class M>
    std::vector<typename FakeService::ArgumentsOf<M>::Type> ArgumentsOf() const {
        std::vector<typename FakeService::ArgumentsOf<M>::Type> calls;
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<M>()) calls.push_back(FakeService::FakeService::Arguments<M>(record));
        return calls;
    }

    // How many calls of the named method the service received.
    template <class M>
    std::size_t CountCalls() const {
        return fake_->CountCalls<M>();
    }
    // How many calls of method id of interface I the service received, the id taken from a method's name.
    template <class I>
    std::size_t CountCalls(std::int32_t id) const {
        return fake_->Count([id](const FakeService::Record& record) { return record.Is<I>(id); });
    }
    // The method ids of the calls of interface I the service received, oldest first, to compare with
    // FakeService::Ids<I::Method::Name...>().
    template <class I>
    std::vector<int> IdsCalled() const {
        std::vector<int> ids;
        for (const FakeService::Record& record : fake_->Records())
            if (record.kind == FakeService::Record::Kind::Call && record.interfaceName == I::getInterfaceName())
                ids.push_back(record.methodId);
        return ids;
    }

    // The main window.
    CorvaneDesktop::View::Application& Window() { return *application_; }
    boost::intrusive_ptr<MarkupFrame::IDocument> WindowDocument();

    // The first live page of that name anywhere in the tree, as that view class or interface; throws when none is
    // alive or it is another kind.
    template <class View>
    View& Page(const std::wstring& name) {
        const boost::shared_ptr<View> view = boost::dynamic_pointer_cast<View>(FindPage(name));
        if (!view) throw std::logic_error("no page " + StringHelper::ToNarrow(name) + " of that kind");
        return *view;
    }
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> FindPage(const std::wstring& name);
    // The page's document and its element (throws for a selector that finds none).
    boost::intrusive_ptr<MarkupFrame::IDocument> Document(const std::wstring& name);
    boost::intrusive_ptr<MarkupFrame::IElement> Element(const std::wstring& name, const std::wstring& selector);
    // A user's click on the element of that page; false when a user could not click it.
    bool Click(const std::wstring& name, const std::wstring& selector);
    // Whether a user sees that page (its body).
    bool IsShown(const std::wstring& name);

    // The main window's light box children a user sees, "+" between several, or "none" when the light box is
    // hidden.
    std::string ShownLightBox();
    // The same, and for the message box its title and text: "MessageBox <title> | <text>".
    std::string ShownBox();
    // What ShownBox says while the service's refusal to lower a protection is told.
    static constexpr const char* Refusal =
        "MessageBox Warning! | Only an administrator of this computer can turn off or lower this protection.";

    // Whether the element is drawn (the page's own state, whatever its ancestors).
    bool Drawn(const std::wstring& name, const std::wstring& selector) {
        return !Element(name, selector)->HasAttribute("hidden");
    }
    // The drawn ones of the named elements "<prefix>-<suffix>", blank-separated.
    std::string DrawnOf(const std::wstring& name, const std::wstring& prefix,
                        const std::vector<const wchar_t*>& suffixes) {
        std::string drawn;
        for (const wchar_t* suffix : suffixes)
            if (Drawn(name, prefix + L"-" + suffix))
                drawn += (drawn.empty() ? "" : " ") + StringHelper::ToNarrow(suffix);
        return drawn;
    }
    // A feature's switch of four faces ("<prefix>-on", "-off", "-not-installed", "-not-initialized", "-enabled",
    // "-disabled") as this user meets it: its face, whether the way it shows is offered, and its line while shown
    // ("on enabled, refused: Only an administrator ...").
    std::string SwitchWay(const std::wstring& name, const std::wstring& prefix) {
        std::string seen =
            DrawnOf(name, prefix, {L"on", L"off", L"not-installed", L"not-initialized", L"enabled", L"disabled"});
        for (const wchar_t* button : {L"-enabled", L"-disabled"})
            if (Drawn(name, prefix + button))
                seen += Element(name, prefix + button)->IsDisabled() ? ", refused" : ", offered";
        const auto line = Element(name, prefix + L"-administrator-only");
        if (!line->HasAttribute("hidden")) seen += ": " + StringHelper::ToNarrow(line->GetText());
        return seen;
    }

    // The calls the placeholder pages received since the last take, "<page> <operation>[ <arguments>]", taken.
    std::vector<std::string> Calls();

    std::unique_ptr<FakeService::FakeService> fake_ = std::make_unique<FakeService::FakeService>();
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const std::shared_ptr<OpeningShell> shell_ = std::make_shared<OpeningShell>();

  private:
    bool localization_ = false;
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> top_;
    boost::shared_ptr<CorvaneDesktop::View::Application> application_;
};

}  // namespace CorvaneDesktopTests
