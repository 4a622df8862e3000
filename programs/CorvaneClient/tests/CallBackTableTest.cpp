// Every callback of every callback interface, sent over a real connection: each raises exactly its own signal,
// once, on the loop's thread, with its values as sent (round 0: values at the edges of their types; round 1: empty
// and zero values). The cases are written out by hand, one for each row of the interface table whose callback
// interface declares callbacks (here and in CallBackTableRToWTest.cpp): each names every `Connect<Callback>` accessor
// of its callback object, which the table does not hold. A row without its case is named by
// EveryInterfaceWithCallbacksHasItsCase.

#include "CallBackTestSupport.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"

#include <set>
#include <utility>

namespace CorvaneDesktopCallBackTests {
namespace {

// Shows the pattern the other cases share. The case connects a recorder to each signal, then sends
// the callbacks one at a time and gives Expect the text that the raised signal must have produced.
// That text is the callback's name, then its arguments in parentheses joined by a comma and a
// space. The case name is more than a label: EveryInterfaceWithCallbacksHasItsCase looks it up, so
// it must equal the interface's name in the table letter for letter.
TEST_F(CallBackTableTest, Application) {
    // The two template arguments belong together: the callback object under test and the signal
    // interface it answers. The harness is declared first because the lambdas below capture it by
    // reference, so it has to outlive every send in the body.
    Harness<CorvaneCommon::Detail::ApplicationServerCallBack, CorvaneServiceKernel::IRpcApplicationSignal> harness;
    auto& object = *harness.object;
    // All recorders are connected before the first send. If just the signal under test were
    // connected, a callback that raised a neighbour's signal as well as its own would leave no
    // trace. Connecting stays outside the loop, since repeating it in round 1 would attach a
    // second set of recorders.
    object.ConnectRestore(Record("Restore"));
    object.ConnectClose(Record("Close"));
    object.ConnectRequestLocaleChange(Record("RequestLocaleChange"));
    object.ConnectShowPageRequest(Record("ShowPageRequest"));
    object.ConnectShowLightboxRequest(Record("ShowLightboxRequest"));
    // Both rounds use the same harness and connection, so round 1 also shows that a callback still
    // arrives after all the others have been sent once.
    for (int round = 0; round < 2; ++round) {
        // Sample is called twice with the same type, round and position, once for the expected
        // text and once for the value sent. It must therefore give equal values for equal
        // arguments; a random or counting sample would make the two sides differ.
        Expect(harness, std::string("Restore(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ")",
               [&] { harness.client.Restore(Sample<Arg<const std::wstring&>>(round, 0)); });
        // A callback without arguments keeps the same three-part form with an empty middle, so the
        // expected text is "Close()". The std::string around the first piece is needed, because
        // two string literals cannot be joined with +.
        Expect(harness, std::string("Close(") + "" + ")", [&] { harness.client.Close(); });
        Expect(harness, std::string("RequestLocaleChange(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.RequestLocaleChange(Sample<Arg<std::uint64_t>>(round, 0)); });
        // The enum is named from the global namespace by its leading "::". Since C++11 the
        // characters "<::" before a name are read as "<" and "::", so no space is needed after the
        // bracket.
        Expect(harness,
               std::string("ShowPageRequest(") + Text(Sample<Arg<::CorvaneServiceKernel::Page::Enum>>(round, 0)) + ")",
               [&] { harness.client.ShowPageRequest(Sample<Arg<::CorvaneServiceKernel::Page::Enum>>(round, 0)); });
        Expect(harness,
               std::string("ShowLightboxRequest(") +
                   Text(Sample<Arg<::CorvaneServiceKernel::Lightbox::Enum>>(round, 0)) + ", " +
                   Text(Sample<Arg<bool>>(round, 1)) + ")",
               [&] {
                   // The second argument of Sample is the argument's position in the callback,
                   // counted from 0: the enum is 0 and the bool is 1. The positions here must
                   // match those in the expected text above, or the two sides may be built from
                   // different samples.
                   harness.client.ShowLightboxRequest(Sample<Arg<::CorvaneServiceKernel::Lightbox::Enum>>(round, 0),
                                                      Sample<Arg<bool>>(round, 1));
               });
    }
}

// The one callback here mixes a vector of structures, a string and a flag. In round 1 that means
// an empty vector, an empty string and false, so the message must still be read correctly when its
// variable-length parts hold nothing.
TEST_F(CallBackTableTest, ApplicationUpdater) {
    Harness<CorvaneCommon::Detail::ApplicationUpdaterServerCallBack, CorvaneServiceKernel::IRpcApplicationUpdaterSignal>
        harness;
    auto& object = *harness.object;
    object.ConnectNewVersionAvailable(Record("NewVersionAvailable"));
    for (int round = 0; round < 2; ++round) {
        // Expect receives text and not the values themselves, so a field of InstallerComponent
        // counts in the comparison only as far as Text writes it out. A field added to the
        // structure needs to appear in Text as well as in Sample to be covered.
        Expect(harness,
               std::string("NewVersionAvailable(") +
                   Text(Sample<Arg<const std::vector<::CorvaneServiceKernel::InstallerComponent>&>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 1)) + ", " + Text(Sample<Arg<bool>>(round, 2)) + ")",
               [&] {
                   harness.client.NewVersionAvailable(
                       Sample<Arg<const std::vector<::CorvaneServiceKernel::InstallerComponent>&>>(round, 0),
                       Sample<Arg<const std::wstring&>>(round, 1), Sample<Arg<bool>>(round, 2));
               });
    }
}

// "Enabled" and "Initialized" occur in other cases too, and the recorded name does not say which
// interface it came from. That is no problem, because GoogleTest builds a new fixture object for
// each case and the harness is local to the body.
TEST_F(CallBackTableTest, AvcEngine) {
    Harness<CorvaneCommon::Detail::AvcEngineServerCallBack, CorvaneServiceKernel::IRpcAvcEngineSignal> harness;
    auto& object = *harness.object;
    object.ConnectEnabled(Record("Enabled"));
    object.ConnectExploitAlert(Record("ExploitAlert"));
    object.ConnectInfectedProcessKilled(Record("InfectedProcessKilled"));
    object.ConnectInitialized(Record("Initialized"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
        // Four strings in a row are followed by two flags, so the compiler would accept the
        // strings or the flags in any order. Type and round are the same for all four strings, and
        // the position, 0 to 3, is the one thing that can make their samples differ and so expose
        // a swap. Keep the numbers in step when an argument is inserted: everything after it moves
        // up by one, in the text and in the call.
        Expect(harness,
               std::string("ExploitAlert(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 1)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 2)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 3)) + ", " + Text(Sample<Arg<bool>>(round, 4)) + ", " +
                   Text(Sample<Arg<bool>>(round, 5)) + ", " +
                   Text(Sample<Arg<CorvaneAvcEngine::ExploitAction::Enum>>(round, 6)) + ")",
               [&] {
                   harness.client.ExploitAlert(
                       Sample<Arg<const std::wstring&>>(round, 0), Sample<Arg<const std::wstring&>>(round, 1),
                       Sample<Arg<const std::wstring&>>(round, 2), Sample<Arg<const std::wstring&>>(round, 3),
                       Sample<Arg<bool>>(round, 4), Sample<Arg<bool>>(round, 5),
                       Sample<Arg<CorvaneAvcEngine::ExploitAction::Enum>>(round, 6));
               });
        // The first argument is 32 bits wide, unlike the 64-bit numbers elsewhere in the table.
        // Arg must name the width the callback declares, because the sample is chosen for that
        // type.
        Expect(harness,
               std::string("InfectedProcessKilled(") + Text(Sample<Arg<std::uint32_t>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 1)) + ")",
               [&] {
                   harness.client.InfectedProcessKilled(Sample<Arg<std::uint32_t>>(round, 0),
                                                        Sample<Arg<const std::wstring&>>(round, 1));
               });
        Expect(harness, std::string("Initialized(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Initialized(Sample<Arg<bool>>(round, 0)); });
    }
}

// Six of the eight callbacks here carry no arguments, so the name is all that tells them apart: a
// Busy that raised the signal of Stopped would give "Stopped()" where "Busy()" is expected. For
// these six, round 1 sends the same message again and checks that the signal can be raised
// repeatedly.
TEST_F(CallBackTableTest, DefinitionsUpdater) {
    Harness<CorvaneCommon::Detail::DefinitionsUpdaterServerCallBack, CorvaneServiceKernel::IRpcDefinitionsUpdaterSignal>
        harness;
    auto& object = *harness.object;
    object.ConnectNoUpdate(Record("NoUpdate"));
    object.ConnectStarted(Record("Started"));
    object.ConnectBusy(Record("Busy"));
    object.ConnectStopped(Record("Stopped"));
    object.ConnectDownloading(Record("Downloading"));
    object.ConnectApplying(Record("Applying"));
    object.ConnectFailed(Record("Failed"));
    object.ConnectDone(Record("Done"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("NoUpdate(") + "" + ")", [&] { harness.client.NoUpdate(); });
        // Started carries a mode here, while the callback of the same name in the Feedback case
        // has no arguments. The accessor and client method come from this case's own harness
        // types, so the two do not mix.
        Expect(harness,
               std::string("Started(") + Text(Sample<Arg<CorvaneDefinitionsUpdater::Mode::Enum>>(round, 0)) + ")",
               [&] { harness.client.Started(Sample<Arg<CorvaneDefinitionsUpdater::Mode::Enum>>(round, 0)); });
        Expect(harness, std::string("Busy(") + "" + ")", [&] { harness.client.Busy(); });
        Expect(harness, std::string("Stopped(") + "" + ")", [&] { harness.client.Stopped(); });
        Expect(harness,
               std::string("Downloading(") +
                   Text(Sample<Arg<const ::CorvaneServiceKernel::DefinitionsUpdaterProgress&>>(round, 0)) + ")",
               [&] {
                   // The progress structure is passed by const reference on the sending side. The
                   // sample is a temporary that lives until the end of this call expression, so
                   // the call must be finished with it by the time it returns.
                   harness.client.Downloading(
                       Sample<Arg<const ::CorvaneServiceKernel::DefinitionsUpdaterProgress&>>(round, 0));
               });
        Expect(harness, std::string("Applying(") + "" + ")", [&] { harness.client.Applying(); });
        Expect(harness, std::string("Failed(") + "" + ")", [&] { harness.client.Failed(); });
        Expect(harness, std::string("Done(") + "" + ")", [&] { harness.client.Done(); });
    }
}

// A separate interface from DefinitionsUpdater, with its own callback object and its own row in
// the table, so it needs a case of its own. The longer name does not count for the shorter one:
// the coverage test compares whole names.
TEST_F(CallBackTableTest, DefinitionsUpdaterScheduler) {
    Harness<CorvaneCommon::Detail::DefinitionsUpdaterSchedulerServerCallBack,
            CorvaneServiceKernel::IRpcDefinitionsUpdaterSchedulerSignal>
        harness;
    auto& object = *harness.object;
    object.ConnectEnabled(Record("Enabled"));
    object.ConnectIntervalChanged(Record("IntervalChanged"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("IntervalChanged(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.IntervalChanged(Sample<Arg<std::uint64_t>>(round, 0)); });
    }
}

// The names given to Record and those in the expected texts are plain strings that the compiler
// does not compare. They must be spelled alike, and here they follow the accessor and client
// method exactly, as with AggresivityLevelChanged. Correcting the spelling in one place would
// break the match.
TEST_F(CallBackTableTest, EmailProtection) {
    Harness<CorvaneCommon::Detail::EmailProtectionServerCallBack, CorvaneServiceKernel::IRpcEmailProtectionSignal>
        harness;
    auto& object = *harness.object;
    object.ConnectInitialized(Record("Initialized"));
    object.ConnectEnabled(Record("Enabled"));
    object.ConnectAggresivityLevelChanged(Record("AggresivityLevelChanged"));
    object.ConnectWhiteListElementAdded(Record("WhiteListElementAdded"));
    object.ConnectWhiteListElementsRemoved(Record("WhiteListElementsRemoved"));
    object.ConnectWhiteListElementUpdated(Record("WhiteListElementUpdated"));
    object.ConnectWhiteListCleared(Record("WhiteListCleared"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Initialized(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Initialized(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
        Expect(
            harness,
            std::string("AggresivityLevelChanged(") +
                Text(Sample<Arg<CorvaneAntiSpam::ProtectionLevel::Enum>>(round, 0)) + ")",
            [&] {
                harness.client.AggresivityLevelChanged(Sample<Arg<CorvaneAntiSpam::ProtectionLevel::Enum>>(round, 0));
            });
        // Added and Updated each carry a single 64-bit number, while Removed below carries a
        // vector of them. Added and Updated therefore have the same signature, and a mix-up
        // between them compiles and shows only in the recorded name.
        Expect(harness, std::string("WhiteListElementAdded(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.WhiteListElementAdded(Sample<Arg<std::uint64_t>>(round, 0)); });
        // In round 1 the vector is empty. The signal must still be raised, once, with an empty
        // list; a receiver that skipped empty lists would fail here. The result also has to stay
        // distinct from WhiteListCleared, which has no argument at all.
        Expect(
            harness,
            std::string("WhiteListElementsRemoved(") + Text(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 0)) +
                ")",
            [&] { harness.client.WhiteListElementsRemoved(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 0)); });
        Expect(harness, std::string("WhiteListElementUpdated(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.WhiteListElementUpdated(Sample<Arg<std::uint64_t>>(round, 0)); });
        Expect(harness, std::string("WhiteListCleared(") + "" + ")", [&] { harness.client.WhiteListCleared(); });
    }
}

// No callback here has an argument, so both rounds send identical messages and the check rests on
// the name and on the signal being raised once per send. "Stoped" is spelled as the accessor and
// the client method spell it.
TEST_F(CallBackTableTest, Feedback) {
    Harness<CorvaneCommon::Detail::FeedbackServerCallBack, CorvaneServiceKernel::IRpcFeedbackSignal> harness;
    auto& object = *harness.object;
    object.ConnectStarted(Record("Started"));
    object.ConnectStoped(Record("Stoped"));
    object.ConnectFailed(Record("Failed"));
    object.ConnectDone(Record("Done"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Started(") + "" + ")", [&] { harness.client.Started(); });
        Expect(harness, std::string("Stoped(") + "" + ")", [&] { harness.client.Stoped(); });
        Expect(harness, std::string("Failed(") + "" + ")", [&] { harness.client.Failed(); });
        Expect(harness, std::string("Done(") + "" + ")", [&] { harness.client.Done(); });
    }
}

// The smallest form of a case with an argument: one flag, sent in both rounds. Round 1 sends
// false, so a receiver that raised the signal only when the mode is switched on would be caught.
TEST_F(CallBackTableTest, GamingMode) {
    Harness<CorvaneCommon::Detail::GamingModeServerCallBack, CorvaneServiceKernel::IRpcGamingModeSignal> harness;
    auto& object = *harness.object;
    object.ConnectEnabled(Record("Enabled"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
    }
}

// Has the same body as GamingMode, and just the two harness types and the case name differ. When
// such a case is copied for a new interface, all three must change together: with the old types
// left in, it would test the old interface again while the coverage test counted the new name as
// present.
TEST_F(CallBackTableTest, Halvenet) {
    Harness<CorvaneCommon::Detail::HalvenetServerCallBack, CorvaneServiceKernel::IRpcHalvenetSignal> harness;
    auto& object = *harness.object;
    object.ConnectEnabled(Record("Enabled"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
    }
}

// Extensions and paths form two parallel groups of three. Added carries whole elements, Deleted
// carries 64-bit numbers and Cleared carries nothing. The element types keep the two Added
// callbacks apart at compile time, but both Deleted callbacks take the same vector type and both
// Cleared take nothing, so a crossing between the groups shows only in the name.
TEST_F(CallBackTableTest, IgnoreList) {
    Harness<CorvaneCommon::Detail::IgnoreListServerCallBack, CorvaneServiceKernel::IRpcIgnoreListSignal> harness;
    auto& object = *harness.object;
    object.ConnectExcludeExtensionsAdded(Record("ExcludeExtensionsAdded"));
    object.ConnectExcludeExtensionsDeleted(Record("ExcludeExtensionsDeleted"));
    object.ConnectExcludeExtensionsCleared(Record("ExcludeExtensionsCleared"));
    object.ConnectExcludePathsAdded(Record("ExcludePathsAdded"));
    object.ConnectExcludePathsDeleted(Record("ExcludePathsDeleted"));
    object.ConnectExcludePathsCleared(Record("ExcludePathsCleared"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness,
               std::string("ExcludeExtensionsAdded(") +
                   Text(Sample<Arg<const std::vector<CorvaneIgnoreList::ExcludeExtension>&>>(round, 0)) + ")",
               [&] {
                   harness.client.ExcludeExtensionsAdded(
                       Sample<Arg<const std::vector<CorvaneIgnoreList::ExcludeExtension>&>>(round, 0));
               });
        Expect(
            harness,
            std::string("ExcludeExtensionsDeleted(") + Text(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 0)) +
                ")",
            [&] { harness.client.ExcludeExtensionsDeleted(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 0)); });
        Expect(harness, std::string("ExcludeExtensionsCleared(") + "" + ")",
               [&] { harness.client.ExcludeExtensionsCleared(); });
        Expect(harness,
               std::string("ExcludePathsAdded(") +
                   Text(Sample<Arg<const std::vector<CorvaneIgnoreList::ExcludePath>&>>(round, 0)) + ")",
               [&] {
                   // The element type is ExcludePath here and ExcludeExtension in the earlier
                   // call. Text and Sample must handle a vector of either one, and for a new
                   // element type both need support before the case will compile.
                   harness.client.ExcludePathsAdded(
                       Sample<Arg<const std::vector<CorvaneIgnoreList::ExcludePath>&>>(round, 0));
               });
        Expect(
            harness,
            std::string("ExcludePathsDeleted(") + Text(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 0)) + ")",
            [&] { harness.client.ExcludePathsDeleted(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 0)); });
        Expect(harness, std::string("ExcludePathsCleared(") + "" + ")", [&] { harness.client.ExcludePathsCleared(); });
    }
}

// Enabled, MonitorProcessChangesEnabled, IscEnabled and BlockPortScansEnabled all take one bool.
// Connecting two of them crosswise in the callback object would compile without complaint. With
// all of them recorded at once, sending IscEnabled must leave "IscEnabled(" and its value, and
// nothing under the other three names.
TEST_F(CallBackTableTest, NetworkProtection) {
    Harness<CorvaneCommon::Detail::NetworkProtectionServerCallBack, CorvaneServiceKernel::IRpcNetworkProtectionSignal>
        harness;
    auto& object = *harness.object;
    object.ConnectEnabled(Record("Enabled"));
    object.ConnectDefaultActionChanged(Record("DefaultActionChanged"));
    object.ConnectMonitorProcessChangesEnabled(Record("MonitorProcessChangesEnabled"));
    object.ConnectIscEnabled(Record("IscEnabled"));
    object.ConnectBlockPortScansEnabled(Record("BlockPortScansEnabled"));
    object.ConnectAdapterChanged(Record("AdapterChanged"));
    object.ConnectProfileChanged(Record("ProfileChanged"));
    object.ConnectRulesChanged(Record("RulesChanged"));
    object.ConnectPendingVerdictRuleAvailable(Record("PendingVerdictRuleAvailable"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness,
               std::string("DefaultActionChanged(") +
                   Text(Sample<Arg<CorvaneNetworkProtection::Action::Enum>>(round, 0)) + ")",
               [&] {
                   harness.client.DefaultActionChanged(Sample<Arg<CorvaneNetworkProtection::Action::Enum>>(round, 0));
               });
        Expect(harness, std::string("MonitorProcessChangesEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.MonitorProcessChangesEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("IscEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.IscEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("BlockPortScansEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.BlockPortScansEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("AdapterChanged(") + "" + ")", [&] { harness.client.AdapterChanged(); });
        // This argument is a narrow std::string, while the other single strings in this file are
        // std::wstring. The type in Arg has to stay the narrow one, because a wide sample does not
        // convert to the parameter type the callback takes.
        Expect(harness, std::string("ProfileChanged(") + Text(Sample<Arg<const std::string&>>(round, 0)) + ")",
               [&] { harness.client.ProfileChanged(Sample<Arg<const std::string&>>(round, 0)); });
        Expect(harness, std::string("RulesChanged(") + "" + ")", [&] { harness.client.RulesChanged(); });
        Expect(harness, std::string("PendingVerdictRuleAvailable(") + "" + ")",
               [&] { harness.client.PendingVerdictRuleAvailable(); });
    }
}

// One callback carries a structure and the other two nothing. The empty Notice of round 1 is still
// a Notice: it must raise NoticeAvailable, not NoNoticeAvailable, however little it contains.
TEST_F(CallBackTableTest, Notice) {
    Harness<CorvaneCommon::Detail::NoticeServerCallBack, CorvaneServiceKernel::IRpcNoticeSignal> harness;
    auto& object = *harness.object;
    object.ConnectNoticeAvailable(Record("NoticeAvailable"));
    object.ConnectNoNoticeAvailable(Record("NoNoticeAvailable"));
    object.ConnectCheckForNoticeByScheduler(Record("CheckForNoticeByScheduler"));
    for (int round = 0; round < 2; ++round) {
        Expect(
            harness,
            std::string("NoticeAvailable(") + Text(Sample<Arg<const ::CorvaneServiceKernel::Notice&>>(round, 0)) + ")",
            [&] { harness.client.NoticeAvailable(Sample<Arg<const ::CorvaneServiceKernel::Notice&>>(round, 0)); });
        Expect(harness, std::string("NoNoticeAvailable(") + "" + ")", [&] { harness.client.NoNoticeAvailable(); });
        Expect(harness, std::string("CheckForNoticeByScheduler(") + "" + ")",
               [&] { harness.client.CheckForNoticeByScheduler(); });
    }
}

// With a single callback there is no neighbour to confuse it with, so this case checks that the
// signal arrives, and arrives once for each of the two sends.
TEST_F(CallBackTableTest, NotificationCenter) {
    Harness<CorvaneCommon::Detail::NotificationCenterServerCallBack, CorvaneServiceKernel::IRpcNotificationCenterSignal>
        harness;
    auto& object = *harness.object;
    object.ConnectChanged(Record("Changed"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Changed(") + "" + ")", [&] { harness.client.Changed(); });
    }
}

// Ten callbacks, of which six have no arguments, two take a flag and two take a string. Within
// each group the signatures are equal, so the recorded name is what proves the routing.
// PinCodeRequested and PinCodeSetupRequested are an example: either one could be wired to the
// other's signal without a compile error.
TEST_F(CallBackTableTest, PinCode) {
    Harness<CorvaneCommon::Detail::PinCodeServerCallBack, CorvaneServiceKernel::IRpcPinCodeSignal> harness;
    auto& object = *harness.object;
    object.ConnectPinCodeRequested(Record("PinCodeRequested"));
    object.ConnectPinCodeEnterCanceled(Record("PinCodeEnterCanceled"));
    object.ConnectPinCodeEnterTimeout(Record("PinCodeEnterTimeout"));
    object.ConnectPinCodeConfirmed(Record("PinCodeConfirmed"));
    object.ConnectPinCodeSendSucceeded(Record("PinCodeSendSucceeded"));
    object.ConnectPinCodeSendFailed(Record("PinCodeSendFailed"));
    object.ConnectEnabled(Record("Enabled"));
    object.ConnectRetrievalEmailChanged(Record("RetrievalEmailChanged"));
    object.ConnectSecurityPinChanged(Record("SecurityPinChanged"));
    object.ConnectPinCodeSetupRequested(Record("PinCodeSetupRequested"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("PinCodeRequested(") + "" + ")", [&] { harness.client.PinCodeRequested(); });
        Expect(harness, std::string("PinCodeEnterCanceled(") + "" + ")",
               [&] { harness.client.PinCodeEnterCanceled(); });
        Expect(harness, std::string("PinCodeEnterTimeout(") + "" + ")", [&] { harness.client.PinCodeEnterTimeout(); });
        // The flag is an ordinary argument of the callback. Round 1 sends false, and
        // PinCodeConfirmed must be raised for it just as for true, with the value passed on
        // instead of deciding whether the signal is raised.
        Expect(harness, std::string("PinCodeConfirmed(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.PinCodeConfirmed(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("PinCodeSendSucceeded(") + "" + ")",
               [&] { harness.client.PinCodeSendSucceeded(); });
        Expect(harness, std::string("PinCodeSendFailed(") + "" + ")", [&] { harness.client.PinCodeSendFailed(); });
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("RetrievalEmailChanged(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ")",
               [&] { harness.client.RetrievalEmailChanged(Sample<Arg<const std::wstring&>>(round, 0)); });
        // Has the same signature as RetrievalEmailChanged just above, and both take their sample
        // at position 0. The two calls therefore send equal strings, and only the name in front of
        // the parenthesis separates them.
        Expect(harness, std::string("SecurityPinChanged(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ")",
               [&] { harness.client.SecurityPinChanged(Sample<Arg<const std::wstring&>>(round, 0)); });
        Expect(harness, std::string("PinCodeSetupRequested(") + "" + ")",
               [&] { harness.client.PinCodeSetupRequested(); });
    }
}

// Has the same shape as the Notice case, with Promo as the structure. The two interfaces are
// separate rows with separate callback objects, so a change to one case does not carry over to the
// other.
TEST_F(CallBackTableTest, Promo) {
    Harness<CorvaneCommon::Detail::PromoServerCallBack, CorvaneServiceKernel::IRpcPromoSignal> harness;
    auto& object = *harness.object;
    object.ConnectPromoAvailable(Record("PromoAvailable"));
    object.ConnectNoPromoAvailable(Record("NoPromoAvailable"));
    object.ConnectCheckForPromoByScheduler(Record("CheckForPromoByScheduler"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness,
               std::string("PromoAvailable(") + Text(Sample<Arg<const ::CorvaneServiceKernel::Promo&>>(round, 0)) + ")",
               [&] { harness.client.PromoAvailable(Sample<Arg<const ::CorvaneServiceKernel::Promo&>>(round, 0)); });
        Expect(harness, std::string("NoPromoAvailable(") + "" + ")", [&] { harness.client.NoPromoAvailable(); });
        Expect(harness, std::string("CheckForPromoByScheduler(") + "" + ")",
               [&] { harness.client.CheckForPromoByScheduler(); });
    }
}

// The deleted records are listed as strings here, unlike the 64-bit numbers in EmailProtection and
// IgnoreList. In round 1 the list is empty, which must arrive as RecordsDeleted with an empty list
// and must not be turned into AllRecordsDeleted.
TEST_F(CallBackTableTest, Quarantine) {
    Harness<CorvaneCommon::Detail::QuarantineServerCallBack, CorvaneServiceKernel::IRpcQuarantineSignal> harness;
    auto& object = *harness.object;
    object.ConnectRecordsDeleted(Record("RecordsDeleted"));
    object.ConnectAllRecordsDeleted(Record("AllRecordsDeleted"));
    object.ConnectTotalRecordsCount(Record("TotalRecordsCount"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness,
               std::string("RecordsDeleted(") + Text(Sample<Arg<const std::vector<std::wstring>&>>(round, 0)) + ")",
               [&] { harness.client.RecordsDeleted(Sample<Arg<const std::vector<std::wstring>&>>(round, 0)); });
        Expect(harness, std::string("AllRecordsDeleted(") + "" + ")", [&] { harness.client.AllRecordsDeleted(); });
        Expect(harness, std::string("TotalRecordsCount(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.TotalRecordsCount(Sample<Arg<std::uint64_t>>(round, 0)); });
    }
}

// Tells at compile time whether a signal interface declares at least one callback. The fold asks
// the interface's client class about each method number in the sequence and joins the answers with
// "or". The number travels in the type of the MethodId tag, not in its value. An empty sequence
// gives false.
template <class Signal, std::size_t... Id>
constexpr bool DeclaresCallbacks(std::index_sequence<Id...>) {
    return (Signal::RcfClientT::rcfDeclared(RCF::Detail::MethodId<static_cast<int>(Id)>()) || ...);
}

// Compares the interface table with the tests that GoogleTest has registered. Registration happens
// before any test runs, so the order of tests does not matter. It uses TEST with a suite name of
// its own, which keeps it out of the set it collects. It compares case names alone, so a callback
// added to an interface that already has a case needs its Connect and Expect lines added by hand.
TEST(CallBackTableCoverage, EveryInterfaceWithCallbacksHasItsCase) {
    std::set<std::string> cases;
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    // The total counts include tests left out by a filter, so this test gives the same answer when
    // it is run alone. Cases with the same suite name in several source files end up in one suite,
    // provided those files are linked into the same test program.
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *tests.GetTestSuite(i);
        // name() returns a C string, so it is wrapped in std::string to compare the characters;
        // comparing the pointers would compare addresses.
        if (std::string(suite.name()) != "CallBackTableTest") continue;
        // A case switched off with the DISABLED_ prefix is registered under its full name.
        // DISABLED_PinCode would therefore not count as PinCode, and its row would be reported.
        for (int j = 0; j < suite.total_test_count(); ++j) cases.insert(suite.GetTestInfo(j)->name());
    }
// Expanded for one row of the table; the last three parameters are there to accept the row's other
// columns and are not used. For PinCode it examines IRpcPinCodeSignal and looks for the case
// "PinCode". The sequence needs the + 1 because it stops before its bound: if MaxMethodId were 3,
// it would hold 0, 1, 2 and 3, and without the + 1 a callback numbered 3 would be missed.
// EXPECT_EQ lets the run go on, so all rows without a case are named together.
#define CORVANE_EXPECT_CALLBACK_CASE(Name, member, attach, creator)                                                   \
    if (DeclaresCallbacks<CorvaneServiceKernel::IRpc##Name##Signal>(                                                  \
            std::make_index_sequence<RCF::Detail::MaxMethodId + 1>())) {                                              \
        EXPECT_EQ(cases.count(#Name), 1u)                                                                             \
            << "IRpc" #Name "Signal declares callbacks, and the callback table has no case CallBackTableTest." #Name; \
    }
    // Applies the check to the rows of the interface table, so a newly added interface is examined
    // without any change here. The macro is undefined straight afterwards to keep its name from
    // leaking further.
    CORVANE_REMOTE_INTERFACES(CORVANE_EXPECT_CALLBACK_CASE)
#undef CORVANE_EXPECT_CALLBACK_CASE
}

}  // namespace
}  // namespace CorvaneDesktopCallBackTests
