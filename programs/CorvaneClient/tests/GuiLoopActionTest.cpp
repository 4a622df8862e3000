// Posting work to the user-interface loop: no loop, another thread, a loop that has ended.

#include "CorvaneClient/MarkupFrame/GuiLoopAction.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "MarkupFrame/Exports.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using MarkupFrame::Detail::PostToGuiLoop;

// What a posted function holds; the test sees when the last copy is gone.
struct Held {};

TEST(GuiLoopActionTest, WithoutALoopTheFunctionIsDroppedUnrun) {
    bool ran = false;
    auto held = boost::make_shared<Held>();
    boost::weak_ptr<Held> watch = held;
    PostToGuiLoop(nullptr, [&ran, held] { ran = true; });
    // The test gives up its own reference first. Otherwise `watch` could not expire, whatever
    // became of the function's copy.
    held.reset();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

TEST(GuiLoopActionTest, AFunctionPostedFromAnotherThreadRunsOnTheLoopsThread) {
    const boost::intrusive_ptr<MarkupFrame::ITestDriver> driver = CorvaneDesktopTest::Driver();
    const boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop =
        MarkupFrame::MarkupFrameFactory::Instance()->Factory()->GetGuiLoop();
    // `ranOn` is a plain variable, written before `ran` is set and read after `ran` was seen true.
    // The atomic gives that order even if the function should run on the wrong thread.
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread poster([&] {
        PostToGuiLoop(loop, [&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    // The poster is joined before this thread turns the loop, so posting has to return without
    // waiting for the function to run here; if it waited, the join would hang.
    poster.join();
    ASSERT_TRUE(driver->RunUntil([&] { return ran.load(); }, std::chrono::seconds(10)));
    // RunUntil turns the loop on the test's own thread, so that is the thread the function must
    // have seen.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(GuiLoopActionTest, AFunctionPostedAfterTheLoopEndedIsReleasedUnrunWithWhatItHolds) {
    // A factory of its own: the registry's loop must keep running for the other tests.
    const DllHelper::Detail::DllFunction<MarkupFrame::GetFactoryFunction> getFactory(
        MarkupFrame::MarkupFrameFactory::Instance()->Library(), "GetFactory");
    boost::intrusive_ptr<MarkupFrame::IFactory> factory = getFactory();
    const boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop = factory->GetGuiLoop();
    loop->Quit();
    // Fatal on purpose: if the loop had not ended, the checks below would say nothing about the
    // case in the test's name.
    ASSERT_TRUE(loop->Ended());

    bool ran = false;
    auto held = boost::make_shared<Held>();
    boost::weak_ptr<Held> watch = held;
    PostToGuiLoop(loop, [&ran, held] { ran = true; });
    held.reset();
    // The loop is not turned between the post and this check, so the function and its captures
    // have to be released by the post itself, not by some later run of the loop.
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(ran);
}

TEST(GuiLoopActionTest, AnActionRunsItsFunctionEachTimeTheLoopRunsIt) {
    int runs = 0;
    boost::intrusive_ptr<MarkupFrame::IGuiLoopAction> action =
        MarkupFrame::Detail::GuiLoopAction::Create([&runs] { ++runs; });
    action->Run();
    EXPECT_EQ(runs, 1);
    // Calling an empty boost::function throws bad_function_call; the error has to reach the caller
    // and not be swallowed on the way.
    EXPECT_THROW(MarkupFrame::Detail::GuiLoopAction::Create(boost::function<void()>())->Run(),
                 boost::bad_function_call);
}

}  // namespace
