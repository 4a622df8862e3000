// The callback table of the interfaces from R to W (CallBackTableTest.cpp holds the others, so that neither file
// is one of the build's long compiles).

#include "CallBackTestSupport.h"

namespace CorvaneDesktopCallBackTests {
namespace {

// Connects a recording slot to each signal, then sends each callback through the client and
// compares what the slot wrote. The table is written out by hand: a callback added to the class is
// not covered until it gets both a Connect line and an Expect row here. Nine of the fifteen
// callbacks carry a single bool, so the recorded name is what tells them apart.
TEST_F(CallBackTableTest, RealTimeProtection) {
    // The two types must belong together: the first is the object that receives the callbacks, the
    // second the interface through which the client sends them.
    Harness<CorvaneCommon::Detail::RealTimeProtectionServerCallBack, CorvaneServiceKernel::IRpcRealTimeProtectionSignal>
        harness;
    auto& object = *harness.object;
    // The slots are connected before anything is sent, because a callback raised earlier is not
    // replayed to a later slot. The text given to Record becomes the start of the journal entry,
    // so it must be spelled as in the row that expects it.
    object.ConnectInitialized(Record("Initialized"));
    object.ConnectEnabled(Record("Enabled"));
    object.ConnectScanNetworkFiles(Record("ScanNetworkFiles"));
    object.ConnectThreatQuarantined(Record("ThreatQuarantined"));
    object.ConnectThreatDisinfected(Record("ThreatDisinfected"));
    object.ConnectThreatDeleted(Record("ThreatDeleted"));
    object.ConnectScanFailed(Record("ScanFailed"));
    object.ConnectScanArchivedFiles(Record("ScanArchivedFiles"));
    object.ConnectScanEmails(Record("ScanEmails"));
    object.ConnectDeepScan(Record("DeepScan"));
    object.ConnectSmartScan(Record("SmartScan"));
    object.ConnectScanBootSectors(Record("ScanBootSectors"));
    object.ConnectScanActionChanged(Record("ScanActionChanged"));
    object.ConnectFileSizeLimit(Record("FileSizeLimit"));
    object.ConnectMaxFileSize(Record("MaxFileSize"));
    // Each callback is sent twice over the same connection, with round choosing the sample values.
    // The second pass also shows that a slot stays connected after its first call.
    for (int round = 0; round < 2; ++round) {
        // A row builds the expected text and the sent argument from two separate Sample calls, so
        // Sample must give the same value for the same type, round and position. The text follows
        // the journal's form, as in "Initialized(true)". The lambda holds round by reference and
        // so has to run within this pass of the loop.
        Expect(harness, std::string("Initialized(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Initialized(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("ScanNetworkFiles(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.ScanNetworkFiles(Sample<Arg<bool>>(round, 0)); });
        // The last number given to Sample is the argument's position, 0 for the path and 1 for the
        // threat's name. The client sends the path as wide text, though a slot may take it as a
        // boost::filesystem::path, as CallBackBehaviourTest does; here the text of what arrives
        // must match the text of what was sent.
        Expect(harness,
               std::string("ThreatQuarantined(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 1)) + ")",
               [&] {
                   harness.client.ThreatQuarantined(Sample<Arg<const std::wstring&>>(round, 0),
                                                    Sample<Arg<const std::wstring&>>(round, 1));
               });
        // ThreatDisinfected and ThreatQuarantined have the same argument types, so a mix-up
        // between them would compile and deserialize without error. Only the name in the journal
        // shows it.
        Expect(harness,
               std::string("ThreatDisinfected(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 1)) + ")",
               [&] {
                   harness.client.ThreatDisinfected(Sample<Arg<const std::wstring&>>(round, 0),
                                                    Sample<Arg<const std::wstring&>>(round, 1));
               });
        // Both arguments are wide strings, so the compiler would not notice them being swapped.
        // The order in the expected text is what fixes it: position 0 first, then position 1.
        Expect(harness,
               std::string("ThreatDeleted(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 1)) + ")",
               [&] {
                   harness.client.ThreatDeleted(Sample<Arg<const std::wstring&>>(round, 0),
                                                Sample<Arg<const std::wstring&>>(round, 1));
               });
        // The only callback of this table with three arguments, an action followed by two strings.
        // The positions run 0, 1, 2 over all arguments whatever their type, so the strings are
        // samples 1 and 2, not 0 and 1.
        Expect(harness,
               std::string("ScanFailed(") + Text(Sample<Arg<CorvaneAntiMalwareEngine::ScanAction::Enum>>(round, 0)) +
                   ", " + Text(Sample<Arg<const std::wstring&>>(round, 1)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 2)) + ")",
               [&] {
                   harness.client.ScanFailed(Sample<Arg<CorvaneAntiMalwareEngine::ScanAction::Enum>>(round, 0),
                                             Sample<Arg<const std::wstring&>>(round, 1),
                                             Sample<Arg<const std::wstring&>>(round, 2));
               });
        Expect(harness, std::string("ScanArchivedFiles(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.ScanArchivedFiles(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("ScanEmails(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.ScanEmails(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("DeepScan(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.DeepScan(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("SmartScan(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.SmartScan(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("ScanBootSectors(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.ScanBootSectors(Sample<Arg<bool>>(round, 0)); });
        // The action is an enum, and the sample type must name the nested Enum, since ScanAction
        // itself is only the scope around it.
        Expect(harness,
               std::string("ScanActionChanged(") +
                   Text(Sample<Arg<CorvaneAntiMalwareEngine::ScanAction::Enum>>(round, 0)) + ")",
               [&] {
                   harness.client.ScanActionChanged(Sample<Arg<CorvaneAntiMalwareEngine::ScanAction::Enum>>(round, 0));
               });
        // Despite its name this callback carries a bool and not a size. The number travels in
        // MaxFileSize below, so the two rows must not share a sample type.
        Expect(harness, std::string("FileSizeLimit(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.FileSizeLimit(Sample<Arg<bool>>(round, 0)); });
        // The size is 64 bits wide on both sides. Sampling it as a narrower type would still
        // compile through an implicit conversion, but would no longer exercise the declared width.
        Expect(harness, std::string("MaxFileSize(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.MaxFileSize(Sample<Arg<std::uint64_t>>(round, 0)); });
    }
}

// Covers the three ways the history changes: one record added, some deleted by id, all cleared.
// Each carries a different shape of data, a structure, a list and nothing.
TEST_F(CallBackTableTest, RealTimeProtectionHistory) {
    Harness<CorvaneCommon::Detail::RealTimeProtectionHistoryServerCallBack,
            CorvaneServiceKernel::IRpcRealTimeProtectionHistorySignal>
        harness;
    auto& object = *harness.object;
    object.ConnectRecordAdded(Record("RecordAdded"));
    object.ConnectRecordsDeleted(Record("RecordsDeleted"));
    object.ConnectRecordsCleared(Record("RecordsCleared"));
    for (int round = 0; round < 2; ++round) {
        // The whole record is sent and compared as text, so a field is checked only as far as Text
        // writes it out. A field added to the record needs a place there before this row can
        // notice its loss.
        Expect(harness,
               std::string("RecordAdded(") +
                   Text(Sample<Arg<const CorvaneRealTimeProtectionHistory::Record&>>(round, 0)) + ")",
               [&] {
                   harness.client.RecordAdded(Sample<Arg<const CorvaneRealTimeProtectionHistory::Record&>>(round, 0));
               });
        // The ids here are signed 32-bit numbers, unlike the unsigned 64-bit ids of the scanner's
        // history. The element type has to follow the interface, as a vector of another type does
        // not convert.
        Expect(harness,
               std::string("RecordsDeleted(") + Text(Sample<Arg<const std::vector<std::int32_t>&>>(round, 0)) + ")",
               [&] { harness.client.RecordsDeleted(Sample<Arg<const std::vector<std::int32_t>&>>(round, 0)); });
        // The empty string stands where the arguments' text would be, so the expected entry is
        // "RecordsCleared()".
        Expect(harness, std::string("RecordsCleared(") + "" + ")", [&] { harness.client.RecordsCleared(); });
    }
}

// The three callbacks carry no arguments, so the name in the journal is the whole of the evidence.
// CallBackBehaviourTest sends the same three without waiting in between and checks their order.
TEST_F(CallBackTableTest, Reset) {
    Harness<CorvaneCommon::Detail::ResetServerCallBack, CorvaneServiceKernel::IRpcResetSignal> harness;
    auto& object = *harness.object;
    object.ConnectResetStarted(Record("ResetStarted"));
    object.ConnectResetting(Record("Resetting"));
    object.ConnectResetFinished(Record("ResetFinished"));
    // With no arguments to choose, both passes send exactly the same calls; the second one still
    // checks that each signal can be raised again.
    for (int round = 0; round < 2; ++round) {
        // Put together, the pieces give "ResetStarted()", the same form as a row with arguments
        // but with nothing between the brackets.
        Expect(harness, std::string("ResetStarted(") + "" + ")", [&] { harness.client.ResetStarted(); });
        Expect(harness, std::string("Resetting(") + "" + ")", [&] { harness.client.Resetting(); });
        Expect(harness, std::string("ResetFinished(") + "" + ")", [&] { harness.client.ResetFinished(); });
    }
}

// The largest table of this group. Scanning and cleaning have parallel callbacks, such as
// ScanPaused and CleanPaused, with equal argument lists, so a crossed pair would pass unnoticed
// but for the recorded names.
TEST_F(CallBackTableTest, Scanner) {
    Harness<CorvaneCommon::Detail::ScannerServerCallBack, CorvaneServiceKernel::IRpcScannerSignal> harness;
    auto& object = *harness.object;
    // The lines follow the order in which the callback class declares its signals, which makes a
    // missing one easy to spot. The order of connecting has no effect on the result, since each
    // slot sits on a signal of its own.
    object.ConnectInitialized(Record("Initialized"));
    object.ConnectScannerBusy(Record("ScannerBusy"));
    object.ConnectConfigurationChanged(Record("ConfigurationChanged"));
    object.ConnectScanPathsAdded(Record("ScanPathsAdded"));
    object.ConnectScanPathsDeleted(Record("ScanPathsDeleted"));
    object.ConnectScanPathsCleared(Record("ScanPathsCleared"));
    object.ConnectScanStarted(Record("ScanStarted"));
    object.ConnectScanProgressChanged(Record("ScanProgressChanged"));
    object.ConnectScanPaused(Record("ScanPaused"));
    object.ConnectScanResumed(Record("ScanResumed"));
    object.ConnectScanStopped(Record("ScanStopped"));
    object.ConnectScanDone(Record("ScanDone"));
    object.ConnectScanFailed(Record("ScanFailed"));
    object.ConnectScanReseted(Record("ScanReseted"));
    object.ConnectCleanStarted(Record("CleanStarted"));
    object.ConnectCleanProgressChanged(Record("CleanProgressChanged"));
    object.ConnectCleanPaused(Record("CleanPaused"));
    object.ConnectCleanResumed(Record("CleanResumed"));
    object.ConnectCleanStopped(Record("CleanStopped"));
    object.ConnectCleanDone(Record("CleanDone"));
    object.ConnectCleanFailed(Record("CleanFailed"));
    object.ConnectThreatDetected(Record("ThreatDetected"));
    object.ConnectEmailCleanConfirmation(Record("EmailCleanConfirmation"));
    // The callbacks go out in the order of the table and not in that of a real scan: ScanStopped
    // and ScanDone both follow in one pass. The callback object keeps no scan state that would
    // forbid it.
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Initialized(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Initialized(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("ScannerBusy(") + "" + ")", [&] { harness.client.ScannerBusy(); });
        // The scan type is recorded as a number, as in "ScanStarted(1, 0)" of
        // CallBackBehaviourTest, so renumbering the enum changes the text on both sides of the
        // comparison alike.
        Expect(harness,
               std::string("ConfigurationChanged(") + Text(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0)) + ")",
               [&] { harness.client.ConfigurationChanged(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0)); });
        // Mixes an enum with a list of structures. The list is sample position 1, because
        // positions count the callback's arguments and not the values of one type.
        Expect(harness,
               std::string("ScanPathsAdded(") + Text(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::vector<CorvaneScanner::ScanPath>&>>(round, 1)) + ")",
               [&] {
                   harness.client.ScanPathsAdded(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0),
                                                 Sample<Arg<const std::vector<CorvaneScanner::ScanPath>&>>(round, 1));
               });
        // Deleting names the paths by their 64-bit ids, while adding sends whole ScanPath
        // structures, so the two rows differ in the type of the list though their names are alike.
        Expect(harness,
               std::string("ScanPathsDeleted(") + Text(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 1)) + ")",
               [&] {
                   harness.client.ScanPathsDeleted(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0),
                                                   Sample<Arg<const std::vector<std::uint64_t>&>>(round, 1));
               });
        Expect(harness,
               std::string("ScanPathsCleared(") + Text(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0)) + ")",
               [&] { harness.client.ScanPathsCleared(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0)); });
        // The mode comes first and the type second. Both are enums that end up as plain numbers in
        // the journal, so swapped values would be seen only where the two samples differ.
        Expect(harness,
               std::string("ScanStarted(") + Text(Sample<Arg<CorvaneCommon::ScanMode::Enum>>(round, 0)) + ", " +
                   Text(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 1)) + ")",
               [&] {
                   harness.client.ScanStarted(Sample<Arg<CorvaneCommon::ScanMode::Enum>>(round, 0),
                                              Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 1));
               });
        // The leading colons start the lookup at the global namespace, and the type is spelled
        // here just as in the callback's declaration.
        Expect(harness,
               std::string("ScanProgressChanged(") +
                   Text(Sample<Arg<const ::CorvaneServiceKernel::ScannerProgress&>>(round, 0)) + ")",
               [&] {
                   harness.client.ScanProgressChanged(
                       Sample<Arg<const ::CorvaneServiceKernel::ScannerProgress&>>(round, 0));
               });
        // Pausing and resuming carry no data: a slot learns only that the state changed and has to
        // know for itself which scan is meant.
        Expect(harness, std::string("ScanPaused(") + "" + ")", [&] { harness.client.ScanPaused(); });
        Expect(harness, std::string("ScanResumed(") + "" + ")", [&] { harness.client.ScanResumed(); });
        // ScanStopped and ScanDone have the same 64-bit argument, so a slot that needs to tell an
        // aborted scan from a finished one must go by the signal and not by the value.
        Expect(harness, std::string("ScanStopped(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.ScanStopped(Sample<Arg<std::uint64_t>>(round, 0)); });
        Expect(harness, std::string("ScanDone(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.ScanDone(Sample<Arg<std::uint64_t>>(round, 0)); });
        Expect(harness,
               std::string("ScanFailed(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::wstring&>>(round, 1)) + ")",
               [&] {
                   harness.client.ScanFailed(Sample<Arg<std::uint64_t>>(round, 0),
                                             Sample<Arg<const std::wstring&>>(round, 1));
               });
        Expect(harness, std::string("ScanReseted(") + "" + ")", [&] { harness.client.ScanReseted(); });
        Expect(harness, std::string("CleanStarted(") + "" + ")", [&] { harness.client.CleanStarted(); });
        // Uses the same ScannerProgress structure as ScanProgressChanged. The samples are
        // therefore equal in the same round, and only the name in front of the bracket separates
        // the two entries.
        Expect(harness,
               std::string("CleanProgressChanged(") +
                   Text(Sample<Arg<const ::CorvaneServiceKernel::ScannerProgress&>>(round, 0)) + ")",
               [&] {
                   harness.client.CleanProgressChanged(
                       Sample<Arg<const ::CorvaneServiceKernel::ScannerProgress&>>(round, 0));
               });
        Expect(harness, std::string("CleanPaused(") + "" + ")", [&] { harness.client.CleanPaused(); });
        Expect(harness, std::string("CleanResumed(") + "" + ")", [&] { harness.client.CleanResumed(); });
        // As with the scan, stopping and finishing a clean-up are two signals with one 64-bit
        // number each, and each needs its own row.
        Expect(harness, std::string("CleanStopped(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.CleanStopped(Sample<Arg<std::uint64_t>>(round, 0)); });
        Expect(harness, std::string("CleanDone(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.CleanDone(Sample<Arg<std::uint64_t>>(round, 0)); });
        Expect(harness, std::string("CleanFailed(") + "" + ")", [&] { harness.client.CleanFailed(); });
        Expect(harness, std::string("ThreatDetected(") + "" + ")", [&] { harness.client.ThreatDetected(); });
        // The last callback in the declaration. An id table that is one entry short would lose
        // this one first, which is why CallBackBehaviourTest also connects it when it sends ids
        // beyond the end.
        Expect(harness, std::string("EmailCleanConfirmation(") + "" + ")",
               [&] { harness.client.EmailCleanConfirmation(); });
    }
}

// Covers single numbers, a list and pairs of a number with an action. The object is held through a
// reference, so the slots are connected to the very object the server calls and not to a copy.
TEST_F(CallBackTableTest, ScannerHistory) {
    Harness<CorvaneCommon::Detail::ScannerHistoryServerCallBack, CorvaneServiceKernel::IRpcScannerHistorySignal>
        harness;
    auto& object = *harness.object;
    object.ConnectAllReportsDeleted(Record("AllReportsDeleted"));
    object.ConnectReportsDeleted(Record("ReportsDeleted"));
    object.ConnectReportAdded(Record("ReportAdded"));
    object.ConnectInfectedObjectScanActionChanged(Record("InfectedObjectScanActionChanged"));
    object.ConnectNonProcessedInfectedObjectsScanActionChanged(Record("NonProcessedInfectedObjectsScanActionChanged"));
    // Nothing is stored between the passes: adding and deleting reports are only announcements
    // here, so the second pass may delete the same ids again.
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("AllReportsDeleted(") + "" + ")", [&] { harness.client.AllReportsDeleted(); });
        // A list is written in square brackets with semicolons between its elements, so ids 1 and
        // 2 give "ReportsDeleted([1;2])".
        Expect(harness,
               std::string("ReportsDeleted(") + Text(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 0)) + ")",
               [&] { harness.client.ReportsDeleted(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 0)); });
        Expect(harness, std::string("ReportAdded(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ")",
               [&] { harness.client.ReportAdded(Sample<Arg<std::uint64_t>>(round, 0)); });
        // A 64-bit number first, then the action at position 1. The number is sampled as an
        // integer and the action as an enum, so each keeps the type it is declared with.
        Expect(harness,
               std::string("InfectedObjectScanActionChanged(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ", " +
                   Text(Sample<Arg<CorvaneAntiMalwareEngine::ScanAction::Enum>>(round, 1)) + ")",
               [&] {
                   harness.client.InfectedObjectScanActionChanged(
                       Sample<Arg<std::uint64_t>>(round, 0),
                       Sample<Arg<CorvaneAntiMalwareEngine::ScanAction::Enum>>(round, 1));
               });
        // Has the same argument types as InfectedObjectScanActionChanged, and their names differ
        // only at the front and by a plural. The full name has to be spelled the same in Connect,
        // Record and this row.
        Expect(harness,
               std::string("NonProcessedInfectedObjectsScanActionChanged(") +
                   Text(Sample<Arg<std::uint64_t>>(round, 0)) + ", " +
                   Text(Sample<Arg<CorvaneAntiMalwareEngine::ScanAction::Enum>>(round, 1)) + ")",
               [&] {
                   harness.client.NonProcessedInfectedObjectsScanActionChanged(
                       Sample<Arg<std::uint64_t>>(round, 0),
                       Sample<Arg<CorvaneAntiMalwareEngine::ScanAction::Enum>>(round, 1));
               });
    }
}

// Covers the schedule's settings, one signal per setting, so a change of several settings reaches
// a slot as several callbacks.
TEST_F(CallBackTableTest, ScannerScheduler) {
    Harness<CorvaneCommon::Detail::ScannerSchedulerServerCallBack, CorvaneServiceKernel::IRpcScannerSchedulerSignal>
        harness;
    auto& object = *harness.object;
    object.ConnectInitialized(Record("Initialized"));
    object.ConnectEnabled(Record("Enabled"));
    object.ConnectPeriodChanged(Record("PeriodChanged"));
    object.ConnectScanTypeChanged(Record("ScanTypeChanged"));
    object.ConnectScanTimeChanged(Record("ScanTimeChanged"));
    object.ConnectWeekDayEnabled(Record("WeekDayEnabled"));
    object.ConnectMonthDayEnabled(Record("MonthDayEnabled"));
    for (int round = 0; round < 2; ++round) {
        Expect(harness, std::string("Initialized(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Initialized(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
        // Period is an enum of the scheduler's own namespace, whereas the scan type in the next
        // row comes from CorvaneCommon and is shared with the scanner's callbacks.
        Expect(harness,
               std::string("PeriodChanged(") + Text(Sample<Arg<CorvaneScannerScheduler::Period::Enum>>(round, 0)) + ")",
               [&] { harness.client.PeriodChanged(Sample<Arg<CorvaneScannerScheduler::Period::Enum>>(round, 0)); });
        Expect(harness,
               std::string("ScanTypeChanged(") + Text(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0)) + ")",
               [&] { harness.client.ScanTypeChanged(Sample<Arg<CorvaneCommon::ScanType::Enum>>(round, 0)); });
        // The time travels as a narrow std::string, unlike the wide strings of the protection
        // callbacks. A wide sample would not compile here.
        Expect(harness, std::string("ScanTimeChanged(") + Text(Sample<Arg<const std::string&>>(round, 0)) + ")",
               [&] { harness.client.ScanTimeChanged(Sample<Arg<const std::string&>>(round, 0)); });
        // The number and the bool convert into each other silently, so a call with the two swapped
        // would compile: 5 would turn into true, and true into 1. The expected text, with the
        // number before the bool, is what would reveal it.
        Expect(
            harness,
            std::string("WeekDayEnabled(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ", " +
                Text(Sample<Arg<bool>>(round, 1)) + ")",
            [&] { harness.client.WeekDayEnabled(Sample<Arg<std::uint64_t>>(round, 0), Sample<Arg<bool>>(round, 1)); });
        // Takes the same pair as WeekDayEnabled and is kept apart from it only by its name. The
        // callback does not check the range of the day, so a sample need not be a real day of a
        // month.
        Expect(
            harness,
            std::string("MonthDayEnabled(") + Text(Sample<Arg<std::uint64_t>>(round, 0)) + ", " +
                Text(Sample<Arg<bool>>(round, 1)) + ")",
            [&] { harness.client.MonthDayEnabled(Sample<Arg<std::uint64_t>>(round, 0), Sample<Arg<bool>>(round, 1)); });
    }
}

// The smallest table, with one callback that has no arguments. It says only that a new day began;
// a slot that needs the date must find it out itself.
TEST_F(CallBackTableTest, Time) {
    Harness<CorvaneCommon::Detail::TimeServerCallBack, CorvaneServiceKernel::IRpcTimeSignal> harness;
    auto& object = *harness.object;
    object.ConnectNewDay(Record("NewDay"));
    for (int round = 0; round < 2; ++round) {
        // Sent twice, it must be recorded twice: equal callbacks are not merged into one.
        Expect(harness, std::string("NewDay(") + "" + ")", [&] { harness.client.NewDay(); });
    }
}

// Eleven of the eighteen callbacks carry one bool, five a preset's name alone, and two a name with
// a list. With so many equal signatures a signal wired to the wrong callback would still compile,
// and the recorded name is the guard against it.
TEST_F(CallBackTableTest, WebProtection) {
    Harness<CorvaneCommon::Detail::WebProtectionServerCallBack, CorvaneServiceKernel::IRpcWebProtectionSignal> harness;
    auto& object = *harness.object;
    // Each slot gets its own callback's name as text. The compiler cannot check that the text
    // matches the Connect method, so a line copied and half edited shows up only as a failed
    // comparison.
    object.ConnectInitialized(Record("Initialized"));
    object.ConnectEnabled(Record("Enabled"));
    object.ConnectPhishingDetectionEnabled(Record("PhishingDetectionEnabled"));
    object.ConnectAdultContentDetectionEnabled(Record("AdultContentDetectionEnabled"));
    object.ConnectCurrentPresetChanged(Record("CurrentPresetChanged"));
    object.ConnectPresetAdded(Record("PresetAdded"));
    object.ConnectPresetRemoved(Record("PresetRemoved"));
    object.ConnectPresetUpdated(Record("PresetUpdated"));
    object.ConnectExcludeUrlsAdded(Record("ExcludeUrlsAdded"));
    object.ConnectExcludeUrlsDeleted(Record("ExcludeUrlsDeleted"));
    object.ConnectExcludeUrlsCleared(Record("ExcludeUrlsCleared"));
    object.ConnectMalwareScannerEnabled(Record("MalwareScannerEnabled"));
    object.ConnectMalwareUrlsDetectionEnabled(Record("MalwareUrlsDetectionEnabled"));
    object.ConnectScanArchivesEnabled(Record("ScanArchivesEnabled"));
    object.ConnectScanPackedEnabled(Record("ScanPackedEnabled"));
    object.ConnectSmartScanEnabled(Record("SmartScanEnabled"));
    object.ConnectDeepScanEnabled(Record("DeepScanEnabled"));
    object.ConnectMalwareScannerInitialized(Record("MalwareScannerInitialized"));
    for (int round = 0; round < 2; ++round) {
        // This signal and MalwareScannerInitialized at the end of the table both report a bool.
        // Slots are connected to both at once, so a callback that raised the wrong one of them
        // would be noticed.
        Expect(harness, std::string("Initialized(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Initialized(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("Enabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.Enabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("PhishingDetectionEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.PhishingDetectionEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("AdultContentDetectionEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.AdultContentDetectionEnabled(Sample<Arg<bool>>(round, 0)); });
        // The preset is identified by its name as a wide string, and that name is all a slot
        // receives; the preset's contents do not travel with the callback.
        Expect(harness, std::string("CurrentPresetChanged(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ")",
               [&] { harness.client.CurrentPresetChanged(Sample<Arg<const std::wstring&>>(round, 0)); });
        Expect(harness, std::string("PresetAdded(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ")",
               [&] { harness.client.PresetAdded(Sample<Arg<const std::wstring&>>(round, 0)); });
        Expect(harness, std::string("PresetRemoved(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ")",
               [&] { harness.client.PresetRemoved(Sample<Arg<const std::wstring&>>(round, 0)); });
        // Added, removed and updated presets have identical signatures, so a slot can be shared
        // between them only if it does not need to know which of the three happened.
        Expect(harness, std::string("PresetUpdated(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ")",
               [&] { harness.client.PresetUpdated(Sample<Arg<const std::wstring&>>(round, 0)); });
        // The preset's name comes first and says whose list changed; the added entries follow as
        // whole structures at position 1.
        Expect(harness,
               std::string("ExcludeUrlsAdded(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::vector<CorvaneParentalControl::ExcludeUrl>&>>(round, 1)) + ")",
               [&] {
                   harness.client.ExcludeUrlsAdded(
                       Sample<Arg<const std::wstring&>>(round, 0),
                       Sample<Arg<const std::vector<CorvaneParentalControl::ExcludeUrl>&>>(round, 1));
               });
        // Deleted entries are named by their 64-bit ids, so a slot needs the ids from earlier to
        // know which entries went. The preset's name still comes first.
        Expect(harness,
               std::string("ExcludeUrlsDeleted(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ", " +
                   Text(Sample<Arg<const std::vector<std::uint64_t>&>>(round, 1)) + ")",
               [&] {
                   harness.client.ExcludeUrlsDeleted(Sample<Arg<const std::wstring&>>(round, 0),
                                                     Sample<Arg<const std::vector<std::uint64_t>&>>(round, 1));
               });
        // Clearing sends the preset's name and no list: a slot has to drop all entries it holds
        // for that preset, and not wait for their ids.
        Expect(harness, std::string("ExcludeUrlsCleared(") + Text(Sample<Arg<const std::wstring&>>(round, 0)) + ")",
               [&] { harness.client.ExcludeUrlsCleared(Sample<Arg<const std::wstring&>>(round, 0)); });
        // From here to the end each row is a single bool, and the rows differ only in the name,
        // which appears twice in each: in the expected text and in the client's call.
        Expect(harness, std::string("MalwareScannerEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.MalwareScannerEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("MalwareUrlsDetectionEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.MalwareUrlsDetectionEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("ScanArchivesEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.ScanArchivesEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("ScanPackedEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.ScanPackedEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("SmartScanEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.SmartScanEnabled(Sample<Arg<bool>>(round, 0)); });
        Expect(harness, std::string("DeepScanEnabled(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.DeepScanEnabled(Sample<Arg<bool>>(round, 0)); });
        // The table's last row checks the last declared callback, far from the Initialized of the
        // first row, whose argument is the same sample in each round.
        Expect(harness, std::string("MalwareScannerInitialized(") + Text(Sample<Arg<bool>>(round, 0)) + ")",
               [&] { harness.client.MalwareScannerInitialized(Sample<Arg<bool>>(round, 0)); });
    }
}

}  // namespace
}  // namespace CorvaneDesktopCallBackTests
