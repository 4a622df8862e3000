// The support center container's presenter: one for all pages of the name, alive while one of them is.

#include "CorvaneDesktop/AppManagement/SupportCenterCoordinatorPresenter.h"
#include "Scan/ScanPagesTestSupport.h"

#include <gtest/gtest.h>

namespace CorvaneDesktopTests {
namespace {

using CorvaneDesktop::Presenter::SupportCenterCoordinator;

class SupportCenterCoordinatorTest : public ScanPageTest {
  protected:
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> Create() {
        const auto page = MarkupFrame::MarkupFrameFactory::Instance()->CreateChild(L"SupportCenterCoordinator");
        RunUntilIdle();
        return page;
    }
};

TEST_F(SupportCenterCoordinatorTest, OnePresenterServesEveryPageOfTheNameAndEndsWithTheLast) {
    Open();
    Ping();
    // The feature list of this tree makes no support center.
    ASSERT_EQ(SupportCenterCoordinator::Live(), nullptr);
    fake_->ClearRecords();
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> first = Create();
    SupportCenterCoordinator* const presenter = SupportCenterCoordinator::Live();
    ASSERT_NE(presenter, nullptr);
    boost::shared_ptr<MarkupFrame::IClientFactoryObject> second = Create();
    EXPECT_EQ(SupportCenterCoordinator::Live(), presenter);
    first.reset();
    RunUntilIdle();
    EXPECT_EQ(SupportCenterCoordinator::Live(), presenter);
    // Ready reports ask nothing of the service.
    EXPECT_TRUE(fake_->Records().empty());

    second.reset();
    RunUntilIdle();
    EXPECT_EQ(SupportCenterCoordinator::Live(), nullptr);
    const auto again = Create();
    EXPECT_NE(SupportCenterCoordinator::Live(), nullptr);
}

}  // namespace
}  // namespace CorvaneDesktopTests
