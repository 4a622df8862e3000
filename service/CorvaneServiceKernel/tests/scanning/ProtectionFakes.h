/*
 * Lets a test see what a server object asks of its modules by writing the calls as text to a
 * Journal, and lets it play the module by raising signals. FakeEmailProtection owns one journal
 * and lends it to its options, safe list and anti-spam engine, so their calls form a single
 * sequence; FakeAvcEngine and FakeHalvenet lend theirs to their options. The parts keep plain
 * references, so they can be used only while the owning director lives. Signals go the other way:
 * the server object connects through Signals(), and the test fires the public signal members. Only
 * the e-mail switch fires its own signal when set. Plain getters such as Enabled and TotalCount
 * leave no entry.
 */
#pragma once

// Recording fakes of the e-mail protection module (with the anti-spam engine it holds), behaviour monitoring and
// threat sharing, for their server objects. Each records every call with its arguments in its journal, answers
// the getters with values no default has, and raises its signals when the test says so.

#include "CorvaneAntiSpam/IDirector.h"
#include "CorvaneAvcEngine/IDirector.h"
#include "CorvaneEmailProtection/IDirector.h"
#include "CorvaneHalvenet/IDirector.h"
#include "DllHelper/DllObject.h"
#include "ScanningTestSupport.h"

#include <boost/signals2/signal.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ScanningTests {

// Its entries start with "AntiSpam." because the e-mail options write a Reset of their own to the
// same journal.
class FakeAntiSpamOptions : public CorvaneAntiSpam::IOptions {
  public:
    explicit FakeAntiSpamOptions(Journal& journal) : journal_(journal) {}
    void Reset() override { journal_.Add("AntiSpam.Reset"); }
    // Fixed, whatever the setter was given: the setter records the level but neither stores it nor
    // raises a signal.
    CorvaneAntiSpam::ProtectionLevel::Enum AggresivityLevel() override {
        return CorvaneAntiSpam::ProtectionLevel::High;
    }
    void AggresivityLevel(CorvaneAntiSpam::ProtectionLevel::Enum level) override {
        journal_.Add("AntiSpam.AggresivityLevel " + std::to_string(level));
    }

  private:
    Journal& journal_;
};

class FakeAntiSpamSignals : public CorvaneAntiSpam::ISignals {
  public:
    boost::signals2::connection AggresivityLevelChanged(
        const boost::function<void(CorvaneAntiSpam::ProtectionLevel::Enum)>& handler) override {
        return levelChanged.connect(handler);
    }
    // Public so that the test can raise it. FakeEmailSignals connects to this same signal, so one
    // call reaches the handlers of both interfaces.
    boost::signals2::signal<void(CorvaneAntiSpam::ProtectionLevel::Enum)> levelChanged;
};

// Its journal is shared with the e-mail protection fake that holds it, so the order of the two shows.
class FakeAntiSpam : public CorvaneAntiSpam::IDirector {
  public:
    // The options get the journal of the e-mail fake, not one of their own.
    explicit FakeAntiSpam(Journal& journal)
        : options(DllHelper::Create<FakeAntiSpamOptions>(journal)), signals(DllHelper::Create<FakeAntiSpamSignals>()) {}
    void ReloadDefinitions(CorvaneCommon::DefinitionsLocationType::Enum) override {}
    boost::intrusive_ptr<CorvaneAntiSpam::IOptions> Options() override { return options; }
    boost::intrusive_ptr<CorvaneAntiSpam::ISignals> Signals() override { return signals; }
    // Both scans give one fixed verdict without looking at their input, and leave no entry.
    CorvaneAntiSpam::ScanResult::Enum Scan(const void*, std::uint32_t) override {
        return CorvaneAntiSpam::ScanResult::Clean;
    }
    CorvaneAntiSpam::ScanResult::Enum Scan(const boost::filesystem::path&) override {
        return CorvaneAntiSpam::ScanResult::Clean;
    }

    // Const handles: each call of Options() or Signals() gives the same object, so a handler
    // connected by the server object is on the very signal the test raises.
    const boost::intrusive_ptr<FakeAntiSpamOptions> options;
    const boost::intrusive_ptr<FakeAntiSpamSignals> signals;
};

// A safe-list element that records each setter, so the order in which the server object fills it shows.
class FakeElement : public CorvaneEmailProtection::IWhiteListElement {
  public:
    // Sets the fields directly, so making an element writes nothing to the journal; only later
    // setter calls do.
    FakeElement(Journal& journal, std::uint64_t id, std::wstring email, std::wstring description)
        : journal_(journal), id_(id), email_(std::move(email)), description_(std::move(description)) {}
    void Email(const std::wstring& email) override {
        journal_.Add("Email=" + Narrow(email));
        email_ = email;
    }
    std::wstring Email() const override { return email_; }
    void Description(const std::wstring& description) override {
        journal_.Add("Description=" + Narrow(description));
        description_ = description;
    }
    std::wstring Description() const override { return description_; }
    void Id(std::uint64_t id) override {
        journal_.Add("Id=" + std::to_string(id));
        id_ = id;
    }
    std::uint64_t Id() const override { return id_; }
    void Owner(std::uint32_t owner) override {
        journal_.Add("Owner=" + std::to_string(owner));
        owner_ = owner;
    }
    std::uint32_t Owner() const override { return owner_; }

  private:
    Journal& journal_;
    std::uint64_t id_;
    // Zero until set, which is also the number ListedByOthers takes for root.
    std::uint32_t owner_ = 0;
    std::wstring email_;
    std::wstring description_;
};

// The stored elements (ids 3 and 9), in that order; the changes are recorded, not applied.
class FakeWhiteList : public CorvaneEmailProtection::IWhiteList {
  public:
    explicit FakeWhiteList(Journal& journal) : journal_(journal) {}
    void Clear() override { journal_.Add("Clear"); }
    // Gives the first element with that id, or null when there is none. The two built-in elements
    // are made anew on each call, so changing one that was returned does not alter the list.
    boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement> Query(std::uint64_t id) override {
        journal_.Add("Query " + std::to_string(id));
        for (const auto& element : Stored())
            if (element->Id() == id) return element;
        return nullptr;
    }
    void Query(std::uint64_t offset, std::uint64_t limit,
               std::vector<boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>>& elements) override {
        // The number after the word "after" is how many elements the caller's list already held,
        // which shows whether it came in empty.
        journal_.Add("Query " + std::to_string(offset) + " " + std::to_string(limit) + " after " +
                     std::to_string(elements.size()));
        const auto stored = Stored();
        // Comparing index - offset with the limit avoids the sum offset + limit, which could wrap:
        // with offset 1 and the largest 64-bit limit the sum would be 0 and nothing would be
        // returned. An offset past the end or a limit of 0 adds nothing.
        for (std::uint64_t index = offset; index < stored.size() && index - offset < limit; ++index)
            elements.push_back(stored[index]);
    }
    // The largest 64-bit value, so a conversion that narrows the count on its way to the program
    // would show. It has nothing to do with the elements held.
    std::uint64_t TotalCount() override { return 18446744073709551615ull; }
    // A blank element with id 0 that is not in the list. The setters called on it next go to the
    // same journal, between CreateElement and Add.
    boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement> CreateElement() override {
        journal_.Add("CreateElement");
        return DllHelper::Create<FakeElement>(journal_, 0, L"", L"");
    }
    // The entry is written in either case; whether the element can be read back later depends on
    // keepAdded.
    void Add(const boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>& element) override {
        journal_.Add("Add " + Fields(element));
        std::lock_guard<std::mutex> lock(mutex_);
        if (keepAdded) own_.push_back(element);
    }
    // Elements of `owner` beside the two stored ones, as a user's earlier adds left them; with keepAdded, Add keeps
    // what it adds there too (both for the quota's reads).
    void Hold(std::size_t count, std::uint32_t owner) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < count; ++i) {
            // The ids start at 100, clear of the stored 3 and 9. A second call starts at 100
            // again.
            const auto element = DllHelper::Create<FakeElement>(journal_, 100 + i, L"held@example.org", L"");
            // Goes through the recording setter, so Hold(2, 1000) leaves two entries "Owner=1000"
            // in the journal before the server object has done anything.
            element->Owner(owner);
            own_.push_back(element);
        }
    }
    // While false, later queries see just the stored two and what Hold placed, however often Add
    // is called.
    bool keepAdded = false;
    void Update(const boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>& element) override {
        journal_.Add("Update " + Fields(element));
    }
    void Remove(const std::vector<std::uint64_t>& ids) override { journal_.Add("Remove " + Ids(ids)); }
    // Decides by the address alone, and that address belongs to none of the stored elements, so a
    // test can get a yes without preparing the list.
    bool Exists(const boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>& element) override {
        journal_.Add("Exists " + Fields(element));
        return element->Email() == L"listed@example.org";
    }
    // Both stored elements are root's.
    bool ListedByOthers(const std::vector<std::uint64_t>& ids, std::uint32_t owner) override {
        journal_.Add("ListedByOthers " + Ids(ids) + " of " + std::to_string(owner));
        // Root is never told that others list an element. For owner 1000 the ids 4 and 9 give true
        // because of the 9, while 4 alone or no ids give false. Elements placed by Hold are not
        // considered.
        return owner != 0 && std::any_of(ids.begin(), ids.end(), [](std::uint64_t id) { return id == 3 || id == 9; });
    }
    void RemoveOwn(const std::vector<std::uint64_t>& ids, std::uint32_t owner) override {
        journal_.Add("RemoveOwn " + Ids(ids) + " of " + std::to_string(owner));
    }

  private:
    static std::string Fields(const boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>& element) {
        return std::to_string(element->Id()) + "|" + Narrow(element->Email()) + "|" + Narrow(element->Description());
    }
    // The list the queries read: ids 3 and 9 first, then the added elements in the order they
    // came, so offset 2 is the first of those.
    std::vector<boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>> Stored() {
        std::vector<boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>> stored = {
            DllHelper::Create<FakeElement>(journal_, 3, L"a@example.org", L"first"),
            DllHelper::Create<FakeElement>(journal_, 9, L"b@example.org", L"second")};
        // Held only while the added elements are copied. The caller walks its own copy without the
        // lock, so an Add at the same time cannot disturb it.
        std::lock_guard<std::mutex> lock(mutex_);
        stored.insert(stored.end(), own_.begin(), own_.end());
        return stored;
    }

    Journal& journal_;
    // Guards own_. It is not recursive, so Stored must not be called while it is held.
    std::mutex mutex_;
    std::vector<boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement>> own_;
};

class FakeEmailSignals : public CorvaneEmailProtection::ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }
    // The anti-spam engine's signal, as the module passes it through.
    boost::signals2::connection AggresivityLevelChanged(
        const boost::function<void(CorvaneAntiSpam::ProtectionLevel::Enum)>& handler) override {
        // Needs antiSpam to be set, which the director's constructor does before anyone can ask
        // for the signals.
        return antiSpam->levelChanged.connect(handler);
    }
    boost::signals2::connection WhiteListElementAdded(const boost::function<void(std::uint64_t)>& handler) override {
        return added.connect(handler);
    }
    boost::signals2::connection WhiteListElementsRemoved(
        const boost::function<void(const std::vector<std::uint64_t>&)>& handler) override {
        return removed.connect(handler);
    }
    boost::signals2::connection WhiteListElementUpdated(const boost::function<void(std::uint64_t)>& handler) override {
        return updated.connect(handler);
    }
    boost::signals2::connection WhiteListCleared(const boost::function<void()>& handler) override {
        return cleared.connect(handler);
    }

    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<void(std::uint64_t)> added;
    boost::signals2::signal<void(const std::vector<std::uint64_t>&)> removed;
    boost::signals2::signal<void(std::uint64_t)> updated;
    boost::signals2::signal<void()> cleared;
    // Null in a newly made object and filled in by FakeEmailProtection.
    boost::intrusive_ptr<FakeAntiSpamSignals> antiSpam;
};

// The switch is kept and its change raised, as the module does.
class FakeEmailOptions : public CorvaneEmailProtection::IOptions {
  public:
    FakeEmailOptions(Journal& journal, boost::intrusive_ptr<FakeEmailSignals> signals)
        : journal_(journal), signals_(std::move(signals)) {}
    void Reset() override { journal_.Add("Reset"); }
    // The value is stored before the signal is raised, so a handler that asks
    // EmailProtectionEnabled gets the new one. Handlers run inside this call, and the signal is
    // raised even when the value stays the same.
    void EmailProtectionEnable(bool enable) override {
        journal_.Add("EmailProtectionEnable " + std::to_string(enable));
        enabled = enable;
        signals_->enabled(enable);
    }
    bool EmailProtectionEnabled() override { return enabled; }
    std::int32_t CurrentLocale() override { return 0; }
    void CurrentLocale(std::int32_t locale) override { journal_.Add("CurrentLocale " + std::to_string(locale)); }

    // Atomic because the test may read it while a call from the server object sets it on another
    // thread.
    std::atomic<bool> enabled{true};

  private:
    Journal& journal_;
    const boost::intrusive_ptr<FakeEmailSignals> signals_;
};

class FakeEmailProtection : public CorvaneEmailProtection::IDirector {
  public:
    // Members are built in the order they are declared, not the order of this list: journal and
    // signals have to stand before the options, which take both.
    FakeEmailProtection()
        : signals(DllHelper::Create<FakeEmailSignals>()),
          options(DllHelper::Create<FakeEmailOptions>(journal, signals)),
          whiteList(DllHelper::Create<FakeWhiteList>(journal)),
          antiSpam(DllHelper::Create<FakeAntiSpam>(journal)) {
        // Joined here, as both objects have to exist first.
        signals->antiSpam = antiSpam->signals;
    }
    // The settings through the objects that keep them, as the module's director does.
    bool Enabled() override { return options->EmailProtectionEnabled(); }
    // Passes through the options, so the entry and the signal are the same whether a caller uses
    // the director or the options.
    void Enable(bool enable) override { options->EmailProtectionEnable(enable); }
    CorvaneAntiSpam::ProtectionLevel::Enum AggresivityLevel() override { return antiSpam->options->AggresivityLevel(); }
    // Ends as an "AntiSpam.AggresivityLevel" entry, which shows that the level was handed on to
    // the engine.
    void AggresivityLevel(CorvaneAntiSpam::ProtectionLevel::Enum level) override {
        antiSpam->options->AggresivityLevel(level);
    }
    boost::intrusive_ptr<CorvaneEmailProtection::IWhiteList> WhiteList() override { return whiteList; }
    boost::intrusive_ptr<CorvaneEmailProtection::IOptions> Options() override { return options; }
    boost::intrusive_ptr<CorvaneAntiSpam::IDirector> AntiSpam() override { return antiSpam; }
    boost::intrusive_ptr<CorvaneEmailProtection::ISignals> Signals() override { return signals; }

    // Declared first, so it is built before the parts that refer to it and destroyed after this
    // object has let go of them.
    Journal journal;
    const boost::intrusive_ptr<FakeEmailSignals> signals;
    const boost::intrusive_ptr<FakeEmailOptions> options;
    const boost::intrusive_ptr<FakeWhiteList> whiteList;
    const boost::intrusive_ptr<FakeAntiSpam> antiSpam;
};

// Behaviour monitoring's and threat sharing's switch: recorded, and reported on.
template <class Options>
class FakeSwitchOptions : public Options {
  public:
    // The options interface is the template argument, so one class serves both modules, as long as
    // the interface asks for nothing beyond these two methods.
    explicit FakeSwitchOptions(Journal& journal) : journal_(journal) {}
    // Raises nothing, unlike the e-mail switch: a test that wants the change reported fires the
    // enabled signal itself.
    void Enable(bool enable) override { journal_.Add("Enable " + std::to_string(enable)); }
    // Stays true even after Enable(false), so an answer of true does not tell whether a change
    // arrived; the journal does.
    bool Enabled() override { return true; }

  private:
    Journal& journal_;
};

// The signals use the interface's own signature types, so what the test passes when raising one
// reaches the handler in the form the interface declares.
class FakeAvcEngineSignals : public CorvaneAvcEngine::ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }
    boost::signals2::connection ExploitAlert(const boost::function<ExploitAlertSignature>& handler) override {
        return exploitAlert.connect(handler);
    }
    boost::signals2::connection InfectedProcessKilled(
        const boost::function<InfectedProcessKilledSignature>& handler) override {
        return killed.connect(handler);
    }

    boost::signals2::signal<void(bool)> enabled;
    boost::signals2::signal<ExploitAlertSignature> exploitAlert;
    boost::signals2::signal<InfectedProcessKilledSignature> killed;
};

class FakeAvcEngine : public CorvaneAvcEngine::IDirector {
  public:
    // The options take the journal by reference, which works because journal is declared before
    // them.
    FakeAvcEngine()
        : options(DllHelper::Create<FakeSwitchOptions<CorvaneAvcEngine::IOptions>>(journal)),
          signals(DllHelper::Create<FakeAvcEngineSignals>()) {}
    boost::intrusive_ptr<CorvaneAvcEngine::IOptions> Options() override { return options; }
    // Does nothing and leaves no entry, so a reload cannot be seen in the journal.
    void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum) override {}
    boost::intrusive_ptr<CorvaneAvcEngine::ISignals> Signals() override { return signals; }

    Journal journal;
    // Held as the plain interface, since the tests read the changes from the journal and need
    // nothing more from the options.
    const boost::intrusive_ptr<CorvaneAvcEngine::IOptions> options;
    const boost::intrusive_ptr<FakeAvcEngineSignals> signals;
};

class FakeHalvenetSignals : public CorvaneHalvenet::ISignals {
  public:
    boost::signals2::connection Enabled(const boost::function<void(bool)>& handler) override {
        return enabled.connect(handler);
    }
    boost::signals2::signal<void(bool)> enabled;
};

class FakeHalvenet : public CorvaneHalvenet::IDirector {
  public:
    FakeHalvenet()
        : options(DllHelper::Create<FakeSwitchOptions<CorvaneHalvenet::IOptions>>(journal)),
          signals(DllHelper::Create<FakeHalvenetSignals>()) {}
    // Stop and Join have nothing to end, as the fake runs no thread of its own.
    void Stop() override {}
    void Join() override {}
    boost::intrusive_ptr<CorvaneHalvenet::IOptions> Options() override { return options; }
    boost::intrusive_ptr<CorvaneHalvenet::ISignals> Signals() override { return signals; }

    // First for the same reason as in the other directors: the options built after it keep a
    // reference to it.
    Journal journal;
    const boost::intrusive_ptr<CorvaneHalvenet::IOptions> options;
    const boost::intrusive_ptr<FakeHalvenetSignals> signals;
};

}  // namespace ScanningTests
