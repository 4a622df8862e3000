// The records and enumerations the kernel and the programs exchange. A peer understands a record only when it
// was built from the same definition, so what is checked here is what both ends must agree on: every field
// travels, in the fixed wire order, with the fixed defaults, and enumeration numbers pass unchecked.

#include "CorvaneAntiMalwareEngine/ObjectStatus.h"
#include "CorvaneAntiMalwareEngine/ObjectType.h"
#include "CorvaneAntiMalwareEngine/ScanAction.h"
#include "CorvaneAntiMalwareEngine/ThreatType.h"
#include "CorvaneAntiSpam/ProtectionLevel.h"
#include "CorvaneAvcEngine/ExploitAction.h"
#include "CorvaneCommon/DefinitionsLocationType.h"
#include "CorvaneCommon/ScanMode.h"
#include "CorvaneCommon/ScanType.h"
#include "CorvaneDefinitionsUpdater/Mode.h"
#include "CorvaneDefinitionsUpdater/State.h"
#include "CorvaneFeedback/ProblemType.h"
#include "CorvaneIgnoreList/ExcludeExtension.h"
#include "CorvaneIgnoreList/ExcludePath.h"
#include "CorvaneNetworkProtection/Action.h"
#include "CorvaneParentalControl/Category.h"
#include "CorvaneParentalControl/ExcludeUrl.h"
#include "CorvaneRealTimeProtectionHistory/AvcEngineExploit.h"
#include "CorvaneRealTimeProtectionHistory/AvcEngineInfectedProcess.h"
#include "CorvaneRealTimeProtectionHistory/RTPInfectedObject.h"
#include "CorvaneRealTimeProtectionHistory/Record.h"
#include "CorvaneRealTimeProtectionHistory/RecordType.h"
#include "CorvaneScanner/ScanPath.h"
#include "CorvaneScanner/State.h"
#include "CorvaneScannerScheduler/Period.h"
#include "CorvaneServiceKernel/Adapter.h"
#include "CorvaneServiceKernel/DefinitionsUpdaterProgress.h"
#include "CorvaneServiceKernel/Feedback.h"
#include "CorvaneServiceKernel/Incompatible.h"
#include "CorvaneServiceKernel/InstallerComponent.h"
#include "CorvaneServiceKernel/Lightbox.h"
#include "CorvaneServiceKernel/Network.h"
#include "CorvaneServiceKernel/Notice.h"
#include "CorvaneServiceKernel/NotificationAction.h"
#include "CorvaneServiceKernel/NotificationType.h"
#include "CorvaneServiceKernel/Page.h"
#include "CorvaneServiceKernel/ParentalControlPreset.h"
#include "CorvaneServiceKernel/PortRange.h"
#include "CorvaneServiceKernel/Process.h"
#include "CorvaneServiceKernel/Profile.h"
#include "CorvaneServiceKernel/Promo.h"
#include "CorvaneServiceKernel/ProtectionStatus.h"
#include "CorvaneServiceKernel/QuarantineRecord.h"
#include "CorvaneServiceKernel/Rule.h"
#include "CorvaneServiceKernel/ScannerHistoryInfectedObject.h"
#include "CorvaneServiceKernel/ScannerHistoryReport.h"
#include "CorvaneServiceKernel/ScannerProgress.h"
#include "CorvaneServiceKernel/ScannerSchedule.h"
#include "CorvaneServiceKernel/WhiteListElement.h"
#include "CorvaneServiceKernel/Zone.h"
#include "Logger/ILogger.h"
#include "Logger/LoggerHolder.h"
#include "RCF/Exception.h"
#include "SF/Archive.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

namespace Engine = CorvaneAntiMalwareEngine;
namespace History = CorvaneRealTimeProtectionHistory;
namespace Kernel = CorvaneServiceKernel;
namespace NetworkProtection = CorvaneNetworkProtection;

// Casts without looking the number up in the enumeration's table, so a test can hold a value that
// has no enumerator. Number<CorvaneCommon::ScanType::Enum>(7) is such a value: its text form is
// empty, yet it has to travel as 7.
template <class E>
E Number(std::int32_t value) {
    return static_cast<E>(value);
}

// ---------------------------------------------------------------------------------------------------------------
// Encoding through the archive, and expected bytes built by hand so that they do not depend on it.

template <class T>
std::string Encode(const T& value) {
    // The archive writes into this string by reference, and the bytes are read back from it while
    // the archive is still alive, so a value has to be complete in it as soon as the & operator
    // returns.
    std::string bytes;
    SF::Archive archive(bytes);
    // clang-format off
    archive & value;
    // clang-format on
    return bytes;
}

// Reads one value and reports bytes that are left over, which catches a writer that sends more
// than the reader takes even when the fields themselves compare equal. Data that ends too early
// leaves this function as an RCF::Exception from the archive.
template <class T>
T Decode(const std::string& bytes) {
    // The constructor with a pointer and a size makes a reading archive, while the one with a
    // string in Encode makes a writing one. The same & operator therefore goes in either
    // direction, and the constructor decides which.
    SF::Archive archive(bytes.data(), bytes.size());
    // Starts from the defaults, so a field the reader skips still holds its default afterwards.
    // Same then reports it, because a sample has no field at its default.
    T value{};
    // clang-format off
    archive & value;
    // clang-format on
    EXPECT_EQ(archive.remaining(), 0u) << "bytes left after the value";
    return value;
}

// Turns bytes into pairs of lowercase digits with a space between them: the two bytes 0x01 0xff
// give "01 ff", and empty input gives empty text. Comparing this form lets a failed expectation
// print bytes that could not be shown as characters.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The loop variable has to be unsigned. Where char is signed, 0xff would be -1, and shifting
    // it right by four would give a negative index into the digits; as unsigned char it gives 15,
    // the digit f.
    for (unsigned char byte : bytes) {
        // The space goes in front of each pair but the first, so the text has none at its end.
        if (!text.empty()) text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}

// Builds expected wire bytes one field at a time. The methods that append return the object
// itself, so a chain of calls reads in the order the fields travel, and what was appended before
// is never changed.
class Bytes {
  public:
    // Enumerations travel in this form too. A negative number goes out in two's complement: -3
    // becomes 0xfffffffd and is written as fd ff ff ff.
    Bytes& I32(std::int32_t value) { return Little(static_cast<std::uint32_t>(value), 4); }
    // Also the form of a list's or a map's element count, so an empty list is U32(0), four zero
    // bytes.
    Bytes& U32(std::uint32_t value) { return Little(value, 4); }
    // Serves signed 64-bit fields as well, such as the quarantine time, since the bytes are the
    // same for both kinds.
    Bytes& U64(std::uint64_t value) { return Little(value, 8); }
    // Counts of fates: the six of a ScannerHistoryFates' own wire form (its restored count travels last in a report).
    Bytes& Fates(std::uint64_t value) {
        // Six counts of eight bytes are 48 bytes. A report holds two such groups, and the two
        // restored counts have to be appended separately as U64 at its very end, as its case in
        // RecordDefaults does.
        for (int fate = 0; fate < 6; ++fate) U64(value);
        return *this;
    }
    // A truth value takes one whole byte, 0 or 1, with no padding after it.
    Bytes& Bool(bool value) {
        bytes_ += static_cast<char>(value ? 1 : 0);
        return *this;
    }
    Bytes& Double(double value) {
        // The bit pattern is copied, not the number converted: 42.25 has the bits
        // 0x4045200000000000, whereas a cast to an integer would keep just 42. The bits then go
        // out lowest byte first like any other 64-bit number.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return U64(bits);
    }
    // Narrow text and wide text look the same on the wire: a byte count, then the bytes (UTF-8 for wide text).
    Bytes& Text(const std::string& utf8) {
        // The count is of UTF-8 bytes and not of characters. "Fran\xc3\xa7oise" has nine letters
        // but a count of 10. The caller passes text that is already UTF-8, and empty text is the
        // count 0 with nothing after it.
        U32(static_cast<std::uint32_t>(utf8.size()));
        bytes_ += utf8;
        return *this;
    }
    // The leading :: is needed, because inside the class the name Hex finds this member, which
    // takes no argument and hides the free function.
    std::string Hex() const { return ::Hex(bytes_); }

  private:
    // Writes the lowest byte first, whatever the byte order of the machine. With size 4, 4321
    // (0x10e1) becomes e1 10 00 00. Bytes of the value above the given size are dropped.
    Bytes& Little(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xff);
        return *this;
    }

    std::string bytes_;
};

// ---------------------------------------------------------------------------------------------------------------
// Each record's fields in wire order, as the tables fix them. The generic checks below walk these.

auto WireFields(const Kernel::ScannerProgress& r) {
    // std::tie gives references to the record's own members, so nothing is copied and the tuple
    // must not outlive the record. The position here is the number in a failure message: "wire
    // field #4" is Position. A field left out of the list is compared by neither Same nor
    // NoFieldAtDefault. The elements of PathsNotScanned have no overload of their own, so they are
    // compared whole.
    return std::tie(r.ScanMode, r.ScanType, r.ObjectPath, r.Elapsed, r.Position, r.Estimated, r.FilesScanned,
                    r.ThreatsFound, r.PathsNotScanned, r.ObjectsToClean, r.MayControl, r.StartedBy);
}
auto WireFields(const Kernel::ScannerHistoryReport& r) {
    // Fates and NotShownFates each write six counts where they stand, without their restored
    // count. The two Restored members are therefore listed on their own behind StartedBy, where
    // they travel. The fates have no WireFields overload, so the comparisons treat each group as
    // one value.
    return std::tie(r.Id, r.ScanMode, r.ScanType, r.StartTime, r.EndTime, r.NotReadableByCaller, r.End, r.FilesScanned,
                    r.PathsNotScanned, r.ThreatsNotShown, r.PathsNotShown, r.ArchivesNotOpened, r.Fates, r.NotJudged,
                    r.NotShownFates, r.Failure, r.NotJudgedByEngine, r.StartedBy, r.Fates.Restored,
                    r.NotShownFates.Restored);
}
auto WireFields(const Kernel::ScannerHistoryInfectedObject& r) {
    return std::tie(r.Id, r.ObjectType, r.ObjectPath, r.ExtraText, r.ObjectStatus, r.ThreatType, r.ThreatName,
                    r.ScanAction);
}
auto WireFields(const Kernel::QuarantineRecord& r) { return std::tie(r.Id, r.Path, r.ThreatName, r.QuarantineTime); }
auto WireFields(const Kernel::DefinitionsUpdaterProgress& r) {
    return std::tie(r.Position, r.FileName, r.Downloaded, r.Total);
}
auto WireFields(const CorvaneScanner::ScanPath& r) { return std::tie(r.Id, r.Path); }
auto WireFields(const CorvaneIgnoreList::ExcludePath& r) { return std::tie(r.Id, r.Path); }
auto WireFields(const CorvaneIgnoreList::ExcludeExtension& r) { return std::tie(r.Id, r.Extension); }
auto WireFields(const Kernel::Network& r) { return std::tie(r.Ip); }
auto WireFields(const Kernel::PortRange& r) { return std::tie(r.MinValue, r.MaxValue); }
auto WireFields(const Kernel::Process& r) { return std::tie(r.Path); }
auto WireFields(const Kernel::Zone& r) { return std::tie(r.Network, r.Action); }
auto WireFields(const Kernel::Profile& r) { return std::tie(r.AdapterName, r.Flags, r.Stealth, r.Zones); }
auto WireFields(const Kernel::Rule& r) {
    // Network, PortRange and Process have overloads of their own, so a comparison goes down into
    // them and into the lists. A wrong upper bound in the second remote range reads "wire field
    // #7: element 1: wire field #1: value differs".
    return std::tie(r.Action, r.Protocol, r.IpVersion, r.Direction, r.LocalNetwork, r.RemoteNetworks, r.LocalPorts,
                    r.RemotePorts, r.Process);
}
auto WireFields(const Kernel::Adapter& r) { return std::tie(r.Name, r.FriendlyName, r.Description); }
auto WireFields(const Kernel::ScannerSchedule& r) {
    return std::tie(r.Initialized, r.Enabled, r.Period, r.ScanType, r.ScanTime, r.WeekDays, r.MonthDays);
}
// Type goes before Time. EncodeWireFields takes its order from this very list, so a change made
// both here and in the record's serialize function would pass the generic tests; the bytes written
// out by hand in the WireOrder tests would still fail.
auto WireFields(const History::Record& r) { return std::tie(r.Id, r.Type, r.Time, r.ObjectId); }
auto WireFields(const History::RTPInfectedObject& r) {
    // InnerObject up to ThreatType follow one another by name, and the members from Detections on
    // stand behind that block. Sorting a later one in by name would move the bytes of the fields
    // after it.
    return std::tie(r.Id, r.InnerObject, r.ObjectPath, r.ObjectStatus, r.ObjectType, r.ParentContainers, r.ScanAction,
                    r.ThreatName, r.ThreatType, r.Detections, r.Summary, r.NotCleanedReason, r.OtherNamespace);
}
auto WireFields(const History::AvcEngineExploit& r) {
    // The path of the image comes before the process number, and the members after Action continue
    // in the order of their names.
    return std::tie(r.Id, r.ImagePath, r.Pid, r.Action, r.BlamedModule, r.ExploitName, r.ExploitedModule, r.IsExploited,
                    r.IsVulnerable);
}
auto WireFields(const History::AvcEngineInfectedProcess& r) {
    // ActionFlags and ProcStartTime are neighbours of the same width. If they changed places the
    // record would keep its length and still be readable, and just the values would be wrong.
    return std::tie(r.Id, r.ImagePath, r.Pid, r.Points, r.ActionFlags, r.ProcStartTime, r.Action);
}
auto WireFields(const Kernel::ParentalControlPreset& r) { return std::tie(r.Name, r.Categories, r.Id); }
auto WireFields(const CorvaneParentalControl::ExcludeUrl& r) { return std::tie(r.Id, r.Url); }
auto WireFields(const Kernel::WhiteListElement& r) { return std::tie(r.Email, r.Description, r.Id); }
auto WireFields(const Kernel::Notice& r) { return std::tie(r.Title, r.Short, r.DetailUrl); }
auto WireFields(const Kernel::Promo& r) { return std::tie(r.Title, r.Short, r.DetailUrl); }
// FeedbackLog is not in AllRecords. This overload lets the checks of Feedback go field by field
// into the elements of ProgramLogs.
auto WireFields(const Kernel::FeedbackLog& r) { return std::tie(r.Name, r.Content, r.Size); }
auto WireFields(const Kernel::Feedback& r) {
    return std::tie(r.UserName, r.Email, r.Description, r.Extra, r.ProductVersion, r.ProblemType, r.Product,
                    r.AttachLogs, r.ProgramLogs);
}
auto WireFields(const Kernel::InstallerComponent& r) {
    return std::tie(r.Id, r.InstalledVersion, r.AvailableVersion, r.Notes);
}
auto WireFields(const Kernel::Incompatible& r) { return std::tie(r.Vendor, r.Product, r.Extra, r.Code); }

// The general case says no. The specialisation below wins when a WireFields overload accepts the
// type, and otherwise its void_t fails to form and it silently drops out. Overloads have to stand
// above this point: one declared later in this unnamed namespace is not found, and its record
// would count as a plain value.
template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(WireFields(std::declval<const T&>()))>> : std::true_type {};

// Recognises std::vector and nothing else. Texts and maps are handled as single values and
// compared with their own operators.
template <class T>
struct IsList : std::false_type {};
template <class T, class A>
struct IsList<std::vector<T, A>> : std::true_type {};

// Field by field, into nested records and lists, naming the first field that differs.
template <class T>
::testing::AssertionResult Same(const T& expected, const T& actual) {
    // The branch is chosen at compile time and the others are not instantiated for T, so a record
    // needs no operator== and a plain value needs no WireFields.
    if constexpr (IsRecord<T>::value) {
        const auto expectedFields = WireFields(expected);
        const auto actualFields = WireFields(actual);
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        // Counts fields within this record alone. A nested record starts again at 0, and its
        // message is put behind the outer one.
        std::size_t index = 0;
        // Two nested calls of std::apply are needed to have both tuples open as packs at once. The
        // fold inside then pairs the fields by position. Both tuples come from the same overload,
        // so the packs have the same length.
        std::apply(
            [&](const auto&... expectedField) {
                std::apply(
                    [&](const auto&... actualField) {
                        auto compare = [&](const auto& e, const auto& a) {
                            // After the first difference the remaining fields are passed over, so
                            // the message names the earliest one. The comma fold runs from left to
                            // right, which makes that the earliest in wire order.
                            if (result) {
                                auto same = Same(e, a);
                                if (!same)
                                    result = ::testing::AssertionFailure()
                                             << "wire field #" << index << ": " << same.message();
                            }
                            // Counts on even when the comparison was skipped, and does so after
                            // the message is built, so the number in the message is that of the
                            // field itself.
                            ++index;
                        };
                        (compare(expectedField, actualField), ...);
                    },
                    actualFields);
            },
            expectedFields);
        return result;
    } else if constexpr (IsList<T>::value) {
        // The sizes are compared first, because the loop below uses one index for both lists and
        // would run past the end of a shorter one.
        if (expected.size() != actual.size())
            return ::testing::AssertionFailure()
                   << "list of " << actual.size() << " elements, expected " << expected.size();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            auto same = Same(expected[i], actual[i]);
            if (!same) return ::testing::AssertionFailure() << "element " << i << ": " << same.message();
        }
        return ::testing::AssertionSuccess();
    } else {
        // Plain equality, for doubles too. That is exact enough here because the bits of a double
        // travel whole and nothing is rounded on the way.
        if (expected == actual) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "value differs";
    }
}

// True when no leaf field of `value` holds its default and no list is empty: only such a sample shows a field
// that the serialize function forgets or reads into the wrong place.
template <class T>
::testing::AssertionResult NoFieldAtDefault(const T& value, const T& defaults) {
    // Walks the record like Same with the result turned round: a field passes when it differs from
    // its default. It looks at what WireFields lists, and a value without an overload passes as
    // soon as any part that its comparison covers differs.
    if constexpr (IsRecord<T>::value) {
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        std::size_t index = 0;
        std::apply(
            [&](const auto&... field) {
                std::apply(
                    [&](const auto&... defaultField) {
                        auto check = [&](const auto& f, const auto& d) {
                            // As in Same, the first field found at its default decides the
                            // message, and the counter still moves on for the others.
                            if (result) {
                                auto differs = NoFieldAtDefault(f, d);
                                if (!differs)
                                    result = ::testing::AssertionFailure()
                                             << "wire field #" << index << ": " << differs.message();
                            }
                            ++index;
                        };
                        (check(field, defaultField), ...);
                    },
                    WireFields(defaults));
            },
            WireFields(value));
        return result;
    } else if constexpr (IsList<T>::value) {
        // An empty list would travel as a bare count of 0, so nothing in the elements' own reading
        // and writing would be exercised. The list in `defaults` is not needed in this branch.
        if (value.empty()) return ::testing::AssertionFailure() << "empty list";
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Each element is measured against a default-constructed element. The single range
            // {53, 53} in the rule's sample is compared with an empty PortRange, so both of its
            // bounds have to be other than 0.
            auto differs = NoFieldAtDefault(value[i], typename T::value_type{});
            if (!differs) return ::testing::AssertionFailure() << "element " << i << ": " << differs.message();
        }
        return ::testing::AssertionSuccess();
    } else {
        // Needs operator!= on the plain value. MayControl shows why the default has to be passed
        // in: it is true by default, so the sample passes with false.
        if (value != defaults) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "holds its default";
    }
}

// What the record must write: each wire field once, in wire order, each with its own encoding.
template <class T>
std::string EncodeWireFields(const T& record) {
    // Gives the reference bytes for WritesEachFieldOnceInWireOrder. Nested records still go
    // through their own serialize functions here; their inner order is covered by their own run of
    // the same test.
    std::string bytes;
    SF::Archive archive(bytes);
    // The left fold expands to ((archive & first) & second) and so on, which writes the fields in
    // the order of the tuple. It relies on the & operator giving back the archive.
    std::apply([&](const auto&... field) { (archive & ... & field); }, WireFields(record));
    return bytes;
}

// ---------------------------------------------------------------------------------------------------------------
// A sample of each record with every field away from its default (NoFieldAtDefault checks that). Texts carry
// characters beyond ASCII; numbers use their full width.

template <class T>
T Sample();

template <>
Kernel::ScannerProgress Sample() {
    // StartedBy and MayControl do not start from zero, so their sample values have to avoid
    // 0xFFFFFFFE and true, the defaults listed in RecordDefaults.
    Kernel::ScannerProgress r;
    r.ScanMode = CorvaneCommon::ScanMode::Automatic;
    r.ScanType = CorvaneCommon::ScanType::ContextMenu;
    r.ObjectPath = L"/home/j\u00f6rg/Downloads/setup.exe";
    r.Elapsed = 3601;
    r.Position = 42.25;
    // The eight bytes all differ, so a field cut to 32 bits or bytes in a wrong order change the
    // result. A small number such as 3 would hide both.
    r.Estimated = 0x1122334455667788ull;
    r.FilesScanned = 70000;
    r.ThreatsFound = 3;
    // The first two entries leave out the third member and the last one sets it, so both forms
    // have to survive the trip.
    r.PathsNotScanned = {{L"/srv/excluded", L"Excluded"},
                         {L"/home/j\u00f6rg/gone", L"Missing"},
                         {L"65534", L"PastTheBound", 0x4142434445464748ull}};
    r.ObjectsToClean = 0x6162636465666768ull;
    r.MayControl = false;
    // 65534 is 0x0000FFFE and thus not the default 0xFFFFFFFE, although the two look alike at a
    // glance.
    r.StartedBy = 65534;
    return r;
}

template <>
Kernel::ScannerHistoryReport Sample() {
    // Neighbouring counters get patterns of their own, such as 0x21... for ThreatsNotShown and
    // 0x31... for PathsNotShown, so a reader that fills them in the wrong order is noticed.
    Kernel::ScannerHistoryReport r;
    r.Id = 0xfedcba9876543210ull;
    r.ScanMode = CorvaneCommon::ScanMode::Automatic;
    r.ScanType = CorvaneCommon::ScanType::Full;
    // One time has no fraction of a second and the other has one. Both fields are texts, so they
    // have to arrive character for character.
    r.StartTime = L"20240102T030405";
    r.EndTime = L"20240102T040506.000123";
    r.NotReadableByCaller = 0x0102030405060708ull;
    r.End = Kernel::ScannerHistoryReport::Stopped;
    r.FilesScanned = 0x1112131415161718ull;
    r.PathsNotScanned = {{L"/root", L"NotReadable"}, {L"", L"TimeBound", 0x5152535455565758ull}};
    r.ThreatsNotShown = 0x2122232425262728ull;
    r.PathsNotShown = 0x3132333435363738ull;
    r.ArchivesNotOpened = 0x4142434445464748ull;
    // The braces set the six counts that travel together. Restored is set further down, like its
    // place on the wire, and gets 47 so that it cannot be taken for one of the six.
    r.Fates = {41, 42, 43, 44, 45, 46};
    r.NotJudged = 0x5152535455565758ull;
    r.NotShownFates = {61, 62, 63, 64, 65, 66};
    r.Failure = L"the scan's report could not be stored: the service's data disk is full";
    r.NotJudgedByEngine = 0x7172737475767778ull;
    r.StartedBy = 1000;
    r.Fates.Restored = 47;
    r.NotShownFates.Restored = 67;
    return r;
}

template <>
Kernel::ScannerHistoryInfectedObject Sample() {
    // ObjectStatus and ScanAction both default to number 1 and not to 0, so the enumerators chosen
    // here have to avoid that number.
    Kernel::ScannerHistoryInfectedObject r;
    r.Id = 77;
    r.ObjectType = Engine::ObjectType::Process;
    r.ObjectPath = L"/opt/\u00e9vil/bin";
    r.ExtraText = L"extra";
    r.ObjectStatus = Engine::ObjectStatus::Infected;
    r.ThreatType = Engine::ThreatType::Rootkit;
    r.ThreatName = L"EICAR-Test-File";
    r.ScanAction = Engine::ScanAction::QuarMove;
    return r;
}

template <>
Kernel::QuarantineRecord Sample() {
    Kernel::QuarantineRecord r;
    r.Id = L"{0f8fad5b-d9cb-469f-a165-70867728950e}";
    // The two characters beyond ASCII take three bytes each in UTF-8, so a length counted in
    // characters would be too small by four.
    r.Path = L"/srv/share/\u65e5\u672c.doc";
    r.ThreatName = L"Macro.Downloader";
    // A negative time shows that the sign survives. It is written as f8 f8 f9 fa fb fc fd fe, the
    // two's complement with its lowest byte first.
    r.QuarantineTime = -0x0102030405060708ll;
    return r;
}

template <>
Kernel::DefinitionsUpdaterProgress Sample() {
    Kernel::DefinitionsUpdaterProgress r;
    // 37.5 has an exact binary form, and 42.25 in the scanner's progress has one too, so equality
    // is a fair comparison after the trip.
    r.Position = 37.5;
    r.FileName = L"daily.cvd";
    r.Downloaded = 3000000;
    r.Total = 8000000;
    return r;
}

template <>
CorvaneScanner::ScanPath Sample() {
    CorvaneScanner::ScanPath r;
    r.Id = 5;
    r.Path = L"/media/usb";
    return r;
}

template <>
CorvaneIgnoreList::ExcludePath Sample() {
    CorvaneIgnoreList::ExcludePath r;
    r.Id = 6;
    r.Path = L"/var/cache";
    return r;
}

template <>
CorvaneIgnoreList::ExcludeExtension Sample() {
    CorvaneIgnoreList::ExcludeExtension r;
    r.Id = 7;
    r.Extension = L"iso";
    return r;
}

template <>
Kernel::Network Sample() {
    Kernel::Network r;
    r.Ip = "192.168.1.10";
    return r;
}

template <>
Kernel::PortRange Sample() {
    Kernel::PortRange r;
    r.MinValue = 8000;
    r.MaxValue = 8080;
    return r;
}

template <>
Kernel::Process Sample() {
    Kernel::Process r;
    r.Path = L"/usr/bin/firefox";
    return r;
}

template <>
Kernel::Zone Sample() {
    Kernel::Zone r;
    // The nested Network has to be filled as well, because the check for defaults goes down into
    // it and would stop at an empty Ip.
    r.Network.Ip = "10.0.0.1";
    r.Action = NetworkProtection::Action::Report;
    return r;
}

template <>
Kernel::Profile Sample() {
    Kernel::Profile r;
    r.AdapterName = "eth0";
    // Sets the highest and the lowest of the 32 bits, so a field that is read too narrow loses one
    // of them.
    r.Flags = 0x80000001u;
    r.Stealth = NetworkProtection::Stealth::Disabled;
    // Both zones need an address and an action other than Allow, which is number 0 and the
    // default. The second has different values, so elements that arrive in the wrong order are
    // told apart.
    r.Zones = {Sample<Kernel::Zone>(), Kernel::Zone{{"fe80:0:0:0:0:0:0:1"}, NetworkProtection::Action::Deny}};
    return r;
}

template <>
Kernel::Rule Sample() {
    Kernel::Rule r;
    r.Action = NetworkProtection::Action::Deny;
    r.Protocol = 17;
    // IpVersion and Direction both default to 3, so 1 and 2 count as changed values here, and they
    // differ from each other.
    r.IpVersion = Number<NetworkProtection::IpVersion::Enum>(1);
    r.Direction = Number<NetworkProtection::Direction::Enum>(2);
    r.LocalNetwork.Ip = "127.0.0.1";
    r.RemoteNetworks = {{"8.8.8.8"}, {"2001:db8:0:0:0:0:0:1"}};
    r.LocalPorts = {{53, 53}};
    // The second range has its minimum above its maximum. The record has to carry it as it is;
    // putting the bounds in order is not part of reading or writing.
    r.RemotePorts = {{1, 1023}, {2000, 1000}};
    r.Process.Path = L"/usr/sbin/named";
    return r;
}

template <>
Kernel::Adapter Sample() {
    Kernel::Adapter r;
    r.Name = "wlan0";
    r.FriendlyName = L"Wireless \u00b7 home";
    r.Description = L"Intel Wi-Fi 6";
    return r;
}

template <>
Kernel::ScannerSchedule Sample() {
    Kernel::ScannerSchedule r;
    r.Initialized = true;
    r.Enabled = true;
    r.Period = CorvaneScannerScheduler::Period::Monthly;
    r.ScanType = CorvaneCommon::ScanType::Full;
    r.ScanTime = "20260105T213000";
    // Each element is compared with a value-initialised one, so a 0 in either list would count as
    // a default and fail the check. The two lists have different lengths, which shows when one is
    // read into the other.
    r.WeekDays = {1, 1};
    r.MonthDays = {1};
    return r;
}

template <>
History::Record Sample() {
    History::Record r;
    // The identifier of a history record is signed and 32 bits wide, and a negative one shows that
    // the sign is kept.
    r.Id = -3;
    r.Time = L"2024-01-02T03:04:05";
    // This enumerator is number 0. It still counts as a changed value, since the type of a new
    // record is 2, RTPInfectedObject.
    r.Type = History::RecordType::AvcEngineExploit;
    r.ObjectId = 42;
    return r;
}

template <>
History::RTPInfectedObject Sample() {
    History::RTPInfectedObject r;
    r.Id = 9;
    r.ObjectType = Engine::ObjectType::BootSector;
    r.ObjectPath = L"/dev/sda";
    r.ParentContainers = L"archive.zip";
    r.InnerObject = L"inner.exe";
    r.ObjectStatus = Engine::ObjectStatus::Hidden;
    r.ThreatType = Engine::ThreatType::Dialer;
    r.ThreatName = L"Trojan.Dialer";
    r.ScanAction = Engine::ScanAction::Rename;
    // Needs more than 32 bits: cut to four bytes it would arrive as 0x23456789. The default is 1
    // and not 0.
    r.Detections = 0x123456789;
    r.Summary = true;
    r.NotCleanedReason = History::NotCleaned::QueueFull;
    r.OtherNamespace = true;
    return r;
}

template <>
History::AvcEngineExploit Sample() {
    History::AvcEngineExploit r;
    r.Id = 11;
    r.Pid = 4321;
    r.ImagePath = L"/usr/bin/evince";
    // Block is number 1. KillProcess, number 2, is the default in this record and could not be
    // used.
    r.Action = CorvaneAvcEngine::ExploitAction::Block;
    r.ExploitName = L"HeapSpray";
    r.ExploitedModule = L"libpoppler.so";
    r.BlamedModule = L"libjs.so";
    r.IsExploited = true;
    r.IsVulnerable = true;
    return r;
}

template <>
History::AvcEngineInfectedProcess Sample() {
    History::AvcEngineInfectedProcess r;
    r.Id = 12;
    r.Pid = 999;
    r.ImagePath = L"/tmp/miner";
    r.Points = 150;
    // Kept different from ActionFlags on the next line, since the two travel side by side in the
    // same form and equal values would hide an exchange.
    r.ProcStartTime = 1;
    r.ActionFlags = 2;
    // This field takes a plain number, as the test that assigns 7 without a cast shows. Its
    // default is 0, unlike the Action of AvcEngineExploit, so KillProcess is a changed value here.
    r.Action = CorvaneAvcEngine::ExploitAction::KillProcess;
    return r;
}

template <>
Kernel::ParentalControlPreset Sample() {
    Kernel::ParentalControlPreset r;
    r.Id = L"{9a1b0c3d-0000-4000-8000-000000000001}";
    r.Name = L"Kinder";
    // The default is the text "0" and not empty text, so a sample of "0" would fail the check for
    // defaults.
    r.Categories = "101";
    return r;
}

template <>
CorvaneParentalControl::ExcludeUrl Sample() {
    CorvaneParentalControl::ExcludeUrl r;
    r.Id = 13;
    r.Url = L"https://example.org/";
    return r;
}

template <>
Kernel::WhiteListElement Sample() {
    Kernel::WhiteListElement r;
    r.Id = 14;
    r.Email = L"friend@example.org";
    r.Description = L"Fran\u00e7oise";
    return r;
}

template <>
Kernel::Notice Sample() {
    Kernel::Notice r;
    r.Title = L"New features";
    r.Short = L"Read about them";
    r.DetailUrl = L"https://example.org/notice";
    return r;
}

template <>
Kernel::Promo Sample() {
    Kernel::Promo r;
    r.Title = L"Offer";
    r.Short = L"Half price";
    r.DetailUrl = L"https://example.org/promo";
    return r;
}

template <>
Kernel::Feedback Sample() {
    Kernel::Feedback r;
    r.UserName = L"Ana";
    r.Email = L"ana@example.org";
    r.Description = L"It crashed";
    r.Extra = L"ABCD-EFGH";
    r.ProductVersion = L"11.12.945.9202";
    // The problem type and the product both default to 1, and AttachLogs defaults to true. The
    // three values here are chosen to differ from that.
    r.ProblemType = Number<CorvaneFeedback::ProblemType::Enum>(4);
    r.Product = 3;
    r.AttachLogs = false;
    // The length 8 has to be given: six characters, a zero byte and 0xff. Without it the string
    // would end at the zero byte. The bytes also show that Content is carried unchanged although
    // it is not valid UTF-8. Size is a field of its own and need not match the length of Content.
    r.ProgramLogs = {{L"20240103T101010PID42_CorvaneDesk\u00f6p.log", std::string("a line\0\xff", 8), 4096}};
    return r;
}

template <>
Kernel::InstallerComponent Sample() {
    Kernel::InstallerComponent r;
    // Any component but the default would do; a new record holds number 8, the installer.
    r.Id = CorvaneUpdaterKernel::ComponentId::AntimalwareEngine;
    r.InstalledVersion = L"3.0.129.0";
    r.AvailableVersion = L"3.0.130.0";
    r.Notes = L"Faster scans";
    return r;
}

template <>
Kernel::Incompatible Sample() {
    Kernel::Incompatible r;
    r.Vendor = L"Other Vendor";
    r.Product = L"Other Antivirus";
    r.Extra = L"2019";
    // The code is signed, and -1 travels as ff ff ff ff.
    r.Code = -1;
    return r;
}

// ---------------------------------------------------------------------------------------------------------------
// Every record.

template <class T>
class RecordTest : public ::testing::Test {};

using AllRecords =
    ::testing::Types<Kernel::ScannerProgress, Kernel::ScannerHistoryReport, Kernel::ScannerHistoryInfectedObject,
                     Kernel::QuarantineRecord, Kernel::DefinitionsUpdaterProgress, CorvaneScanner::ScanPath,
                     CorvaneIgnoreList::ExcludePath, CorvaneIgnoreList::ExcludeExtension, Kernel::Network,
                     Kernel::PortRange, Kernel::Process, Kernel::Zone, Kernel::Profile, Kernel::Rule, Kernel::Adapter,
                     Kernel::ScannerSchedule, History::Record, History::RTPInfectedObject, History::AvcEngineExploit,
                     History::AvcEngineInfectedProcess, Kernel::ParentalControlPreset,
                     CorvaneParentalControl::ExcludeUrl, Kernel::WhiteListElement, Kernel::Notice, Kernel::Promo,
                     Kernel::Feedback, Kernel::InstallerComponent, Kernel::Incompatible>;

// Test names carry the record's own name rather than its position in the list.
struct RecordName {
    // GoogleTest calls this once for each type in the list and uses the text in the suite's name.
    // The int is the position in the list, which is not needed here.
    template <class T>
    static std::string GetName(int) {
        int status = 0;
        // With null for the buffer, __cxa_demangle allocates the text with malloc, so it has to be
        // released with std::free and not with delete.
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        // Copies the text before it is freed. When demangling fails the mangled name takes its
        // place, so a type still gets a name.
        std::string name = status == 0 ? demangled : typeid(T).name();
        // On failure the pointer is null, and std::free does nothing with null.
        std::free(demangled);
        // Keeps what follows the last colon: "CorvaneServiceKernel::Zone" becomes "Zone". For a
        // name without a colon rfind gives npos, and npos + 1 wraps to 0, so the whole name is
        // kept.
        return name.substr(name.rfind(':') + 1);
    }
};
// Has to stand before the TYPED_TEST definitions, which are instantiated for the types and the
// names registered here.
TYPED_TEST_SUITE(RecordTest, AllRecords, RecordName);

// The round trip depends on this one. A forgotten field that was at its default in the sample
// would come back with the right value by accident.
TYPED_TEST(RecordTest, SampleHasNoFieldAtItsDefault) {
    EXPECT_TRUE(NoFieldAtDefault(Sample<TypeParam>(), TypeParam{}));
}

// Checks the writer alone, against the order in WireFields. A field that is skipped, sent twice or
// moved changes the bytes, and so does one that WireFields does not list.
TYPED_TEST(RecordTest, WritesEachFieldOnceInWireOrder) {
    const TypeParam sample = Sample<TypeParam>();
    EXPECT_EQ(Hex(Encode(sample)), Hex(EncodeWireFields(sample)));
}

// Checks the reader against the writer. Together with the test above it fixes both directions;
// alone it would accept an order that both sides share but that differs from the agreed one.
TYPED_TEST(RecordTest, RoundTripsEveryField) {
    const TypeParam sample = Sample<TypeParam>();
    EXPECT_TRUE(Same(sample, Decode<TypeParam>(Encode(sample))));
}

// The reader builds each element from its defaults and overwrites it, so an element sent with default fields
// arrives with them, and what the receiving list held before is gone.
TYPED_TEST(RecordTest, ListReplacesTheReceiversListElementByElement) {
    // The default element stands between two samples, so values carried over from the element
    // before it would show.
    const std::vector<TypeParam> sent{Sample<TypeParam>(), TypeParam{}, Sample<TypeParam>()};
    const std::string bytes = Encode(sent);

    // The receiver starts with one full element. If reading appended to the list there would be
    // four elements instead of three, and if it reused the old element its values could show
    // through.
    std::vector<TypeParam> received{Sample<TypeParam>()};
    SF::Archive archive(bytes.data(), bytes.size());
    // clang-format off
    archive & received;
    // clang-format on

    EXPECT_EQ(archive.remaining(), 0u);
    // Goes through the list branch of Same, so a wrong length is reported as such and a wrong
    // field with the index of its element.
    EXPECT_TRUE(Same(sent, received));
}

// Tries each shorter length from no data at all to one byte too few. For ScanPath the sample takes
// 8 + 4 + 10 = 22 bytes, so the cuts are at 0 to 21 and fall inside the number, the count and the
// text.
TYPED_TEST(RecordTest, ReadingFailsWhereverTheDataEnds) {
    const std::string bytes = Encode(Sample<TypeParam>());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // The archive is given the shorter size, but the buffer behind it is whole. A read past
        // the given size would therefore find valid bytes and succeed, and the missing exception
        // would reveal it.
        SF::Archive archive(bytes.data(), size);
        // A new record for each length, so nothing that an interrupted read stored is carried into
        // the next attempt.
        TypeParam record;
        EXPECT_THROW(archive & record, RCF::Exception) << "data cut after " << size << " of " << bytes.size();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Defaults, seen as the bytes a default-constructed record puts on the wire.

struct DefaultCase {
    // Serves both as the name of the test case and as its printed form, so it has to be unique
    // within the table and consist of letters and digits.
    const char* record;
    // Hides the record's type behind a function without arguments, which lets records of different
    // types stand in one table.
    std::function<std::string()> encodeDefault;
    Bytes expected;
};

// GoogleTest finds this by the type of its argument and prints the record's name; otherwise it
// would print the raw bytes of the structure. It has to stay in the same namespace as DefaultCase.
void PrintTo(const DefaultCase& value, std::ostream* out) { *out << value.record; }

template <class T>
std::function<std::string()> EncodeDefault() {
    // The empty braces value-initialise the record, so a member without an initialiser of its own
    // is zero and not undetermined. Encoding takes place when the test calls the function.
    return [] { return Encode(T{}); };
}

class RecordDefaults : public ::testing::TestWithParam<DefaultCase> {};

// Fixes the actual default values. The generic tests cannot do so, as they just compare against
// whatever the constructor gives.
TEST_P(RecordDefaults, DefaultRecordEncodesItsDefaults) {
    EXPECT_EQ(Hex(GetParam().encodeDefault()), GetParam().expected.Hex());
}

// Each case lists the fields in wire order. Empty text and an empty list are both four zero bytes,
// so Text("") and U32(0) differ for the reader of the table but not in the comparison. An empty
// Profile is 16 bytes: name, flags, stealth and the count of its zones.
INSTANTIATE_TEST_SUITE_P(
    AllRecords, RecordDefaults,
    ::testing::Values(
        // An empty progress (a page's own at a start) offers the run's buttons, and names no other starter.
        DefaultCase{"ScannerProgress", EncodeDefault<Kernel::ScannerProgress>(),
                    Bytes()
                        .I32(0)
                        .I32(0)
                        .Text("")
                        .U64(0)
                        .Double(0)
                        .U64(0)
                        .U64(0)
                        .U64(0)
                        .U32(0)
                        .U64(0)
                        .Bool(true)
                        .U32(0xFFFFFFFEu)},
        DefaultCase{"ScannerHistoryReport", EncodeDefault<Kernel::ScannerHistoryReport>(),
                    Bytes()
                        .U64(0)
                        .I32(0)
                        .I32(0)
                        .Text("")
                        .Text("")
                        .U64(0)
                        .I32(0)
                        .U64(0)
                        .U32(0)
                        .U64(0)
                        .U64(0)
                        .U64(0)
                        .Fates(0)
                        .U64(0)
                        .Fates(0)
                        .Text("")
                        .U64(0)
                        .U32(0xFFFFFFFEu)
                        .U64(0)
                        .U64(0)},
        // A clean file with action None, not a virus with action Default.
        DefaultCase{"ScannerHistoryInfectedObject", EncodeDefault<Kernel::ScannerHistoryInfectedObject>(),
                    Bytes().U64(0).I32(0).Text("").Text("").I32(1).I32(0).Text("").I32(1)},
        DefaultCase{"QuarantineRecord", EncodeDefault<Kernel::QuarantineRecord>(),
                    Bytes().Text("").Text("").Text("").U64(0)},
        DefaultCase{"DefinitionsUpdaterProgress", EncodeDefault<Kernel::DefinitionsUpdaterProgress>(),
                    Bytes().Double(0).Text("").U64(0).U64(0)},
        DefaultCase{"ScanPath", EncodeDefault<CorvaneScanner::ScanPath>(), Bytes().U64(0).Text("")},
        DefaultCase{"ExcludePath", EncodeDefault<CorvaneIgnoreList::ExcludePath>(), Bytes().U64(0).Text("")},
        DefaultCase{"ExcludeExtension", EncodeDefault<CorvaneIgnoreList::ExcludeExtension>(), Bytes().U64(0).Text("")},
        DefaultCase{"Network", EncodeDefault<Kernel::Network>(), Bytes().Text("")},
        DefaultCase{"PortRange", EncodeDefault<Kernel::PortRange>(), Bytes().U32(0).U32(0)},
        DefaultCase{"Process", EncodeDefault<Kernel::Process>(), Bytes().Text("")},
        DefaultCase{"Zone", EncodeDefault<Kernel::Zone>(), Bytes().Text("").I32(0)},
        DefaultCase{"Profile", EncodeDefault<Kernel::Profile>(), Bytes().Text("").U32(0).I32(0).U32(0)},
        // Action Allow, any protocol, IP version 3 and direction 3, no addresses, ports or program.
        DefaultCase{"Rule", EncodeDefault<Kernel::Rule>(),
                    Bytes().I32(0).U32(0).I32(3).I32(3).Text("").U32(0).U32(0).U32(0).Text("")},
        DefaultCase{"Adapter", EncodeDefault<Kernel::Adapter>(), Bytes().Text("").Text("").Text("")},
        // Not initialised: daily, quick, no time and no day, as the parts' methods answer without the scheduler.
        DefaultCase{"ScannerSchedule", EncodeDefault<Kernel::ScannerSchedule>(),
                    Bytes().Bool(false).Bool(false).I32(0).I32(0).Text("").U32(0).U32(0)},
        DefaultCase{"Record", EncodeDefault<History::Record>(), Bytes().I32(0).I32(2).Text("").I32(0)},
        // One detection, no summary, no reason it was not cleaned, a name of the service's own namespace.
        DefaultCase{"RTPInfectedObject", EncodeDefault<History::RTPInfectedObject>(),
                    Bytes()
                        .I32(0)
                        .Text("")
                        .Text("")
                        .I32(1)
                        .I32(0)
                        .Text("")
                        .I32(1)
                        .Text("")
                        .I32(0)
                        .U64(1)
                        .Bool(false)
                        .I32(0)
                        .Bool(false)},
        // Action KillProcess.
        DefaultCase{"AvcEngineExploit", EncodeDefault<History::AvcEngineExploit>(),
                    Bytes().I32(0).Text("").U32(0).I32(2).Text("").Text("").Text("").Bool(false).Bool(false)},
        DefaultCase{"AvcEngineInfectedProcess", EncodeDefault<History::AvcEngineInfectedProcess>(),
                    Bytes().I32(0).Text("").U32(0).U32(0).U64(0).U64(0).I32(0)},
        DefaultCase{"ParentalControlPreset", EncodeDefault<Kernel::ParentalControlPreset>(),
                    Bytes().Text("").Text("0").Text("")},
        DefaultCase{"ExcludeUrl", EncodeDefault<CorvaneParentalControl::ExcludeUrl>(), Bytes().U64(0).Text("")},
        DefaultCase{"WhiteListElement", EncodeDefault<Kernel::WhiteListElement>(), Bytes().Text("").Text("").U64(0)},
        DefaultCase{"Notice", EncodeDefault<Kernel::Notice>(), Bytes().Text("").Text("").Text("")},
        DefaultCase{"Promo", EncodeDefault<Kernel::Promo>(), Bytes().Text("").Text("").Text("")},
        // Five empty texts, problem type 1, product 1, attach logs, no program logs.
        DefaultCase{"Feedback", EncodeDefault<Kernel::Feedback>(),
                    Bytes().Text("").Text("").Text("").Text("").Text("").I32(1).I32(1).Bool(true).U32(0)},
        // The installer (8), not component 0.
        DefaultCase{"InstallerComponent", EncodeDefault<Kernel::InstallerComponent>(),
                    Bytes().I32(8).Text("").Text("").Text("")},
        DefaultCase{"Incompatible", EncodeDefault<Kernel::Incompatible>(), Bytes().Text("").Text("").Text("").I32(0)}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.record); });

// ---------------------------------------------------------------------------------------------------------------
// Records whose wire order is not their declaration order, against bytes built by hand.

TEST(WireOrder, HistoryRecordSendsTypeBeforeTime) {
    // Starts with fd ff ff ff for -3, then four zero bytes for the type, then the count 19 in
    // front of the time. With Type and Time exchanged, the text's count would follow the
    // identifier.
    EXPECT_EQ(Hex(Encode(Sample<History::Record>())), Bytes().I32(-3).I32(0).Text("2024-01-02T03:04:05").I32(42).Hex());
}

TEST(WireOrder, RTPInfectedObjectSendsItsMembersAfterIdInTheOrderOfTheirNames) {
    // The enumerators are written as numbers, so this also fixes their values: renumbering an
    // enumeration would keep the round trip intact but fail here.
    EXPECT_EQ(Hex(Encode(Sample<History::RTPInfectedObject>())),
              Bytes()
                  .I32(9)
                  .Text("inner.exe")      // InnerObject
                  .Text("/dev/sda")       // ObjectPath
                  .I32(7)                 // ObjectStatus Hidden
                  .I32(1)                 // ObjectType BootSector
                  .Text("archive.zip")    // ParentContainers
                  .I32(4)                 // ScanAction Rename
                  .Text("Trojan.Dialer")  // ThreatName
                  .I32(5)                 // ThreatType Dialer
                  .U64(0x123456789)       // Detections, a later member
                  .Bool(true)             // Summary, a later member
                  .I32(2)                 // NotCleanedReason QueueFull, a later member
                  .Bool(true)             // OtherNamespace, a later member
                  .Hex());
}

TEST(WireOrder, AvcEngineExploitSendsImagePathBeforePid) {
    // The three module and exploit names are different texts, so any exchange among them changes
    // the bytes.
    EXPECT_EQ(Hex(Encode(Sample<History::AvcEngineExploit>())),
              Bytes()
                  .I32(11)
                  .Text("/usr/bin/evince")  // ImagePath
                  .U32(4321)                // Pid
                  .I32(1)                   // Action Block
                  .Text("libjs.so")         // BlamedModule
                  .Text("HeapSpray")        // ExploitName
                  .Text("libpoppler.so")    // ExploitedModule
                  .Bool(true)
                  .Bool(true)
                  .Hex());
}

TEST(WireOrder, AvcEngineInfectedProcessSendsActionFlagsBeforeProcStartTime) {
    // ActionFlags is 2 and ProcStartTime is 1, so the two eight-byte fields show their order
    // through their values alone.
    EXPECT_EQ(Hex(Encode(Sample<History::AvcEngineInfectedProcess>())),
              Bytes()
                  .I32(12)
                  .Text("/tmp/miner")  // ImagePath
                  .U32(999)            // Pid
                  .U32(150)            // Points
                  .U64(2)              // ActionFlags
                  .U64(1)              // ProcStartTime
                  .I32(2)              // Action KillProcess
                  .Hex());
}

TEST(WireOrder, ParentalControlPresetSendsNameFirstAndIdLast) {
    // The three fields are texts, and a reader with another order would accept them without an
    // error and put the identifier into the name.
    EXPECT_EQ(Hex(Encode(Sample<Kernel::ParentalControlPreset>())),
              Bytes().Text("Kinder").Text("101").Text("{9a1b0c3d-0000-4000-8000-000000000001}").Hex());
}

TEST(WireOrder, WhiteListElementSendsIdLast) {
    // The identifier comes last here, unlike in ExcludeUrl and the other records made of an
    // identifier and a text. The second text has a byte count of 10 for its nine letters.
    EXPECT_EQ(Hex(Encode(Sample<Kernel::WhiteListElement>())),
              Bytes().Text("friend@example.org").Text("Fran\xc3\xa7oise").U64(14).Hex());
}

// ---------------------------------------------------------------------------------------------------------------
// Distinct types with one wire shape.

TEST(SameShape, IdentifierAndTextRecordsGiveTheSameBytes) {
    const std::wstring text = L"/home/\u00e5sa/music";
    // The escape \xa5 ends at the letter s because s is not a hexadecimal digit. A letter from a
    // to f straight after it would be taken into the escape, and the literal would then need to be
    // split.
    const std::string expected = Bytes().U64(0x0102030405060708ull).Text("/home/\xc3\xa5sa/music").Hex();

    // The four types can be exchanged on the wire without the reader noticing, since the bytes
    // carry no type name. The braces rely on the identifier being declared before the text in each
    // of them.
    EXPECT_EQ(Hex(Encode(CorvaneScanner::ScanPath{0x0102030405060708ull, text})), expected);
    EXPECT_EQ(Hex(Encode(CorvaneIgnoreList::ExcludePath{0x0102030405060708ull, text})), expected);
    EXPECT_EQ(Hex(Encode(CorvaneIgnoreList::ExcludeExtension{0x0102030405060708ull, text})), expected);
    EXPECT_EQ(Hex(Encode(CorvaneParentalControl::ExcludeUrl{0x0102030405060708ull, text})), expected);
}

TEST(SameShape, ThreeTextRecordsGiveTheSameBytes) {
    // A notice and a promo with the same texts cannot be told apart by their bytes, so just the
    // call that carries them decides which one is meant.
    const std::string expected = Bytes().Text("one").Text("two").Text("three").Hex();

    // A quarantine record once had this shape too; its time now follows the three texts.
    EXPECT_EQ(Hex(Encode(Kernel::QuarantineRecord{L"one", L"two", L"three", 1767225600})),
              Bytes().Text("one").Text("two").Text("three").U64(1767225600).Hex());
    // Both initialisers depend on the declaration order title, short text, address, which here is
    // also the wire order.
    EXPECT_EQ(Hex(Encode(Kernel::Notice{L"one", L"two", L"three"})), expected);
    EXPECT_EQ(Hex(Encode(Kernel::Promo{L"one", L"two", L"three"})), expected);
}

// ---------------------------------------------------------------------------------------------------------------
// Enumeration numbers outside their tables.

template <class E>
void ExpectTravelsUnchanged(std::int32_t number) {
    // Checks the bytes and the way back separately: a reader and writer that both replaced an
    // unknown number could agree with each other, but not with the number itself. For -1 the bytes
    // are ff ff ff ff.
    const E value = Number<E>(number);
    EXPECT_EQ(Hex(Encode(value)), Bytes().I32(number).Hex());
    EXPECT_EQ(static_cast<std::int32_t>(Decode<E>(Encode(value))), number);
}

TEST(Enumerations, NumbersOutsideTheTableTravelUnchanged) {
    ExpectTravelsUnchanged<CorvaneCommon::ScanType::Enum>(7);
    ExpectTravelsUnchanged<CorvaneCommon::ScanMode::Enum>(-1);
    ExpectTravelsUnchanged<CorvaneScanner::State::Enum>(6);
    ExpectTravelsUnchanged<CorvaneScannerScheduler::Period::Enum>(9);
    ExpectTravelsUnchanged<CorvaneDefinitionsUpdater::State::Enum>(3);
    ExpectTravelsUnchanged<CorvaneDefinitionsUpdater::Mode::Enum>(2);
    ExpectTravelsUnchanged<NetworkProtection::Action::Enum>(3);
    ExpectTravelsUnchanged<CorvaneAntiSpam::ProtectionLevel::Enum>(3);
    ExpectTravelsUnchanged<CorvaneAvcEngine::ExploitAction::Enum>(7);
    ExpectTravelsUnchanged<Kernel::Page::Enum>(3);
    ExpectTravelsUnchanged<Kernel::Lightbox::Enum>(2);
    ExpectTravelsUnchanged<Kernel::NotificationType::Enum>(6);
    ExpectTravelsUnchanged<Kernel::NotificationAction::Enum>(5);
    ExpectTravelsUnchanged<Kernel::ProtectionStatus::Enum>(3);
    // Zero can lie outside a table too: this is the enumeration whose field in a new Feedback is
    // 1.
    ExpectTravelsUnchanged<CorvaneFeedback::ProblemType::Enum>(0);
    ExpectTravelsUnchanged<CorvaneUpdaterKernel::ComponentId::Enum>(15);
    ExpectTravelsUnchanged<CorvaneParentalControl::Category::Enum>(100);
    // The smallest 32-bit number has just its sign bit set and is written as 00 00 00 80, the
    // extreme case for a conversion.
    ExpectTravelsUnchanged<CorvaneCommon::DefinitionsLocationType::Enum>(std::numeric_limits<std::int32_t>::min());
}

TEST(Enumerations, RecordFieldsOutsideTheTableTravelUnchanged) {
    // Repeats the check for enumerations inside records, where the record's serialize function
    // reads and writes the field. A check against the table there would not be seen by the test
    // above.
    Kernel::ScannerProgress progress;
    progress.ScanType = Number<CorvaneCommon::ScanType::Enum>(7);
    EXPECT_EQ(Decode<Kernel::ScannerProgress>(Encode(progress)).ScanType, 7);

    History::Record record;
    record.Type = Number<History::RecordType::Enum>(5);
    EXPECT_EQ(Decode<History::Record>(Encode(record)).Type, 5);

    History::AvcEngineInfectedProcess process;
    // No cast is needed, because this action is held as a plain number and not as an enumerator.
    process.Action = 7;
    EXPECT_EQ(Decode<History::AvcEngineInfectedProcess>(Encode(process)).Action, 7);

    Kernel::Rule rule;
    rule.Action = Number<NetworkProtection::Action::Enum>(3);
    EXPECT_EQ(Decode<Kernel::Rule>(Encode(rule)).Action, 3);
}

// The category selection change: ascending category order whatever the insertion order.
TEST(Enumerations, CategoryMapTravelsInAscendingCategoryOrder) {
    using Category = CorvaneParentalControl::Category::Enum;
    // std::map keeps its keys sorted, so the insertion order 7, 3, 5 is deliberately different
    // from the order 3, 5, 7 that has to travel.
    std::map<Category, bool> changes;
    changes.emplace(Number<Category>(7), true);
    changes.emplace(Number<Category>(3), false);
    changes.emplace(Number<Category>(5), true);

    // The count comes first, then each key with its value directly behind it: 4 + 3 * (4 + 1) = 19
    // bytes.
    EXPECT_EQ(Hex(Encode(changes)), Bytes().U32(3).I32(3).Bool(false).I32(5).Bool(true).I32(7).Bool(true).Hex());
    const auto received = Decode<std::map<Category, bool>>(Encode(changes));
    EXPECT_EQ(received, changes);
}

// ---------------------------------------------------------------------------------------------------------------
// Text forms.

struct TextCase {
    const char* name;
    // A function and not a finished text, so the conversion runs inside the test and not while the
    // table is being built.
    std::function<std::wstring()> text;
    std::wstring expected;
};

// Prints the case's name in failure messages, in the same way as the overload for DefaultCase.
void PrintTo(const TextCase& value, std::ostream* out) { *out << value.name; }

class TextForms : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextForms, GiveTheTableTextAndEmptyTextOutsideIt) { EXPECT_EQ(GetParam().text(), GetParam().expected); }

// Scope is the type around an enumeration, with a nested Enum and a static ToString. Passing the
// Scope gives access to both.
template <class Scope>
std::function<std::wstring()> TextOf(std::int32_t number) {
    // The number is captured by copy, because the function returned here is called long after the
    // parameter is gone.
    return [number] { return Scope::ToString(Number<typename Scope::Enum>(number)); };
}

// For ScanMode and ScanType, whose text in the table comes from ToEnglishString. Apart from that
// it works like TextOf.
template <class Scope>
std::function<std::wstring()> EnglishTextOf(std::int32_t number) {
    return [number] { return Scope::ToEnglishString(Number<typename Scope::Enum>(number)); };
}

// Several groups end with a number just past the last known one, such as 12 for ObjectStatus,
// which has to give empty text. The unknown numbers of DefinitionsLocationType, ProtectionStatus
// and the updater's Mode are tested with LoggingTextForms, because they also write a line.
INSTANTIATE_TEST_SUITE_P(
    SharedEnumerations, TextForms,
    ::testing::Values(TextCase{"ScanModeManual", EnglishTextOf<CorvaneCommon::ScanMode>(0), L"Manual"},
                      TextCase{"ScanModeAutomatic", EnglishTextOf<CorvaneCommon::ScanMode>(1), L"Automatic"},
                      TextCase{"ScanModeUnknown", EnglishTextOf<CorvaneCommon::ScanMode>(2), L""},
                      TextCase{"ScanTypeQuick", EnglishTextOf<CorvaneCommon::ScanType>(0), L"Quick"},
                      TextCase{"ScanTypeFull", EnglishTextOf<CorvaneCommon::ScanType>(1), L"Full"},
                      TextCase{"ScanTypeCustom", EnglishTextOf<CorvaneCommon::ScanType>(2), L"Custom"},
                      TextCase{"ScanTypeContextMenu", EnglishTextOf<CorvaneCommon::ScanType>(3), L"Context Menu"},
                      TextCase{"ScanTypeUnknown", EnglishTextOf<CorvaneCommon::ScanType>(7), L""},
                      TextCase{"ScanTypeNegative", EnglishTextOf<CorvaneCommon::ScanType>(-1), L""},
                      TextCase{"DefinitionsLocationLoc1", TextOf<CorvaneCommon::DefinitionsLocationType>(0), L"loc1"},
                      TextCase{"DefinitionsLocationLoc2", TextOf<CorvaneCommon::DefinitionsLocationType>(1), L"loc2"},
                      TextCase{"DefinitionsLocationLoc3", TextOf<CorvaneCommon::DefinitionsLocationType>(2), L"loc3"},
                      TextCase{"ObjectTypeFile", TextOf<Engine::ObjectType>(0), L"File"},
                      TextCase{"ObjectTypeMimeMessage", TextOf<Engine::ObjectType>(5), L"MimeMessage"},
                      TextCase{"ObjectTypeStream", TextOf<Engine::ObjectType>(6), L"Stream"},
                      TextCase{"ObjectTypeUnknown", TextOf<Engine::ObjectType>(7), L""},
                      TextCase{"ObjectStatusScanFailed", TextOf<Engine::ObjectStatus>(0), L"ScanFailed"},
                      TextCase{"ObjectStatusDeletedReboot", TextOf<Engine::ObjectStatus>(9), L"DeletedReboot"},
                      TextCase{"ObjectStatusMovedReboot", TextOf<Engine::ObjectStatus>(11), L"MovedReboot"},
                      TextCase{"ObjectStatusUnknown", TextOf<Engine::ObjectStatus>(12), L""},
                      TextCase{"ThreatTypeVirus", TextOf<Engine::ThreatType>(0), L"Virus"},
                      TextCase{"ThreatTypeArchBomb", TextOf<Engine::ThreatType>(7), L"ArchBomb"},
                      TextCase{"ThreatTypeUnknown", TextOf<Engine::ThreatType>(8), L""},
                      TextCase{"ScanActionDefault", TextOf<Engine::ScanAction>(0), L"Default"},
                      TextCase{"ScanActionQuarCopyArch", TextOf<Engine::ScanAction>(8), L"QuarCopyArch"},
                      TextCase{"ScanActionSkip", TextOf<Engine::ScanAction>(11), L"Skip"},
                      TextCase{"ScanActionUnknown", TextOf<Engine::ScanAction>(12), L""},
                      TextCase{"NetworkActionAllow", TextOf<NetworkProtection::Action>(0), L"Allow"},
                      TextCase{"NetworkActionDeny", TextOf<NetworkProtection::Action>(1), L"Deny"},
                      TextCase{"NetworkActionReport", TextOf<NetworkProtection::Action>(2), L"Report"},
                      TextCase{"NetworkActionUnknown", TextOf<NetworkProtection::Action>(3), L""},
                      TextCase{"RecordTypeAvcEngineExploit", TextOf<History::RecordType>(0), L"AvcEngineExploit"},
                      TextCase{"RecordTypeAvcEngineInfectedProcess", TextOf<History::RecordType>(1),
                               L"AvcEngineInfectedProcess"},
                      TextCase{"RecordTypeRTPInfectedObject", TextOf<History::RecordType>(2), L"RTPInfectedObject"},
                      TextCase{"RecordTypeUnknown", TextOf<History::RecordType>(5), L""},
                      TextCase{"ProtectionStatusActive", TextOf<Kernel::ProtectionStatus>(0), L"Active"},
                      TextCase{"ProtectionStatusAtRisk", TextOf<Kernel::ProtectionStatus>(1), L"AtRisk"},
                      TextCase{"ProtectionStatusInactive", TextOf<Kernel::ProtectionStatus>(2), L"Inactive"},
                      TextCase{"UpdaterModeManual", TextOf<CorvaneDefinitionsUpdater::Mode>(0), L"Manual"},
                      TextCase{"UpdaterModeAutomatic", TextOf<CorvaneDefinitionsUpdater::Mode>(1), L"Automatic"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The text forms that log an unknown number, with a logger that keeps the lines.
class RecordingLogger final : public Logger::ILogger {
  public:
    // The members stand in the order in which Write fills them through braces, so changing their
    // order means changing Write too.
    struct Line {
        std::wstring component;
        std::string function;
        std::uint32_t level = 0;
        std::wstring message;
    };

    // The 64-bit argument has no name and is dropped, so the tests cannot depend on it.
    void Write(const std::wstring& component, const std::string& function, std::uint64_t, std::uint32_t level,
               const std::wstring& message) override {
        lines.push_back({component, function, level, message});
    }
    // Says yes for any level, so a caller that asks first does not leave out the line a test is
    // waiting for.
    bool IsEnabled(std::uint32_t) override { return true; }
    void CloseFile() override {}

    // No lock guards the list, so the text forms have to be called on the thread that reads it.
    std::vector<Line> lines;
};

class LoggingTextForms : public ::testing::Test {
  protected:
    // The holder is shared by the whole process, so the logger is in place before the test body
    // runs and receives whatever is logged through the holder during it.
    void SetUp() override { Logger::LoggerHolder::Instance().Set(logger_); }
    // Takes the logger out again, so that tests that run later do not add lines to the logger of a
    // finished one.
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    // Expects exactly one line since the logger was created, and not just one new line. A test can
    // therefore call it once, and anything logged earlier in that test would make it fail.
    void ExpectOneLine(const std::wstring& component, const std::string& function, const std::wstring& message) {
        // An ASSERT and not an EXPECT, because it leaves this function when the count is wrong and
        // so keeps lines[0] from being read in an empty list. The calling test goes on.
        ASSERT_EQ(logger_->lines.size(), 1u);
        EXPECT_EQ(logger_->lines[0].component, component);
        EXPECT_EQ(logger_->lines[0].function, function);
        EXPECT_EQ(logger_->lines[0].level, 4000u);
        EXPECT_EQ(logger_->lines[0].message, message);
    }

    // GoogleTest creates a new fixture object for each test, so each one starts with an empty list
    // of lines.
    boost::shared_ptr<RecordingLogger> logger_ = boost::make_shared<RecordingLogger>();
};

TEST_F(LoggingTextForms, DefinitionsLocationTypeLogsAnUnknownNumberAndGivesEmptyText) {
    using Location = CorvaneCommon::DefinitionsLocationType;
    // The known value comes first. If it logged anything, the next line would show it, and the
    // count in ExpectOneLine would be wrong as well.
    EXPECT_EQ(Location::ToString(Location::loc3), L"loc3");
    EXPECT_TRUE(logger_->lines.empty());

    EXPECT_EQ(Location::ToString(Number<Location::Enum>(3)), L"");
    // The component is that of the updater although the function belongs to CorvaneCommon, so the
    // two texts are checked separately. The number appears in the message as type=3.
    ExpectOneLine(L"CorvaneDefinitionsUpdater", "CorvaneCommon::DefinitionsLocationType::ToString",
                  L"unknown defs location type. type=3");
}

TEST_F(LoggingTextForms, UpdaterModeLogsAnUnknownNumberAndGivesEmptyText) {
    using Mode = CorvaneDefinitionsUpdater::Mode;
    EXPECT_EQ(Mode::ToString(Mode::Automatic), L"Automatic");
    EXPECT_TRUE(logger_->lines.empty());

    EXPECT_EQ(Mode::ToString(Number<Mode::Enum>(2)), L"");
    // This message does not contain the number, unlike the other two that are tested here.
    ExpectOneLine(L"CorvaneDefinitionsUpdater", "CorvaneDefinitionsUpdater::Mode::ToString", L"unknown mode");
}

TEST_F(LoggingTextForms, ProtectionStatusLogsAnUnknownNumberAndGivesEmptyText) {
    using Status = Kernel::ProtectionStatus;
    EXPECT_EQ(Status::ToString(Status::Inactive), L"Inactive");
    EXPECT_TRUE(logger_->lines.empty());

    // A negative number shows that the message prints it with its sign, as -5, and not as a large
    // unsigned value.
    EXPECT_EQ(Status::ToString(Number<Status::Enum>(-5)), L"");
    ExpectOneLine(L"CorvaneDesktop", "CorvaneServiceKernel::ProtectionStatus::ToString",
                  L"Unknown protection status. Status: -5");
}

// Without a logger the text forms still answer.
TEST(TextFormsWithoutLogger, UnknownNumberGivesEmptyText) {
    // Clears the shared holder itself and so does not depend on which tests ran before it. The
    // number 3 is the one that writes a line in LoggingTextForms, so this call reaches the logging
    // path with no logger present.
    Logger::LoggerHolder::Instance().Set(nullptr);
    EXPECT_EQ(CorvaneCommon::DefinitionsLocationType::ToString(Number<CorvaneCommon::DefinitionsLocationType::Enum>(3)),
              L"");
}

}  // namespace
