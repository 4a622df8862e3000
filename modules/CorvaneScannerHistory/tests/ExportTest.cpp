// The XML export of a report, checked byte for byte against files written out by hand.

#include "HistoryTestSupport.h"

#include <boost/filesystem/operations.hpp>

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

// Markup characters are escaped, control characters written as references, other text as UTF-8; a value
// without a text is an empty attribute; a file name byte that is not UTF-8 becomes U+FFFD.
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

    reports_->Export(report->Id(), link);
    reports_->Export(report->Id(), folder_.Path() / "missing" / "report.xml");

    EXPECT_EQ("keep me", ReadFile(target));
    EXPECT_FALSE(boost::filesystem::exists(folder_.Path() / "missing"));
    EXPECT_EQ(2u, Logged(Logger::LevelError, L"Couldn't open file. Path: ").size());
}

}  // namespace
}  // namespace ScannerHistoryTests
