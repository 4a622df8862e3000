// The incompatibles module over the real OEM uninstall library and over vendor libraries that misbehave: which
// folder's library is used, what is listed, and what a failing or endless vendor library costs.

#include "CorvaneTestSupport/ScopedEnvironment.h"
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "Detection.h"
#include "DirectorImpl.h"
#include "Logger/LoggerHolder.h"
#include "ParametersImpl.h"
#include "RecordingLogger.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

extern "C" int OemUninstallHeaderLayoutFromC(void);

namespace IncompatiblesTests {
namespace {

namespace fs = boost::filesystem;
using CorvaneTestSupport::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Incompatibles : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::LoggerHolder::Instance().Set(logger_);
        fs::create_directories(program_);
        fs::create_directories(engine_);
    }
    void TearDown() override { Logger::LoggerHolder::Instance().Set(nullptr); }

    static void PutLibrary(const fs::path& folder, const char* library) {
        fs::create_symlink(library, folder / "libOEMUninstall.so");
    }

    boost::intrusive_ptr<CorvaneIncompatibles::Detail::DirectorImpl> Make() const {
        return DllHelper::Create<CorvaneIncompatibles::Detail::DirectorImpl>(
            DllHelper::Create<CorvaneIncompatibles::Detail::ParametersImpl>(),
            std::vector<fs::path>{program_, engine_});
    }

    static std::vector<std::wstring> Names(const CorvaneIncompatibles::IDirector& director) {
        std::vector<std::wstring> names;
        for (std::uint64_t index = 0; index < director.Count(); ++index) names.push_back(director.Item(index)->Text1());
        return names;
    }

    std::size_t Errors() const { return logger_->Find(Logger::LevelError, L"").size(); }

    const boost::shared_ptr<LoggerTests::RecordingLogger> logger_ = boost::make_shared<LoggerTests::RecordingLogger>();
    const CorvaneTestSupport::TemporaryFolder folder_;
    const fs::path program_ = folder_.Path() / "Corvane" / "11";
    const fs::path engine_ = folder_.Path() / "Antimalware Engine" / "3.0.129.0";
};

// The library only in the engine folder: that folder's library and description file are used. Products come in
// the file's order; the excluded name is left out, one that differs from it in case is not.
TEST_F(Incompatibles, ListsWhatTheEngineFoldersLibraryDetectsInTheFilesOrderWithoutTheExcludedName) {
    PutLibrary(engine_, CORVANE_OEM_LIBRARY);
    const fs::path status = folder_.Path() / "status";
    WriteFile(status,
              "Package: made-up-shield\nStatus: install ok installed\nVersion: 1\n\n"
              "Package: gone-guard\nStatus: deinstall ok config-files\n\n"
              "Package: never-there\nStatus: purge ok not-installed\n");
    const CorvaneTestSupport::ScopedEnvironment dpkg("CORVANE_DPKG_STATUS", status.string());
    WriteFile(folder_.Path() / "marker", "");
    WriteFile(engine_ / "detection.xml",
              "<detection>"
              "<product text1='Zeta Shield' text2='12' text3='Zeta Corp' number='3'><package name='made-up-shield'/>"
              "</product>"
              "<product text1='McAfee'><path name='/'/></product>"
              "<product text1='mcafee'><path name='/'/></product>"
              "<product text1='McAfee Plus'><path name='/'/></product>"
              "<product text1='Gone Guard'><package name='gone-guard'/></product>"
              "<product text1='Never There'><package name='never-there'/></product>"
              "<product text1='Alpha Path'><path name='/nowhere/at/all'/><path name='" +
                  (folder_.Path() / "marker").string() +
                  "'/></product>"
                  "<product text1='No Test'/>"
                  "</detection>");

    const auto director = Make();
    EXPECT_THAT(Names(*director), ElementsAre(L"Zeta Shield", L"mcafee", L"McAfee Plus", L"Alpha Path"));
    EXPECT_EQ(director->Count(), director->Count());
    const auto first = director->Item(0);
    EXPECT_EQ(first->Text2(), L"12");
    EXPECT_EQ(first->Text3(), L"Zeta Corp");
    EXPECT_EQ(first->Number(), 3);
    EXPECT_THROW(director->Item(director->Count()), std::out_of_range);
    // The program folder's missing library is the one failure.
    EXPECT_EQ(Errors(), 1u);
}

TEST_F(Incompatibles, NoLibraryAnywhereGivesTwoErrorLinesAndAnEmptyList) {
    const auto director = Make();
    EXPECT_EQ(director->Count(), 0u);
    EXPECT_EQ(Errors(), 2u);
}

// A description file the library refuses fails the candidate, with the reason, and lists nothing.
TEST_F(Incompatibles, AMalformedDescriptionFileFailsItsCandidate) {
    PutLibrary(engine_, CORVANE_OEM_LIBRARY);
    WriteFile(engine_ / "detection.xml", "<detection><product text1='x'>");
    const auto director = Make();
    EXPECT_EQ(director->Count(), 0u);
    EXPECT_EQ(logger_->Count(Logger::LevelError, L"Couldn't get product enum. Error: 13"), 1u);
}

int Counter(const char* library, const char* name) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return -1;
    const auto counter = reinterpret_cast<int (*)()>(::dlsym(handle, name));
    const int value = counter ? counter() : -1;
    ::dlclose(handle);
    return value;
}

// What a vendor library that misbehaves costs: never a crash, the enumeration always closed, the products read
// before a failure kept.
TEST_F(Incompatibles, AMisbehavingVendorLibraryCostsNoMoreThanItsOwnProducts) {
    struct Case {
        const char* what;
        const char* library;
        std::size_t count;
        const wchar_t* first;
        int closed;
        const wchar_t* error;
    };
    const Case cases[] = {
        {"null texts", CORVANE_FAKE_OEM_NULL_TEXTS, 1, L"", 1, nullptr},
        {"a result other than 0 and 6", CORVANE_FAKE_OEM_FAILING_NEXT, 1, L"Kept", 1, L"Error: 9"},
        {"an enumeration that never ends", CORVANE_FAKE_OEM_ENDLESS, CorvaneIncompatibles::Detail::MaxProducts,
         L"Again", 1, L"did not end"},
        {"an incomplete table", CORVANE_FAKE_OEM_INCOMPLETE, 0, nullptr, 0, L"the table is incomplete"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const CorvaneTestSupport::TemporaryFolder folder;
        const fs::path program = folder.Path() / "program";
        fs::create_directories(program);
        PutLibrary(program, row.library);
        logger_->Clear();
        const auto director =
            DllHelper::Create<CorvaneIncompatibles::Detail::DirectorImpl>(nullptr, std::vector<fs::path>{program});
        ASSERT_EQ(director->Count(), row.count);
        if (row.first) {
            EXPECT_EQ(director->Item(0)->Text1(), row.first);
        }
        if (row.count == 1 && row.first == std::wstring()) {
            EXPECT_EQ(director->Item(0)->Text2(), L"");
            EXPECT_EQ(director->Item(0)->Number(), 7);
        }
        EXPECT_EQ(Counter(row.library, "fake_oem_closed"), row.closed);
        if (row.error) {
            EXPECT_EQ(logger_->Count(Logger::LevelError, row.error), 1u);
        } else {
            EXPECT_EQ(Errors(), 0u);
        }
    }
}

// The files the root service has the library read: refused when they are links, no regular files or too large,
// or cannot be parsed, never crashing.
TEST_F(Incompatibles, TheLibraryRefusesLinksOtherFilesOversizedAndMalformedFiles) {
    const fs::path good = folder_.Path() / "good.xml";
    WriteFile(good, "<detection><product text1='A'><package name='a'/></product></detection>");
    const fs::path link = folder_.Path() / "link.xml";
    fs::create_symlink(good, link);
    const fs::path large = folder_.Path() / "large.xml";
    WriteFile(large, "<detection>" + std::string(OemUninstall::MaxDescriptionSize, ' ') + "</detection>");
    const fs::path longLine = folder_.Path() / "long-status";
    WriteFile(longLine, "Package: a\nDescription: " + std::string(OemUninstall::MaxStatusLine, 'x') + "\n");
    const fs::path statusLink = folder_.Path() / "status-link";
    fs::create_symlink(longLine, statusLink);

    EXPECT_THROW(OemUninstall::Detect(link.string()), OemUninstall::BadFile);
    EXPECT_THROW(OemUninstall::Detect(large.string()), OemUninstall::BadFile);
    EXPECT_THROW(OemUninstall::Detect(folder_.Path().string()), OemUninstall::BadFile);
    EXPECT_THROW(OemUninstall::Detect((folder_.Path() / "missing.xml").string()), OemUninstall::MissingFile);
    EXPECT_THROW(OemUninstall::InstalledPackages(longLine.string()), OemUninstall::BadFile);
    EXPECT_THROW(OemUninstall::InstalledPackages(statusLink.string()), OemUninstall::BadFile);
    EXPECT_TRUE(OemUninstall::InstalledPackages((folder_.Path() / "no-status").string()).empty());
    {
        const CorvaneTestSupport::ScopedEnvironment dpkg("CORVANE_DPKG_STATUS", statusLink.string());
        EXPECT_THROW(OemUninstall::Detect(good.string()), OemUninstall::BadFile);
    }
}

TEST(OemUninstallHeader, ACProgramSeesTheTablesLayout) { EXPECT_TRUE(OemUninstallHeaderLayoutFromC()); }

}  // namespace
}  // namespace IncompatiblesTests
