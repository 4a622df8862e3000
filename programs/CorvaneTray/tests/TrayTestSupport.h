#pragma once

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTray/Icon/ITray.h"
#include "CorvaneTray/Menu/IPopupMenu.h"
#include "FakeService/FakeService.h"
#include "RecordingLogger.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvaneTrayTests {

// The tray's pages as its start makes them (the icon, its menu, the placeholders), on the headless page model and
// the tray skin, against the fake service, with a stub desktop program that records its arguments. ctest runs each
// case in a process of its own; run together in one, each case still starts as a new program: the connections and
// the notifier are made anew (RenewForTesting), the pages go in an action of the loop so the icon leaves the case's
// session bus, and the all-users data folder is the case's own.
//
//     fake_->Reply<IRpcRealTimeProtection::Method::Initialized>(true);   // script the service before or after Open
//     Open();                                            // connections, pages, icon; the first ping step
//     Click(L"#popup-menu-quick-scan");                  // a user's click in the icon's menu
//     using StartScanner = IRpcScanner::Method::StartScanner::Of<void(CorvaneCommon::ScanType::Enum, std::uint32_t)>;
//     EXPECT_EQ(CountCalls<StartScanner>(), 1u);
class TrayTest : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override;

    // The start's steps up to the loop: the connection set's subscriptions and connections, the pages in order,
    // the menu handed to the icon, the icon shown with its state and tooltip; then one ping step.
    void Open();
    // Open loads the real Localization library's director as the start does, between the pages and the icon.
    void UseLocalization() { localization_ = true; }
    // One step of the application connection's ping worker, and what it posted.
    void Ping();
    // Sends the named callback (ISignal::Method::Name) to the tray's callback connection and runs what it posted.
    template <class M, class... Arguments>
    void Emit(Arguments&&... arguments) {
        const std::size_t reached = fake_->Emit<M>(std::forward<Arguments>(arguments)...);
        ASSERT_EQ(reached, 1u) << "the tray holds no callback connection of that interface";
        RunUntilIdle();
    }

    template <class M>
    std::size_t CountCalls() const {
        return fake_->CountCalls<M>();
    }
    template <class M>
    std::vector<typename FakeService::ArgumentsOf<M>::Type> CallArguments() const {
        std::vector<typename FakeService::ArgumentsOf<M>::Type> found;
        for (const FakeService::Record& record : fake_->Records())
            if (record.Is<M>()) found.push_back(FakeService::FakeService::Arguments<M>(record));
        return found;
    }

    // The menu's element; throws when the selector finds none.
    boost::intrusive_ptr<MarkupFrame::IElement> MenuItem(const std::wstring& selector);
    // A user's click in the icon's menu, opened first; false when a user could not click the item.
    bool Click(const std::wstring& selector);
    // What a user sees of the icon.
    MarkupFrame::TrayState Icon();

    // The argument lines the stub desktop was started with, one per start, waiting for `count` of them.
    std::vector<std::string> DesktopStarts(std::size_t count, std::chrono::milliseconds timeout);

    std::unique_ptr<FakeService::FakeService> fake_ = std::make_unique<FakeService::FakeService>();
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const CorvaneTestSupport::TemporaryFolder folder_;
    // The all-users data folder (the stored language, the partner file) is the case's own: what a case stores
    // there is not the next case's of the process.
    const CorvaneTestSupport::TemporaryFolder data_;
    const CorvaneTestSupport::ScopedEnvironment commonData_{"CORVANE_COMMON_APPDATA", data_.Path().string()};
    boost::shared_ptr<CorvaneTray::View::ITray> tray_;
    boost::shared_ptr<CorvaneTray::View::IPopupMenu> menu_;

  private:
    bool localization_ = false;
    std::vector<boost::shared_ptr<MarkupFrame::IClientFactoryObject>> pages_;
};

}  // namespace CorvaneTrayTests
