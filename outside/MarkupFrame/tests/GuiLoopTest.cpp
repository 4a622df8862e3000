// The user-interface loop: order, threads, failures and its end.

#include "MarkupFrameTestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace MarkupFrameTest {
namespace {

// An action that runs a function and counts its own release.
class CountedAction : public IGuiLoopAction {
  public:
    CountedAction(std::function<void()> run, std::atomic<int>& released) : run_(std::move(run)), released_(released) {}
    ~CountedAction() override { ++released_; }
    void Run() override { run_(); }

  private:
    std::function<void()> run_;
    std::atomic<int>& released_;
};

class GuiLoopTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        loop_ = factory_->GetGuiLoop();
    }

    void Post(std::function<void()> run) { loop_->Post(DllHelper::Create<CountedAction>(std::move(run), released_)); }

    intrusive_ptr<IGuiLoop> loop_;
    std::atomic<int> released_{0};
};

TEST_F(GuiLoopTest, ActionsPostedFromFourThreadsRunOnceEachInTheirThreadsOrder) {
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    // Only the loop's thread touches these.
    std::vector<std::vector<int>> seen(threads);
    int total = 0;
    std::thread::id loopThread;

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                Post([&, t, i] {
                    EXPECT_EQ(std::this_thread::get_id(), loopThread);
                    seen[t].push_back(i);
                    if (++total == threads * perThread) loop_->Quit();
                });
            }
        });
    }
    loopThread = std::this_thread::get_id();
    loop_->Run();
    for (std::thread& poster : posters) poster.join();

    EXPECT_TRUE(loop_->Ended());
    EXPECT_EQ(total, threads * perThread);
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(perThread));
        for (int i = 0; i < perThread; ++i) ASSERT_EQ(seen[t][i], i);
    }
    EXPECT_EQ(released_, threads * perThread);
}

TEST_F(GuiLoopTest, ActionsRunFirstInFirstOutAndThoseTheyPostComeAfterTheQueue) {
    std::vector<std::string> order;
    Post([&] {
        order.push_back("a");
        Post([&] { order.push_back("a2"); });
    });
    Post([&] { order.push_back("b"); });
    EXPECT_EQ(driver_->RunUntilIdle(), 3u);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a2"}));
    EXPECT_EQ(released_, 3);
}

TEST_F(GuiLoopTest, AThrowingActionIsLoggedAndTheLoopGoesOn) {
    bool after = false;
    Post([] { throw std::runtime_error("action failure"); });
    Post([] { throw 42; });
    Post([&] { after = true; });
    driver_->RunUntilIdle();
    EXPECT_TRUE(after);
    const std::vector<std::string> problems = driver_->TakeProblems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("action failure"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("unknown type"), std::string::npos) << problems[1];
    EXPECT_EQ(released_, 3);
}

TEST_F(GuiLoopTest, NothingRunsAfterTheLoopEnds) {
    bool ranAfterQuit = false;
    Post([&] { loop_->Quit(); });
    Post([&] { ranAfterQuit = true; });
    Post([&] { ranAfterQuit = true; });
    loop_->Run();
    EXPECT_FALSE(ranAfterQuit);
    // What was still queued is released, on the loop's thread, before Run returns.
    EXPECT_EQ(released_, 3);

    // A later post is accepted and released at once; nothing runs it.
    Post([&] { ranAfterQuit = true; });
    EXPECT_EQ(released_, 4);
    EXPECT_EQ(driver_->RunUntilIdle(), 0u);
    loop_->Run();
    EXPECT_FALSE(ranAfterQuit);
    EXPECT_TRUE(loop_->Ended());
}

TEST_F(GuiLoopTest, QuitWithoutARunningLoopReleasesTheQueueAtOnce) {
    Post([] {});
    Post([] {});
    loop_->Quit();
    EXPECT_EQ(released_, 2);
    EXPECT_EQ(driver_->RunUntilIdle(), 0u);
}

TEST_F(GuiLoopTest, ClosingTheMainWindowEndsTheLoop) {
    const intrusive_ptr<IWindow> main = factory_->CreateWindow();
    const intrusive_ptr<IWindow> balloon = factory_->CreateWindow();
    std::vector<std::string> order;
    Post([&] {
        balloon->Close();
        order.push_back("balloon closed");
    });
    Post([&] {
        main->Close();
        order.push_back("main closed");
    });
    Post([&] { order.push_back("too late"); });
    loop_->Run();
    EXPECT_EQ(order, (std::vector<std::string>{"balloon closed", "main closed"}));
    EXPECT_TRUE(driver_->GetWindowState(main).closed);
}

TEST_F(GuiLoopTest, RunUntilWaitsForActionsFromOtherThreadsWithoutSleeping) {
    std::atomic<bool> go{false};
    int ran = 0;
    std::thread poster([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 10; ++i) Post([&] { ++ran; });
    });
    go = true;
    EXPECT_TRUE(driver_->RunUntil([&] { return ran == 10; }, std::chrono::seconds(30)));
    poster.join();
    // A condition that never holds gives up at its time-out.
    EXPECT_FALSE(driver_->RunUntil([] { return false; }, std::chrono::milliseconds(1)));
}

TEST_F(GuiLoopTest, TheDriverActsOnTheThreadThatRunsTheLoop) {
    RecordingView view;
    const intrusive_ptr<IFrame> frame = LoadFrame(L"Elements.htm", view);
    view.Take();
    std::thread::id clickThread;
    view.onClick = [&](IElement&) { clickThread = std::this_thread::get_id(); };

    std::atomic<bool> running{false};
    Post([&] { running = true; });
    std::thread loopThread([&] { loop_->Run(); });
    while (!running) std::this_thread::yield();
    // Posted to the running loop and waited for.
    EXPECT_TRUE(driver_->Click(Find(frame, L"#close")));
    EXPECT_EQ(clickThread, loopThread.get_id());
    EXPECT_THROW(driver_->RunUntilIdle(), std::logic_error);
    loop_->Quit();
    loopThread.join();
    EXPECT_EQ(view.Take(), (std::vector<std::string>{"ButtonClick #close"}));
}

TEST_F(GuiLoopTest, ATestThreadDrivesAProgramThatRunsItsOwnLoopBeforeAndAfterTheLoopStarts) {
    // A program started in-process: it makes its factory and page on its own thread, goes on with its start-up
    // for a while, then runs the loop until told to end.
    RecordingView view;
    std::thread::id clickThread;
    std::promise<std::pair<intrusive_ptr<ITestDriver>, intrusive_ptr<IGuiLoop>>> made;
    std::thread program([&] {
        intrusive_ptr<IFactory> factory = Library::Instance().NewFactory();
        factory->GetResources()->SetStorage(storage_);
        intrusive_ptr<IFrame> frame = factory->CreateFrame();
        frame->LoadPage(L"Elements.htm");
        frame->SetEventSink(&view);
        view.onClick = [&](IElement&) { clickThread = std::this_thread::get_id(); };
        made.set_value({Library::Instance().Driver(factory), factory->GetGuiLoop()});
        // The program's start-up takes a while before its loop runs: the time is what the test sets up.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        factory->GetGuiLoop()->Run();
        frame.reset();
        factory->GetResources()->SetStorage(nullptr);
    });
    const auto [driver, loop] = made.get_future().get();

    // Made while the program's thread is still starting: waited for, and looked at on that thread once its loop
    // runs (the page loads there first).
    const intrusive_ptr<IDocument> document = driver->FindPage(L"Elements.htm");
    ASSERT_TRUE(document);
    std::thread::id conditionThread;
    EXPECT_TRUE(driver->RunUntil(
        [&] {
            conditionThread = std::this_thread::get_id();
            return document->IsLoaded();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(conditionThread, program.get_id());
    EXPECT_TRUE(driver->Click(driver->Find(document, L"#close")));
    EXPECT_EQ(clickThread, program.get_id());

    // Waiting while the loop runs there: a condition the loop's own work makes true.
    std::atomic<bool> posted{false};
    EXPECT_FALSE(driver->RunUntil([&] { return posted.load(); }, std::chrono::milliseconds(50)));
    Post([] {});
    EXPECT_TRUE(driver->RunUntil(
        [&] {
            posted = driver->VisibleText(driver->Find(document, L"#first")) == L"First bold text";
            return posted.load();
        },
        std::chrono::seconds(30)));
    EXPECT_THROW(driver->RunUntilIdle(), std::logic_error);

    loop->Quit();
    program.join();
    EXPECT_THROW(driver->FindPage(L"Elements.htm"), std::future_error) << "the loop has ended";
    EXPECT_EQ(view.Take(),
              (std::vector<std::string>{"Ready", "TableDataRequest #records rows 1-3 offset 0", "ButtonClick #close"}));
}

}  // namespace
}  // namespace MarkupFrameTest
