#include "PageTree.h"

#include "CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneDesktop/Connections.h"
#include "CorvaneDesktop/Presenter/Application.h"
#include "CorvaneDesktop/View/ScanCoordinator.h"
#include "DllHelper/DllObject.h"
#include "Logger/LoggerHolder.h"
#include "MarkupFrame/MarkupFrameFactory.h"
#include "Platform/Shell.h"
#include "StringHelper/StringHelper.h"

#include <boost/weak_ptr.hpp>

#include <chrono>

namespace CorvaneDesktopTests {

using CorvaneDesktop::View::Application;

namespace {

using namespace std::chrono_literals;

// Every page made in this process, in creation order.
std::vector<boost::weak_ptr<MarkupFrame::IClientFactoryObject>>& Created() {
    static std::vector<boost::weak_ptr<MarkupFrame::IClientFactoryObject>> created;
    return created;
}

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// The pages that no view of the program serves yet, each a named page until it is built.
std::vector<std::wstring> Unbuilt() {
    std::vector<std::wstring> names = {L"NetworkProtectionAddZone",
                                       L"Resetting",
                                       L"RealTimeProtectionFileSizeLimit",
                                       L"ResetConfirmation",
                                       L"WebProtectionAddExceptionUrl",
                                       L"ParentalControlPresetName",
                                       L"ResetComplete",
                                       L"PinManagement",
                                       L"FeatureInstallConfirmation",
                                       L"ServiceUnavailable",
                                       L"NoDefinitions",
                                       L"ScanAddExceptionType",
                                       L"HomeCheckEmail",
                                       L"PinValidation",
                                       L"RealTimeProtectionCoordinator",
                                       L"EmailProtectionCoordinator",
                                       L"SupportCenterCoordinator",
                                       L"NotificationCenterCoordinator",
                                       L"HomeCoordinator",
                                       L"AppManagementCoordinator",
                                       L"NetworkProtectionCoordinator",
                                       L"WebProtectionCoordinator",
                                       L"SupportCenter"};
    for (std::size_t child = 0; child < CorvaneDesktop::View::ScanCoordinator::ChildCount; ++child)
        names.push_back(CorvaneDesktop::View::ScanCoordinator::ChildName(
            static_cast<CorvaneDesktop::View::ScanCoordinator::Child>(child)));
    return names;
}

// The default skin with a minimal page for each page still to be built.
class TreeSkin : public CorvaneDesktopTest::MemoryStorage {
  public:
    bool Exists(const std::wstring& path) override {
        return MemoryStorage::Exists(path) || CorvaneDesktopTest::DefaultSkin()->Exists(path);
    }
    std::string Read(const std::wstring& path) override {
        return MemoryStorage::Exists(path) ? MemoryStorage::Read(path) : CorvaneDesktopTest::DefaultSkin()->Read(path);
    }
};

}  // namespace

boost::intrusive_ptr<StorageCommon::IStorage> PageTree::Skin() {
    const boost::intrusive_ptr<TreeSkin> skin = DllHelper::Create<TreeSkin>();
    for (const std::wstring& name : Unbuilt())
        skin->Put(name + L".htm",
                  "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><div id=\"page\">page</div></body></html>");
    return skin;
}

void PageTree::SetUp() {
    PageTest::SetUp();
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
        for (const std::wstring& name : Unbuilt())
            registry->RegisterView(name, [name] { return boost::make_shared<NamedPage>(name, Journal()); });
        return true;
    }();
    (void)registered;
    Journal().clear();
    fake_->Reply<CorvaneServiceKernel::IRpcScanner, 1>(true);
    // As the start has it: the application connection first, the others following it.
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    application->OnConnected(&CorvaneDesktop::ConnectAll);
    application->OnDisconnected(&CorvaneDesktop::DisconnectAll);
}

void PageTree::TearDown() {
    application_.reset();
    top_.reset();
    RunUntilIdle();
    CorvaneCommon::ApplicationServer::Instance()->Shutdown();
    CorvaneDesktop::Presenter::Application::SetArgumentsForTesting(boost::none);
    Platform::Shell::SetShellForTesting(nullptr);
    PageTest::TearDown();
    Logger::LoggerHolder::Instance().Set(nullptr);
}

void PageTree::Open() {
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

std::size_t PageTree::CountCalls(const std::string& interfaceName, std::int32_t id) const {
    return fake_->Count([&](const FakeService::Record& r) {
        return r.kind == FakeService::Record::Kind::Call && r.interfaceName == interfaceName && r.methodId == id;
    });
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

bool PageTree::IsShown(const std::wstring& name) { return driver_->IsShown(Element(name, L"body")); }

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

std::vector<std::string> PageTree::Calls() {
    std::vector<std::string> calls;
    for (const std::string& line : Journal())
        if (line.find(" created") == std::string::npos) calls.push_back(line);
    Journal().clear();
    return calls;
}

}  // namespace CorvaneDesktopTests
