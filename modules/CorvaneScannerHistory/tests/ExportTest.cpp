// The XML export of a report, checked byte for byte against files written out by hand.

#include "HistoryTestSupport.h"

#include "CorvaneTestSupport/SmallFileSystem.h"
#include "CorvaneTestSupport/Thrown.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>
#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ScannerHistoryTests {
namespace {

using CorvaneAntiMalwareEngine::ObjectStatus;
using CorvaneAntiMalwareEngine::ObjectType;
using CorvaneAntiMalwareEngine::ScanAction;
using CorvaneAntiMalwareEngine::ThreatType;
using CorvaneTestSupport::ReadFile;
using CorvaneTestSupport::WriteFile;
using ::testing::IsEmpty;

const boost::filesystem::path Expected(const char* name) {
    return boost::filesystem::path(CORVANE_SCANNER_HISTORY_TEST_DATA) / name;
}

class ExportTest : public HistoryTest {
  protected:
    ExportTest() : director_(MakeDirector()), reports_(director_->Reports()) {}

    void AddObject(CorvaneScannerHistory::IReport& report, ObjectType::Enum type, const std::wstring& path,
                   const std::wstring& parents, const std::wstring& inner, ObjectStatus::Enum status,
                   ThreatType::Enum threat, const std::wstring& name) {
        const auto object = report.InfectedObjects()->Add();
        object->ObjectType(type);
        object->ObjectPath(path);
        object->ParentContainers(parents);
        object->InnerObject(inner);
        object->ObjectStatus(status);
        object->ThreatType(threat);
        object->ThreatName(name);
        object->ScanAction(ScanAction::QuarMoveArch);
    }

    boost::intrusive_ptr<CorvaneScannerHistory::IDirector> director_;
    boost::intrusive_ptr<CorvaneScannerHistory::IReports> reports_;
};

// Markup characters are escaped, tab and line ends written as references, other text as UTF-8; a value without
// a text is an empty attribute; a file name byte that is not UTF-8 becomes the private-use character that stands
// for it (U+E0FF for 0xFF).
TEST_F(ExportTest, ReportWithDetections) {
    const auto report = reports_->Add();
    report->ScanMode(CorvaneCommon::ScanMode::Automatic);
    report->ScanType(CorvaneCommon::ScanType::ContextMenu);
    report->StartTime(L"20240102T030405");
    report->EndTime(L"20240102T031005.250000");
    report->Locked(false);
    AddObject(*report, ObjectType::File, L"/home/user/Downloads/eicar.com", L"", L"", ObjectStatus::Infected,
              ThreatType::Virus, L"Eicar-Test-Signature");
    AddObject(*report, ObjectType::File, L"/home/user/mail/a&b \"quoted\" <x>.zip", L"/home/user/mail/a.zip",
              L"it's\tnew\nline.exe", ObjectStatus::Deleted, ThreatType::Adware, L"Adware & Co \"Tool\"");
    AddObject(*report, static_cast<ObjectType::Enum>(9), L"/home/\u00e9l\u00e8ve/\U0001F600\xDCFF.exe", L"", L"",
              static_cast<ObjectStatus::Enum>(12), ThreatType::Spam, L"");
    // Another report's detection stays out of this report's file.
    AddObject(*FinishedReport(*reports_), ObjectType::File, L"/elsewhere", L"", L"", ObjectStatus::Infected,
              ThreatType::Virus, L"Other");

    const boost::filesystem::path file = folder_.Path() / "Corvane_Report.xml";
    WriteFile(file, std::string(4096, 'x'));
    reports_->Export(report->Id(), file);
    EXPECT_EQ(ReadFile(Expected("ReportWithDetections.xml")), ReadFile(file));
    EXPECT_THAT(Lines(), IsEmpty());
}

// A scan that never ended, without detections.
TEST_F(ExportTest, ReportWithoutDetections) {
    const auto report = reports_->Add();
    report->StartTime(L"20240102T030405");
    const boost::filesystem::path file = folder_.Path() / "empty.xml";
    reports_->Export(report->Id(), file);
    EXPECT_EQ(ReadFile(Expected("ReportWithoutDetections.xml")), ReadFile(file));
}

TEST_F(ExportTest, MissingReportWritesNoFile) {
    const boost::filesystem::path file = folder_.Path() / "none.xml";
    reports_->Export(0, file);
    reports_->Export(42, file);
    EXPECT_FALSE(boost::filesystem::exists(file));
    EXPECT_EQ(1u, Logged(Logger::LevelError, L"No report. Id: 0").size());
    EXPECT_EQ(1u, Logged(Logger::LevelError, L"No report. Id: 42").size());
    EXPECT_EQ("CorvaneScannerHistory::Detail::ReportsImpl<struct CorvaneScannerHistory::IReports>::Export",
              Lines().back().function);
}

// The service writes where a client asked: a link in the file's place is refused, not followed, and a file
// that cannot be written is reported in the log.
TEST_F(ExportTest, FileThatCannotBeWrittenIsLoggedAndNothingIsFollowed) {
    const auto report = FinishedReport(*reports_);
    const boost::filesystem::path target = folder_.Path() / "precious";
    WriteFile(target, "keep me");
    const boost::filesystem::path link = folder_.Path() / "link.xml";
    boost::filesystem::create_symlink(target, link);

    // Each is thrown to the caller, who must not tell its user the report was saved.
    EXPECT_EQ(CorvaneTestSupport::Thrown([&] { reports_->Export(report->Id(), link); }),
              "Couldn't open file. Path: " + link.string());
    EXPECT_EQ(
        CorvaneTestSupport::Thrown([&] { reports_->Export(report->Id(), folder_.Path() / "missing" / "report.xml"); }),
        "Couldn't open file. Path: " + (folder_.Path() / "missing" / "report.xml").string());

    EXPECT_EQ("keep me", ReadFile(target));
    EXPECT_FALSE(boost::filesystem::exists(folder_.Path() / "missing"));
    EXPECT_EQ(2u, Logged(Logger::LevelError, L"Couldn't open file. Path: ").size());
}

// Whether every character of the document, and every character reference in it, is one XML 1.0 allows
// (#x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]): a document that breaks this is
// refused whole by a conforming parser.
bool IsXml10Char(std::uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

::testing::AssertionResult CarriesOnlyXml10Characters(const std::string& document) {
    const std::wstring text = StringHelper::ToWide(document);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsXml10Char(static_cast<std::uint32_t>(text[i])))
            return ::testing::AssertionFailure() << "character " << static_cast<std::uint32_t>(text[i]) << " at " << i;
        if (text.compare(i, 2, L"&#") != 0) continue;
        const std::size_t end = text.find(L';', i);
        const bool hex = text.compare(i, 3, L"&#x") == 0;
        const std::wstring digits = text.substr(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2));
        const auto code = static_cast<std::uint32_t>(std::stoul(digits, nullptr, hex ? 16 : 10));
        if (!IsXml10Char(code)) return ::testing::AssertionFailure() << "reference to " << code << " at " << i;
    }
    return ::testing::AssertionSuccess();
}

// The reading of the export's private-use characters back into the text they stand for.
std::wstring ReadBack(const std::wstring& exported) {
    std::wstring text;
    for (std::size_t i = 0; i < exported.size(); ++i) {
        const auto code = static_cast<std::uint32_t>(exported[i]);
        if (code == 0xE020 && i + 1 < exported.size())
            text += exported[++i];
        else if (code >= 0xE000 && code < 0xE020)
            text += static_cast<wchar_t>(code - 0xE000);
        else if (code == 0xE07E || code == 0xE07F)
            text += static_cast<wchar_t>(0xFFFE + code - 0xE07E);
        else if (code >= 0xE080 && code <= 0xE0FF)
            text += static_cast<wchar_t>(0xDC00 + code - 0xE000);
        else
            text += exported[i];
    }
    return text;
}

// Control characters in file names (any user can make "a\x01b" or a name with ESC in it) would be written as
// references XML 1.0 forbids, and every parser would refuse the whole report. They, and what else XML cannot
// carry, are written as private-use characters that read back to the very name; the tab stays a reference.
TEST_F(ExportTest, ANameWithControlCharactersStaysReadableAndReadsBackExactly) {
    const auto report = FinishedReport(*reports_);
    std::wstring all;
    for (wchar_t c = 1; c < 0x20; ++c) all += c;
    const std::vector<std::wstring> names = {
        L"/tmp/a\x01b",
        L"/tmp/\x1b[31mred\x1b[0m.exe",
        L"/tmp/" + all,
        L"/tmp/\xDC80\xDCFF byte\xFFFE\xFFFF",
        // The private-use characters themselves, so the reading back stays exact.
        L"/tmp/\xE000\xE020\xE07E\xE0FF\xE100",
    };
    for (const std::wstring& name : names)
        AddObject(*report, ObjectType::File, name, L"", L"\x02inner", ObjectStatus::Infected, ThreatType::Virus,
                  L"Threat\x7f\x1f");

    const boost::filesystem::path file = folder_.Path() / "controls.xml";
    reports_->Export(report->Id(), file);
    const std::string document = ReadFile(file);
    EXPECT_TRUE(CarriesOnlyXml10Characters(document));
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(document.c_str(), pugi::parse_default | pugi::parse_declaration));
    std::vector<std::wstring> paths;
    for (const pugi::xml_node object : parsed.child("Summary").child("InfectedObjects").children("InfectedObject")) {
        paths.push_back(ReadBack(StringHelper::ToWide(object.attribute("ObjectPath").value())));
        EXPECT_EQ(ReadBack(StringHelper::ToWide(object.attribute("InnerObject").value())), L"\x02inner");
        EXPECT_EQ(ReadBack(StringHelper::ToWide(object.attribute("ThreatName").value())), L"Threat\x7f\x1f");
    }
    EXPECT_EQ(paths, names);
    // The tab is still the reference it always was.
    EXPECT_NE(document.find("&#09;"), std::string::npos);
}

// A full disk (or any failed write) must not cost the user the file that was there: the export is written in
// whole, and flushed, before it takes the file's place. Root-only: a small file system of the test's own, in a
// mount namespace of a thread of the test's own, holds the destination.
TEST_F(ExportTest, AnExportThatCannotBeWrittenLeavesTheFileThatWasThere) {
    const auto report = FinishedReport(*reports_);
    for (int i = 0; i < 200; ++i)
        AddObject(*report, ObjectType::File,
                  L"/home/user/a rather long path to make the report big/" + std::to_wstring(i) + L".exe", L"", L"",
                  ObjectStatus::Infected, ThreatType::Virus, L"Eicar-Test-Signature");
    CorvaneTestSupport::SmallFileSystem small(folder_.Path() / "small", 64 * 1024);
    if (!small.Mounted()) GTEST_SKIP() << small.Why();
    small.Run([&](const boost::filesystem::path& root) {
        const boost::filesystem::path file = root / "Corvane_Report.xml";
        WriteFile(file, "the previous export");
        // Fill what is left, so the new document cannot be written.
        small.Fill(root / "filler");
        // Thrown with its errno, so whoever asked is told the disk is full.
        try {
            reports_->Export(report->Id(), file);
            ADD_FAILURE() << "a failed export was not thrown";
        } catch (const std::exception& error) {
            EXPECT_EQ(CorvaneCommon::StoreFailureReason(error), "the service's data disk is full") << error.what();
        }
        EXPECT_EQ(ReadFile(file), "the previous export");
        EXPECT_EQ(1u, Logged(Logger::LevelError, L"Couldn't write file. Path: ").size() +
                          Logged(Logger::LevelError, L"Couldn't open file. Path: ").size());
        // No half-written file stays behind.
        std::size_t entries = 0;
        for (const auto& entry : boost::filesystem::directory_iterator(root)) {
            (void)entry;
            ++entries;
        }
        EXPECT_EQ(entries, 2u);
    });
}

}  // namespace
}  // namespace ScannerHistoryTests
