#pragma once

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

#include <functional>
#include <string>

namespace CorvaneDesktopTests {

// A section's container whose before-show hook tells the test which of its pages comes next.
template <class Coordinator>
class HookedCoordinator : public Coordinator {
  public:
    typedef typename Coordinator::Child Child;

    // What hears the hook; nothing when empty.
    static std::function<void(Child)>& Heard() {
        static std::function<void(Child)> heard;
        return heard;
    }

  protected:
    void BeforeShow(Child child) override {
        if (Heard()) Heard()(child);
    }
};

// A page-tree fixture that serves the container's page name with the hooked container while the test runs, and
// the container itself again after it.
template <class Fixture, class Coordinator>
class SectionHookTest : public Fixture {
  protected:
    explicit SectionHookTest(std::wstring page) : page_(std::move(page)) {}

    void SetUp() override {
        Fixture::SetUp();
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
            page_, [] { return boost::make_shared<HookedCoordinator<Coordinator>>(); });
    }
    void TearDown() override {
        HookedCoordinator<Coordinator>::Heard() = nullptr;
        Fixture::TearDown();
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(page_,
                                                                  [] { return boost::make_shared<Coordinator>(); });
    }

  private:
    const std::wstring page_;
};

}  // namespace CorvaneDesktopTests
