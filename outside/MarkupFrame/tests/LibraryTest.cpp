// The libraries as the programs bind them: every entry point by name, and one error naming what is missing.

#include "MarkupFrameTestSupport.h"

#include "ExceptionHelper/Exception.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>

namespace MarkupFrameTest {
namespace {

// Binding is done with the placeholder signature void(), which is enough to look a name up; the
// bound functions are not called here, so their real signatures do not matter.
TEST(LibraryTest, EveryLibraryExportsTheEntryPointsTheProgramsBind) {
    const struct {
        const char* library;
        std::vector<const char*> entryPoints;
    } cases[] = {
        {CORVANE_MARKUPFRAME_LIBRARY, {"GetFactory", "SetLoggerInstance", "GetTestDriver"}},
        {CORVANE_VAULTRIX_LIBRARY, {"GetStorage"}},
        {CORVANE_LOCALIZATION_LIBRARY, {"CreateParameters", "CreateDirector"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        const auto dll = boost::make_shared<DllHelper::Dll>(c.library);
        for (const char* name : c.entryPoints) EXPECT_NO_THROW((DllHelper::Detail::DllFunction<void()>(dll, name)));
        // A name the library does not export is one error naming it, with the error code attached.
        try {
            // The wrong name is one letter longer than the storage library's real export, so a
            // lookup that matched only the beginning of a name would be caught there.
            DllHelper::Detail::DllFunction<void()>(dll, "GetStorages");
            ADD_FAILURE() << "a missing entry point was bound";
        } catch (const ExceptionHelper::Windows& error) {
            EXPECT_STREQ(error.what(), "GetStorages");
            EXPECT_TRUE(boost::get_error_info<ExceptionHelper::ErrorInfo>(error));
        }
    }
}

TEST(LibraryTest, AMissingLibraryIsOneErrorNamingItsFile) {
    CorvaneTestSupport::TemporaryFolder folder;
    for (const char* name : {"MarkupFrame.dll", "Vaultrix.dll", "Localization.dll"}) {
        SCOPED_TRACE(name);
        try {
            // The folder is created for this test, so loading from it has to fail even where the
            // real libraries are installed.
            DllHelper::Dll dll(folder.Path() / name);
            ADD_FAILURE() << "a missing library was loaded";
        } catch (const ExceptionHelper::Windows& error) {
            // The error carries the full path with the file name that LibraryFileName makes of the
            // given name, so the expected text is built through the same function instead of being
            // spelled out.
            const std::string file = DllHelper::LibraryFileName(name).string();
            EXPECT_EQ(error.what(), (folder.Path() / file).string());
        }
    }
}

TEST(LibraryTest, TheTestDriverServesOnlyFactoriesOfItsLibrary) {
    Library& library = Library::Instance();
    // A null factory is refused with an exception, not answered with a null driver.
    EXPECT_THROW(library.Driver(nullptr), ExceptionHelper::Exception);
    const intrusive_ptr<IFactory> first = library.NewFactory();
    const intrusive_ptr<IFactory> second = library.NewFactory();
    // Each factory is a world of its own.
    EXPECT_NE(first->GetGuiLoop(), second->GetGuiLoop());
    // Asking one factory twice must give the same object, or the inequality above would prove
    // nothing about separate factories.
    EXPECT_EQ(first->GetGuiLoop(), first->GetGuiLoop());
    EXPECT_EQ(first->GetResources(), first->GetResources());
    EXPECT_TRUE(library.Driver(first));
}

}  // namespace
}  // namespace MarkupFrameTest
