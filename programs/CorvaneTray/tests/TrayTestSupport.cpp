#include "TrayTestSupport.h"

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/DesktopLauncher.h"
#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/CorvaneCommon/LogComponent.h"
#include "CorvaneClient/CorvaneUpdaterKernel/PartnerParametersReader.h"
#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneTestSupport/Wait.h"
#include "CorvaneTray/Connections.h"
#include "CorvaneTray/Start/Main.h"
#include "CorvaneTray/Start/Pages.h"
#include "DllHelper/Dll.h"
#include "Logger/LoggerHolder.h"
#include "MarkupFrame/ITestDriver.h"

#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/pointer_cast.hpp>

#include <stdexcept>
#include <thread>

#include <sys/stat.h>

namespace CorvaneTrayTests {

using namespace std::chrono_literals;

void TrayTest::SetUp() {
    // The programs' user is an administrator unless a case says otherwise (asked once a connection).
    fake_->Reply<CorvaneServiceKernel::IRpcApplication::Method::CallerIsAdministrator>(true);
    CorvaneCommon::CallerStanding::ForgetForTesting();
    CorvaneCommon::SetLogComponent(CorvaneTray::Component);
    Logger::LoggerHolder::Instance().Set(logger_);
    CorvaneCommon::Detail::SetPingPeriodForTesting(1h);
    // The stub desktop appends its arguments as one line to a file beside it.
    const boost::filesystem::path stub = folder_.Path() / "CorvaneDesktop";
    CorvaneTestSupport::WriteFile(stub,
                                  "#!/bin/sh\necho \"start:$*\" >> \"" + (folder_.Path() / "starts").string() + "\"\n");
    ::chmod(stub.c_str(), 0700);
    CorvaneCommon::DesktopLauncher::SetDesktopPathForTesting(stub);
    // An installation's partner file: the update offer's address carries its value.
    CorvaneTestSupport::WriteFile(CorvaneUpdaterKernel::PartnerParametersReader::FilePath(),
                                  R"(<settings><value name="partner" data="corvane"/></settings>)");
    // A machine scanned once, as the judgement reads the history: a case about the protection state starts from
    // "protected" and scripts what it changes.
    fake_->Reply<
        CorvaneServiceKernel::IRpcScannerHistory::Method::LastScan::Of<std::wstring(CorvaneCommon::ScanType::Enum)>>(
        std::wstring(L"20240101T000000"));
    PageTest::SetUp();
    CorvaneTray::RegisterPages();
}

void TrayTest::TearDown() {
    // Let go of in an action of the loop, as the program's own work would be: the page model's observers hear that
    // the icon went, so its item leaves this case's session bus before the bus goes (a bus that closes the
    // connection under a live item ends the loop: the session is over).
    MarkupFrame::Detail::PostToGuiLoop(MarkupFrame::MarkupFrameFactory::Instance()->Factory()->GetGuiLoop(), [this] {
        menu_.reset();
        tray_.reset();
        while (!pages_.empty()) pages_.pop_back();
    });
    RunUntilIdle();
    CorvaneTray::Main::Instance()->Shutdown();
    // As the program's end would, before this case's service goes, and so that the next case of this process starts
    // as a new program: every connection object forgotten by the registry, the next use makes it anew (the
    // application connection's shut-down joins its ping worker for good).
    CorvaneTray::Connections().RenewForTesting();
    CorvaneCommon::ScannerHistoryServer::RenewForTesting();
    CorvaneCommon::ApplicationServer::RenewForTesting();
    PageTest::TearDown();
    CorvaneCommon::DesktopLauncher::SetDesktopPathForTesting({});
    Logger::LoggerHolder::Instance().Set(nullptr);
}

boost::intrusive_ptr<StorageCommon::IStorage> TrayTest::Skin() {
    typedef boost::intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);
    static const boost::shared_ptr<DllHelper::Dll> vaultrix = boost::make_shared<DllHelper::Dll>("Vaultrix.dll");
    const DllHelper::Detail::DllFunction<GetStorageFunction> getStorage(vaultrix, "GetStorage");
    return getStorage(L"CorvaneTrayDefaultSkin.dll");
}

void TrayTest::Open() {
    CorvaneTray::Main::Instance()->CreateConnections();
    CorvaneTray::Main::Instance()->SetWebProtectionDepencies();
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    const auto registry = MarkupFrame::MarkupFrameFactory::Instance();
    for (const std::wstring& name : CorvaneTray::PageOrder()) pages_.push_back(registry->CreateTop(name));
    tray_ = boost::dynamic_pointer_cast<CorvaneTray::View::ITray>(pages_.at(0));
    menu_ = boost::dynamic_pointer_cast<CorvaneTray::View::IPopupMenu>(pages_.at(1));
    if (!tray_ || !menu_) throw std::logic_error("the icon's or the menu's page is missing");
    if (localization_) {
        CorvaneTray::Main::Instance()->LoadLocalization(logger_, Skin());
        CorvaneTray::Main::Instance()->InitLocales();
    }
    menu_->Create();
    CorvaneTray::CreateWindows(pages_);
    tray_->SetPopupMenu(menu_);
    tray_->Show();
    if (application->Client())
        tray_->ShowActiveIcon();
    else
        tray_->SetDisabledIcon();
    tray_->SetToolTip(CorvaneTray::ToolTip);
    RunUntilIdle();
    Ping();
}

void TrayTest::Ping() {
    CorvaneCommon::ApplicationServer::Instance()->PingStepForTesting();
    RunUntilIdle();
}

boost::intrusive_ptr<MarkupFrame::IElement> TrayTest::MenuItem(const std::wstring& selector) {
    const boost::intrusive_ptr<MarkupFrame::IElement> item = Find(L"PopupMenu.htm", selector);
    if (!item) throw std::logic_error("the menu has no element for that selector");
    return item;
}

bool TrayTest::Click(const std::wstring& selector) {
    // As a user does: the icon's menu opened, then the item.
    driver_->RaiseTrayEvent(0, MarkupFrame::TrayNotification::RightButtonClick);
    RunUntilIdle();
    const bool clicked = driver_->Click(MenuItem(selector));
    RunUntilIdle();
    return clicked;
}

MarkupFrame::TrayState TrayTest::Icon() {
    if (driver_->TrayCount() != 1) throw std::logic_error("the tray shows no icon, or several");
    return driver_->GetTrayState(0);
}

std::vector<std::string> TrayTest::DesktopStarts(std::size_t count, std::chrono::milliseconds timeout) {
    const boost::filesystem::path record = folder_.Path() / "starts";
    // Fewer lines than asked for once the time is up: the complete ones the record holds then.
    std::optional<std::string> text = CorvaneTestSupport::WaitForLines(record, count, timeout);
    if (!text) text = CorvaneTestSupport::WaitForLines(record, 1, 0ms);
    std::vector<std::string> lines;
    if (text) {
        boost::algorithm::split(lines, *text, [](char c) { return c == '\n'; });
        lines.pop_back();
    }
    return lines;
}

}  // namespace CorvaneTrayTests
