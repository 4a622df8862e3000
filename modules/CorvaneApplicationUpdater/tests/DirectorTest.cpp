// The director and its check against scripted update services, an installed-product fixture and a clock the
// test moves.
#include "DirectorImpl.h"
#include "ParametersImpl.h"

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "CorvaneTestSupport/TestClock.h"
#include "ExceptionHelper/Exception.h"
#include "Logger/LoggerHolder.h"
#include "RecordingLogger.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/thread/condition_variable.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace CorvaneApplicationUpdater;
using CorvaneTestSupport::ScopedEnvironment;

// A clock that lets a wait end only when the test releases it.
class ManualClock : public CorvaneTestSupport::TestClock {
  public:
    // Each wait takes its place in the queue as its number: the first call gets mine = 1 and ends
    // after one Release, the second gets 2 and needs two in total. The period is only recorded and
    // has no effect on how long the wait lasts.
    void Sleep(std::chrono::milliseconds period) const override {
        boost::unique_lock<boost::mutex> lock(mutex_);
        periods_.push_back(period.count());
        const std::size_t mine = periods_.size();
        // Wakes WaitForWait, which shares the condition variable with the sleepers; both sides
        // test their own condition again after waking.
        changed_.notify_all();
        while (released_ < mine) changed_.wait(lock);
    }
    void Release() {
        // A release is counted and not just signalled, so one given before the matching Sleep
        // begins is not lost.
        boost::lock_guard<boost::mutex> lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    // Waits until the scheduler has begun its n-th wait.
    bool WaitForWait(std::size_t n) const {
        boost::unique_lock<boost::mutex> lock(mutex_);
        // The limit of ten seconds turns a scheduler that never sleeps into a failed assertion
        // instead of a hanging test.
        return changed_.wait_for(lock, boost::chrono::seconds(10), [&] { return periods_.size() >= n; });
    }
    std::vector<long long> Periods() const {
        boost::lock_guard<boost::mutex> lock(mutex_);
        return periods_;
    }

  private:
    mutable boost::mutex mutex_;
    // Boost's condition variable rather than the standard one: its wait is an interruption point,
    // so a boost thread asleep here can be interrupted without a Release.
    mutable boost::condition_variable changed_;
    mutable std::vector<long long> periods_;
    std::size_t released_ = 0;
};

// Update services answering as the test sets, recording what they were asked.
class ScriptedServices : public Detail::UpdateServices {
  public:
    bool GetComponents(const std::wstring& deployPlatform, const std::wstring& osPlatform,
                       const std::wstring& requiredVersion, const std::wstring& installedVersion,
                       std::vector<Detail::ServerComponent>& components) const override {
        // The lock guards the record of calls against a TakeCalls from the test's thread. The
        // answers below are written by the tests without it, so they may be changed only while no
        // check is running.
        std::lock_guard<std::mutex> lock(mutex_);
        calls.push_back("GetComponents " + StringHelper::ToNarrow(deployPlatform + L" " + osPlatform + L" [" +
                                                                  requiredVersion + L"] [" + installedVersion + L"]"));
        // An unset answer plays a call that failed, whereas an empty vector plays a service that
        // answered with nothing to offer.
        if (!componentsAnswer) return false;
        components = *componentsAnswer;
        return true;
    }
    bool GetVersionInfo(std::wstring& url) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls.push_back("GetVersionInfo");
        if (!urlAnswer) return false;
        url = *urlAnswer;
        return true;
    }
    bool ForceUpdate(const std::wstring& client, const std::wstring& server, bool& force) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        calls.push_back("ForceUpdate " + StringHelper::ToNarrow(client + L" " + server));
        if (!forceAnswer) return false;
        force = *forceAnswer;
        return true;
    }
    std::vector<std::string> TakeCalls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // Hands over the record and leaves it empty, so the next TakeCalls shows only what was
        // asked since this one.
        return std::move(calls);
    }

    std::optional<std::vector<Detail::ServerComponent>> componentsAnswer;
    // Set from the start, so that a test which cares only about components still gets a usable
    // address.
    std::optional<std::wstring> urlAnswer = std::wstring(L"https://updates.corvane.test/get");
    // True by default, so a check that reports no forced update shows that the question was not
    // asked, or that a test changed this answer.
    std::optional<bool> forceAnswer = true;

  private:
    mutable std::mutex mutex_;
    mutable std::vector<std::string> calls;
};

// The download address is the same for every offer, as the tests look at ids, versions and notes
// only.
Detail::ServerComponent Offer(const std::wstring& id, const std::wstring& version, const std::wstring& notes = L"") {
    return Detail::ServerComponent{id, notes, version, L"https://downloads.corvane.test/x"};
}

// Serves two purposes: as what a director reports after a check, and as what its signal delivered.
// The counter `signals` adds up over the life of the fixture unless a test resets it.
struct Found {
    std::vector<std::string> components;  // "id installed available notes"
    std::wstring url;
    bool force = false;
    int signals = 0;
};

// A dash stands for an absent version, which keeps the columns of a described line in place.
std::string Text(const boost::optional<MsiHelper::Version>& version) {
    return version ? StringHelper::ToNarrow(MsiHelper::Version::ToString(*version)) : "-";
}

std::vector<std::string> Describe(const boost::intrusive_ptr<IComponents>& components) {
    std::vector<std::string> lines;
    if (!components) return lines;
    for (std::uint64_t i = 0; i < components->Count(); ++i) {
        const auto c = components->Get(i);
        lines.push_back(std::to_string(c->Id()) + " " + Text(c->InstalledVersion()) + " " +
                        Text(c->AvailableVersion()) + " " +
                        (c->Notes() ? StringHelper::ToNarrow(*c->Notes()) : std::string("-")));
    }
    return lines;
}

class Director : public ::testing::Test {
  protected:
    // Runs after the members are set up, so the products file is written to an existing folder.
    // Two products are installed by default, and the installer's version is the one that appears
    // in the recorded requests.
    Director() {
        Logger::LoggerHolder::Instance().Set(logger_);
        Install(R"({"ProductCode": "{1}", "ProductName": "AntimalwareEngine", "VersionString": "1.0.0.5"},
                   {"ProductCode": "{2}", "ProductName": "CorvaneInstaller", "VersionString": "11.12.945.9000"})");
    }
    ~Director() override {
        // The director has to go first and by hand: its callback uses mutex_ and signalled_, which
        // are declared after director_ and would otherwise be destroyed before it.
        director_.reset();
        Logger::LoggerHolder::Instance().Set(nullptr);
    }

    void Install(const std::string& products) const {
        // Takes the entries without the surrounding array, so an empty text writes a valid file
        // with no products.
        CorvaneTestSupport::WriteFile(products_, R"({"products": [)" + products + "]}");
    }

    boost::intrusive_ptr<Detail::DirectorImpl> Make() {
        director_ =
            DllHelper::Create<Detail::DirectorImpl>(DllHelper::Create<Detail::ParametersImpl>(), clock_, services_);
        // The callback locks because it may run on a thread other than the test's. It is connected
        // before any check is started by hand, so the first signal is not missed.
        director_->Signals()->NewVersionAvailable(
            [this](boost::intrusive_ptr<IComponents> components, std::wstring url, bool force) {
                std::lock_guard<std::mutex> lock(mutex_);
                signalled_.components = Describe(components);
                signalled_.url = url;
                signalled_.force = force;
                ++signalled_.signals;
            });
        return director_;
    }

    // One check, waited for.
    Found Check() {
        // Creates the director on first use only. A test that calls Check repeatedly therefore
        // keeps one director and what it has stored; resetting director_ beforehand gives a fresh
        // one.
        if (!director_) Make();
        director_->CheckForNewVersion();
        // CheckForNewVersion returns while the check may still be running; without Join the lines
        // below could read the state from before it.
        director_->Join();
        Found found;
        boost::intrusive_ptr<IComponents> components;
        director_->UpdateInfo(components, found.url);
        found.components = Describe(components);
        found.force = director_->ForceUpdate();
        std::lock_guard<std::mutex> lock(mutex_);
        found.signals = signalled_.signals;
        return found;
    }

    const CorvaneTestSupport::TemporaryFolder temporary_;
    // The order of these members counts: the path needs the folder, and the environment setting
    // needs the path.
    const boost::filesystem::path products_ = temporary_.Path() / "InstalledProducts.json";
    const ScopedEnvironment productsSetting_{"CORVANE_INSTALLED_PRODUCTS", products_.string()};
    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const boost::shared_ptr<ManualClock> clock_ = boost::make_shared<ManualClock>();
    const boost::shared_ptr<ScriptedServices> services_ = boost::make_shared<ScriptedServices>();
    boost::intrusive_ptr<Detail::DirectorImpl> director_;
    std::mutex mutex_;
    // Written by the callback under mutex_; the tests read it directly only after Join.
    Found signalled_;
};

TEST_F(Director, OffersTheInstalledComponentsTheServerHasNewer) {
    // The notes carry a control character along with a line break and a tab, and the installer is
    // offered in exactly its installed version.
    services_->componentsAnswer = {{Offer(L"AntimalwareEngine", L"1.0.1.0", L"faster\x01 scans\n\tnow"),
                                    Offer(L"CorvaneInstaller", L"11.12.945.9000")}};
    const Found found = Check();
    // One line only: the installer is not newer and so is left out. The control character is gone
    // from the notes, while the line break and the tab remain.
    EXPECT_EQ(found.components, std::vector<std::string>{"2 1.0.0.5 1.0.1.0 faster scans\n\tnow"});
    EXPECT_EQ(found.url, L"https://updates.corvane.test/get");
    // The scripted answer would be true, so false shows that equal installer versions keep the
    // question from being asked; the list of calls below confirms it.
    EXPECT_FALSE(found.force) << "component 8 is offered in its installed version";
    EXPECT_EQ(found.signals, 1);
    EXPECT_EQ(signalled_.components, found.components);
    EXPECT_TRUE(director_->LastCheckCompleted());
    EXPECT_EQ(services_->TakeCalls(),
              (std::vector<std::string>{"GetComponents prod x64 [] [11.12.945.9000]", "GetVersionInfo"}));
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"server version == client version == 11.12.945.9000"), 1u);
}

// Each row gives the installed products, the offers, the expected updates and the exact sequence
// of calls. Rows without an update end after GetComponents, since no address is needed. In the
// last row 40000 must beat 30000; read as a signed 16-bit number it would be -25536 and lose.
TEST_F(Director, TheCheckEdgeCases) {
    const struct {
        const char* what;
        std::string products;
        std::vector<Detail::ServerComponent> offers;
        std::vector<std::string> updates;
        std::vector<std::string> calls;
        bool force;
    } cases[] = {
        {"older offered, component 8 differs: the force question is still asked",
         R"({"ProductCode": "{1}", "ProductName": "AntimalwareEngine", "VersionString": "1.0.0.5"},
            {"ProductCode": "{3}", "ProductName": "FirewallEngine", "VersionString": "2.0.0.0"},
            {"ProductCode": "{2}", "ProductName": "CorvaneInstaller", "VersionString": "11.0.0.0"})",
         {Offer(L"AntimalwareEngine", L"1.0.0.4"), Offer(L"FirewallEngine", L"2.0.0.1"),
          Offer(L"CorvaneInstaller", L"10.0.0.0")},
         {"3 2.0.0.0 2.0.0.1 -"},
         {"GetComponents prod x64 [] [11.0.0.0]", "GetVersionInfo", "ForceUpdate 11.0.0.0 10.0.0.0"},
         true},
        {"listed twice: only the first entry counts",
         R"({"ProductCode": "{1}", "ProductName": "AntimalwareEngine", "VersionString": "1.0.0.5"})",
         {Offer(L"AntimalwareEngine", L"1.0.0.5"), Offer(L"AntimalwareEngine", L"9.0.0.0")},
         {},
         {"GetComponents prod x64 [] []"},
         false},
        {"offered but not installed, and a name out of the table",
         R"({"ProductCode": "{1}", "ProductName": "AntimalwareEngine", "VersionString": "1.0.0.5"})",
         {Offer(L"WebFilteringEngine", L"5.0.0.0"), Offer(L"antimalwareengine", L"9.0.0.0"),
          Offer(L"CorvaneBrowser", L"9.0.0.0"), Offer(L"AntimalwareEngine", L"1.0.0.6")},
         {"2 1.0.0.5 1.0.0.6 -"},
         {"GetComponents prod x64 [] []", "GetVersionInfo"},
         false},
        {"nothing installed: the service is still asked",
         "",
         {Offer(L"AntimalwareEngine", L"9.0.0.0")},
         {},
         {"GetComponents prod x64 [] []"},
         false},
        {"a major part of 40000 compares unsigned",
         R"({"ProductCode": "{1}", "ProductName": "AvcEngine", "VersionString": "30000.0.0.0"})",
         {Offer(L"AvcEngine", L"40000.0.0.0")},
         {"7 30000.0.0.0 40000.0.0.0 -"},
         {"GetComponents prod x64 [] []", "GetVersionInfo"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Install(c.products);
        services_->componentsAnswer = c.offers;
        // A new director per row, so that no update stored by the row before is reported again.
        // The old one is dropped before signalled_ is cleared, as its callback writes there.
        director_.reset();
        signalled_ = Found();
        const Found found = Check();
        EXPECT_EQ(found.components, c.updates);
        // The signal is sent only when there is something to offer; a check without updates ends
        // silently but still counts as completed.
        EXPECT_EQ(found.signals, c.updates.empty() ? 0 : 1);
        EXPECT_EQ(found.force, c.force);
        EXPECT_TRUE(director_->LastCheckCompleted());
        EXPECT_EQ(services_->TakeCalls(), c.calls);
    }
    // The logger is shared by all rows, so these are totals. In that row the valid offer comes
    // after both refused names and is still found: an unknown name is logged and passed over, and
    // the check goes on.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Unsupported component id. Id=antimalwareengine"), 1u);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Unsupported component id. Id=CorvaneBrowser"), 1u);
}

// A check that ends early stores nothing and keeps what an earlier check found; only a check that read the
// services' answer counts as completed.
TEST_F(Director, AFailedCheckKeepsTheEarlierAnswer) {
    services_->componentsAnswer = {{Offer(L"AntimalwareEngine", L"1.0.1.0", L"first")}};
    // Stores the answer that the rows below must leave alone; Check keeps the same director for
    // the whole test.
    ASSERT_EQ(Check().signals, 1);

    const struct {
        const char* what;
        std::optional<std::vector<Detail::ServerComponent>> offers;
        std::optional<std::wstring> url;
        // False for the two failed calls. An address that is empty or refused still counts as
        // completed, because the service did answer.
        bool completed;
    } cases[] = {
        {"the components call fails", std::nullopt, L"https://elsewhere.test/", false},
        {"the version call fails", std::vector<Detail::ServerComponent>{Offer(L"AntimalwareEngine", L"2.0.0.0")},
         std::nullopt, false},
        {"no url", std::vector<Detail::ServerComponent>{Offer(L"AntimalwareEngine", L"2.0.0.0")}, L"", true},
        {"a plain http url", std::vector<Detail::ServerComponent>{Offer(L"AntimalwareEngine", L"2.0.0.0")},
         L"http://updates.corvane.test/get", true},
        {"a url with a blank", std::vector<Detail::ServerComponent>{Offer(L"AntimalwareEngine", L"2.0.0.0")},
         L"https://updates.corvane.test/a b", true},
        {"a url too long", std::vector<Detail::ServerComponent>{Offer(L"AntimalwareEngine", L"2.0.0.0")},
         L"https://updates.corvane.test/" + std::wstring(2048, L'a'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services_->componentsAnswer = c.offers;
        services_->urlAnswer = c.url;
        const Found found = Check();
        EXPECT_EQ(found.components, std::vector<std::string>{"2 1.0.0.5 1.0.1.0 first"});
        EXPECT_EQ(found.url, L"https://updates.corvane.test/get");
        // Still the one signal from the first check: a check that stores nothing must not announce
        // anything.
        EXPECT_EQ(found.signals, 1);
        EXPECT_EQ(director_->LastCheckCompleted(), c.completed);
    }
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"couldn't get server components"), 1u);
    // Three refusals come from the plain http address, the blank and the excessive length. The
    // empty address is not among them, as it ends the check in another way.
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"update url refused"), 3u);

    // A later check that finds an update replaces the stored one.
    services_->componentsAnswer = {{Offer(L"AntimalwareEngine", L"3.0.0.0")}};
    services_->urlAnswer = L"https://updates.corvane.test/second";
    const Found second = Check();
    EXPECT_EQ(second.components, std::vector<std::string>{"2 1.0.0.5 3.0.0.0 -"});
    EXPECT_EQ(second.url, L"https://updates.corvane.test/second");
    // The first check and this one; the six rounds in between added none.
    EXPECT_EQ(second.signals, 2);
}

// The first scheduled check comes two hours after creation, none at creation; destroying the
// director while the scheduler sleeps returns at once.
TEST_F(Director, TheFirstScheduledCheckComesTwoHoursAfterCreation) {
    // Set before the director exists, because its scheduler may call the services from another
    // thread later. An empty offer keeps the check to a single call.
    services_->componentsAnswer = std::vector<Detail::ServerComponent>{};
    Make();
    // The scheduler starts on its own thread, so the test waits until it is asleep before it looks
    // at the recorded periods.
    ASSERT_TRUE(clock_->WaitForWait(1));
    // Two hours in milliseconds: 2 * 60 * 60 * 1000 = 7200000. The test itself does not take that
    // long, as the clock waits for Release.
    EXPECT_EQ(clock_->Periods(), std::vector<long long>{7200000});
    EXPECT_TRUE(services_->TakeCalls().empty()) << "no check at creation";
    clock_->Release();
    // The second wait shows that the scheduler has moved on past its first one; Join then lets the
    // check finish before its calls are read.
    ASSERT_TRUE(clock_->WaitForWait(2));
    director_->Join();
    EXPECT_EQ(services_->TakeCalls(), std::vector<std::string>{"GetComponents prod x64 [] [11.12.945.9000]"});

    const auto started = std::chrono::steady_clock::now();
    // The second wait is not released, so the director has to end it by itself. If it could not,
    // this line would hang and the time limit below would not be reached.
    director_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

// Services whose components call waits until the test lets it go.
class HeldServices : public ScriptedServices {
  public:
    bool GetComponents(const std::wstring& deployPlatform, const std::wstring& osPlatform,
                       const std::wstring& requiredVersion, const std::wstring& installedVersion,
                       std::vector<Detail::ServerComponent>& components) const override {
        {
            // The block gives up holdMutex_ before the base class takes its own lock, so the two
            // are not held together. While a call is held here, nothing has been recorded yet.
            std::unique_lock<std::mutex> lock(holdMutex_);
            ++entered_;
            changed_.notify_all();
            // Waits without a limit: a test that forgets Release leaves the check, and a Join on
            // it, stuck.
            changed_.wait(lock, [&] { return released_; });
        }
        return ScriptedServices::GetComponents(deployPlatform, osPlatform, requiredVersion, installedVersion,
                                               components);
    }
    bool WaitEntered() const {
        std::unique_lock<std::mutex> lock(holdMutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ > 0; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(holdMutex_);
        // Stays true, so later calls pass straight through.
        released_ = true;
        changed_.notify_all();
    }
    int Entered() const {
        std::lock_guard<std::mutex> lock(holdMutex_);
        return entered_;
    }

  private:
    mutable std::mutex holdMutex_;
    mutable std::condition_variable changed_;
    // Counts calls that arrived, held or not, which lets a test tell a refused check from one that
    // reached the services.
    mutable int entered_ = 0;
    bool released_ = false;
};

TEST_F(Director, ACheckWhileOneRunsIsRefused) {
    const auto held = boost::make_shared<HeldServices>();
    held->componentsAnswer = std::vector<Detail::ServerComponent>{};
    // Built without Make, which would use the fixture's own services; no callback is connected,
    // and the test goes by log lines and counts.
    director_ = DllHelper::Create<Detail::DirectorImpl>(DllHelper::Create<Detail::ParametersImpl>(), clock_, held);
    director_->CheckForNewVersion();
    // Makes sure the first check is really in progress; otherwise the second could come too early
    // and prove nothing.
    ASSERT_TRUE(held->WaitEntered());
    director_->CheckForNewVersion();
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Application updater is busy"), 1u);
    // Must come before Join, since the check being joined is waiting for it.
    held->Release();
    director_->Join();
    // Once the check has ended, the next one runs.
    director_->CheckForNewVersion();
    director_->Join();
    // Two of the three requests reached the services; the refused one did not.
    EXPECT_EQ(held->Entered(), 2);
    // Three and not two: the line is written for the refused request as well, so it counts
    // requests and not checks that ran.
    EXPECT_EQ(logger_->Count(Logger::LevelInfo, L"Checking for new application version started"), 3u);
}

// Needs no director and so does without the fixture, which means that it installs the logger
// itself and has to remove it at the end.
TEST(Components, AnIndexAtOrPastTheEndGivesNullAndALine) {
    const auto logger = boost::make_shared<LoggerTests::RecordingLogger>();
    Logger::LoggerHolder::Instance().Set(logger);
    auto list = DllHelper::Create<Detail::ComponentsImpl>();
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_FALSE(list->Get(0));
    list->Add(DllHelper::Create<Detail::ComponentImpl>(CorvaneUpdaterKernel::ComponentId::AvcEngine));
    // The same id a second time: the list accepts duplicates, so the count becomes 2 and Find has
    // to choose between them.
    list->Add(DllHelper::Create<Detail::ComponentImpl>(CorvaneUpdaterKernel::ComponentId::AvcEngine));
    EXPECT_EQ(list->Count(), 2u);
    EXPECT_EQ(list->Find(CorvaneUpdaterKernel::ComponentId::AvcEngine), list->InternalGet(0)) << "the first one";
    EXPECT_FALSE(list->Find(CorvaneUpdaterKernel::ComponentId::AntispamEngine));
    // Index 2 equals the count and is thus the first one out of range, as index 0 was for the
    // empty list. These two are the lines expected below.
    EXPECT_FALSE(list->Get(2));
    EXPECT_EQ(logger->Count(Logger::LevelError, L""), 2u);
    Logger::LoggerHolder::Instance().Set(nullptr);
}

TEST(ComponentId, FromStringReadsOnlyTheExactTextsOfTheAcceptedValues) {
    using CorvaneUpdaterKernel::ComponentId;
    // Converts each value to its text and back. Of the fifteen values, 11, 13 and 14 must be
    // refused on the way back, and the other twelve must return unchanged.
    for (std::int32_t value = 0; value <= 14; ++value) {
        SCOPED_TRACE(value);
        const std::wstring text = ComponentId::ToString(value);
        if (value == 11 || value == 13 || value == 14)
            EXPECT_THROW(ComponentId::FromString(text), ExceptionHelper::Exception);
        else
            EXPECT_EQ(ComponentId::FromString(text), value);
    }
    // A different case, a trailing blank and an empty text: near misses that show the text is
    // neither trimmed nor folded.
    for (const std::wstring text : {L"corvaneinstaller", L"CorvaneInstaller ", L""}) {
        // Caught by hand instead of with EXPECT_THROW because the message matters too: it must
        // repeat the refused text unchanged, blank included.
        try {
            ComponentId::FromString(text);
            ADD_FAILURE() << "accepted";
        } catch (const ExceptionHelper::Exception& refused) {
            EXPECT_EQ(std::string(refused.what()), "Unsupported component id. Id=" + StringHelper::ToNarrow(text));
        }
    }
    // The first value past the tested range gives an empty text and no exception, unlike
    // FromString with a text it does not know.
    EXPECT_EQ(ComponentId::ToString(15), L"");
}

}  // namespace
