#include "PageTree.h"

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/Main.h"
#include "CorvaneDesktop/Shell/ApplicationPresenter.h"
#include "CorvaneDesktop/Shell/Placeholders.h"
#include "CorvaneTestSupport/Wait.h"
#include "DllHelper/DllObject.h"
#include "Logger/LoggerHolder.h"
#include "PlatformShell/Shell.h"
#include "StringHelper/StringHelper.h"

#include <boost/weak_ptr.hpp>

#include <chrono>
#include <thread>

namespace CorvaneDesktopTests {

using CorvaneDesktop::View::Application;

namespace {

using namespace std::chrono_literals;

// Every page made in this process, in creation order.
std::vector<boost::weak_ptr<MarkupFrame::IClientFactoryObject>>& Created() {
    static std::vector<boost::weak_ptr<MarkupFrame::IClientFactoryObject>> created;
    return created;
}

}  // namespace

void PageTree::SetUp() {
    PageTest::SetUp();
    // The programs' user is an administrator unless a case says otherwise (asked once a connection).
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(true);
    CorvaneCommon::CallerStanding::ForgetForTesting();
    CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
    Logger::LoggerHolder::Instance().Set(logger_);
    Platform::Shell::SetShellForTesting(shell_);
    static const bool registered = [] {
        // The factory's first window is the program's main window, whose end ends the loop.
        static const boost::intrusive_ptr<MarkupFrame::IWindow> mainWindow =
            MarkupFrame::MarkupFrameFactory::Instance()->Factory()->CreateWindow();
        const auto registry = MarkupFrame::MarkupFrameFactory::Instance();
        registry->RegisterPresenter(
            registry->EveryPage(),
            [](const boost::shared_ptr<MarkupFrame::IClientFactoryObject>& page) { Created().push_back(page); });
        return true;
    }();
    (void)registered;
    CorvaneDesktop::View::Placeholders::Take();
    // The test program's own switches are not the desktop's; a test sets those it needs.
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(std::vector<std::string>{"CorvaneDesktop"});
    fake_->Reply<CorvaneServiceKernel::IRpcScanner::Method::Initialized>(true);
    // As the start has it: the application connection first, the others following it.
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    application->OnConnected(&CorvaneDesktop::ConnectAll);
    application->OnDisconnected(&CorvaneDesktop::DisconnectAll);
}

void PageTree::TearDown() {
    application_.reset();
    top_.reset();
    RunUntilIdle();
    if (localization_) CorvaneDesktop::Main::Instance()->Shutdown();
    // Before this case's service goes; the next case of this process starts as a new program.
    CorvaneDesktop::EndConnectionsForTesting();
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(boost::none);
    Platform::Shell::SetShellForTesting(nullptr);
    PageTest::TearDown();
    Logger::LoggerHolder::Instance().Set(nullptr);
}

void PageTree::LoadLocalization() {
    CorvaneDesktop::Main::Instance()->LoadLocalization(logger_, Skin());
    localization_ = true;
}

void PageTree::Open() {
    // The program's order: the connection's worker posts its first step as the connection is made, before the tree
    // exists, so the step (and with the service there, Connected and Started) runs before any page loads. Waiting
    // for it here also keeps it from running later behind the test's back.
    ASSERT_TRUE(driver_->RunUntil([] { return CorvaneCommon::ApplicationServer::Instance()->StepsRunForTesting() > 0; },
                                  std::chrono::seconds(20)));
    RunUntilIdle();
    top_ = MarkupFrame::MarkupFrameFactory::Instance()->CreateTop(L"Application");
    application_ = boost::dynamic_pointer_cast<Application>(top_);
    ASSERT_TRUE(application_);
    RunUntilIdle();
    application_->Show();
    RunUntilIdle();
}

void PageTree::Ping() {
    CorvaneCommon::ApplicationServer::Instance()->PingStepForTesting();
    RunUntilIdle();
}

boost::intrusive_ptr<MarkupFrame::IDocument> PageTree::WindowDocument() {
    return application_->GetWindow()->GetDocument();
}

boost::shared_ptr<MarkupFrame::IClientFactoryObject> PageTree::FindPage(const std::wstring& name) {
    if (name == L"Application") return top_;
    for (const auto& created : Created()) {
        const boost::shared_ptr<MarkupFrame::IClientFactoryObject> page = created.lock();
        const auto frame = boost::dynamic_pointer_cast<MarkupFrame::FrameView>(page);
        if (frame && frame->GetPageFile() == name + L".htm") return page;
    }
    return nullptr;
}

boost::intrusive_ptr<MarkupFrame::IDocument> PageTree::Document(const std::wstring& name) {
    if (name == L"Application") return WindowDocument();
    const boost::shared_ptr<MarkupFrame::IClientFactoryObject> page = FindPage(name);
    if (!page) throw std::logic_error("no page " + StringHelper::ToNarrow(name));
    return page->GetFrame()->GetDocument();
}

boost::intrusive_ptr<MarkupFrame::IElement> PageTree::Element(const std::wstring& name, const std::wstring& selector) {
    return driver_->Find(Document(name), selector);
}

bool PageTree::Click(const std::wstring& name, const std::wstring& selector) {
    const bool clicked = driver_->Click(Element(name, selector));
    RunUntilIdle();
    return clicked;
}

bool PageTree::ConnectToService() {
    return CorvaneTestSupport::PollUntil(
        [&] {
            Ping();
            return CorvaneCommon::ApplicationServer::Instance()->Client() && ShownLightBox() != "ServiceUnavailable";
        },
        std::chrono::seconds(60));
}

bool PageTree::IsShown(const std::wstring& name) { return driver_->IsShown(Element(name, L"body")); }

std::string PageTree::ShownBox() {
    const std::string shown = ShownLightBox();
    if (shown != "MessageBox") return shown;
    return shown + " " + StringHelper::ToNarrow(Element(L"MessageBox", L"#message-box-title")->GetText()) + " | " +
           StringHelper::ToNarrow(Element(L"MessageBox", L"#message-box-text")->GetText());
}

std::string PageTree::ShownLightBox() {
    if (!driver_->IsShown(driver_->Find(WindowDocument(), L"#light-box"))) return "none";
    std::string shown;
    for (std::size_t child = 0; child < Application::ChildCount; ++child) {
        if (child == Application::Features) continue;
        const auto page = application_->GetChild(static_cast<Application::Child>(child));
        if (page && driver_->IsShown(driver_->Find(page->GetFrame()->GetDocument(), L"body")))
            shown += (shown.empty() ? "" : "+") +
                     StringHelper::ToNarrow(Application::ChildName(static_cast<Application::Child>(child)));
    }
    return shown;
}

std::vector<std::string> PageTree::Calls() { return CorvaneDesktop::View::Placeholders::Take(); }

}  // namespace CorvaneDesktopTests
