#include "DllHelper/Dll.h"
#include "TestObject.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <boost/exception/get_error_info.hpp>
#include <boost/make_shared.hpp>

namespace {

using DllHelper::Detail::DllFunction;

TEST(DllHelper, MapsTheSuitesLibraryNamesToFiles) {
    EXPECT_EQ(DllHelper::LibraryFileName("CorvaneScanner.dll"), "libCorvaneScanner.so");
    EXPECT_EQ(DllHelper::LibraryFileName("CorvaneRealTimeProtectionHistory.dll"),
              "libCorvaneRealTimeProtectionHistory.so");
    EXPECT_EQ(DllHelper::LibraryFileName("/opt/x/scan.DLL"), "/opt/x/libscan.so");
    EXPECT_EQ(DllHelper::LibraryFileName("/opt/x/libz.so.1"), "/opt/x/libz.so.1");
    EXPECT_EQ(DllHelper::LibraryPath("MarkupFrame.dll"),
              ProcessHelper::Process::ExecutablePath().parent_path() / "libMarkupFrame.so");
}

TEST(DllHelper, LoadsByBareNameFromTheProgramsFolderAndCallsEntryPoints) {
    auto dll = boost::make_shared<DllHelper::Dll>("DllHelperTestLibrary.dll");
    const DllFunction<boost::intrusive_ptr<ITestObject>(int)> create(dll, "CreateTestObject");
    const DllFunction<int (*)(), 1> destroyed(dll, "DestroyedObjects");
    {
        boost::intrusive_ptr<ITestObject> object = create(42);
        EXPECT_EQ(object->Value(), 42);
        boost::intrusive_ptr<ITestObject> second = object;
        object.reset();
        EXPECT_EQ(destroyed(), 0);
    }
    // The last holder's release deleted the object inside the library that made it.
    EXPECT_EQ(destroyed(), 1);
}

TEST(DllHelper, LoadFailureNamesThePathAndTheError) {
    CorvaneTestSupport::TemporaryFolder folder;
    const auto missing = folder.Path() / "CorvaneMissing.dll";
    try {
        DllHelper::Dll dll(missing);
        FAIL();
    } catch (const ExceptionHelper::Windows& e) {
        EXPECT_EQ(std::string(e.what()), (folder.Path() / "libCorvaneMissing.so").string());
        EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(e), static_cast<std::uint32_t>(ENOENT));
    }
    CorvaneTestSupport::WriteFile(folder.Path() / "libBroken.so", "not a library");
    try {
        DllHelper::Dll dll(folder.Path() / "Broken.dll");
        FAIL();
    } catch (const ExceptionHelper::Windows& e) {
        EXPECT_NE(boost::get_error_info<DllHelper::LoaderMessage>(e), nullptr);
    }
}

TEST(DllHelper, BindingFailures) {
    try {
        DllFunction<int()> f(boost::shared_ptr<DllHelper::Dll>(), "CreateParameters");
        FAIL();
    } catch (const ExceptionHelper::Windows&) {
        FAIL() << "an empty holder is not an operating-system failure";
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "CreateParameters");
    }
    auto dll = boost::make_shared<DllHelper::Dll>("DllHelperTestLibrary.dll");
    try {
        DllFunction<int()> f(dll, "CreateDirector");
        FAIL();
    } catch (const ExceptionHelper::Windows& e) {
        EXPECT_STREQ(e.what(), "CreateDirector");
    }
}

TEST(DllHelper, SharedFromWeak) {
    auto dll = boost::make_shared<DllHelper::Dll>("DllHelperTestLibrary.dll");
    boost::weak_ptr<DllHelper::Dll> weak = dll;
    EXPECT_EQ(DllHelper::Converter::SharedFromWeak(weak), dll);
    dll.reset();
    try {
        DllHelper::Converter::SharedFromWeak(weak);
        FAIL();
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "Couldn't create dll shared ptr from weak ptr");
    }
}

}  // namespace
