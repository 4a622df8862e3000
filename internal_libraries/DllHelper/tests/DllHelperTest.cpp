/*
 * Loads small test libraries at run time and checks how names map to files, how loading and
 * binding fail, how a module is made, and how a weak holder becomes a strong one. Loader and
 * binding errors are expected as ExceptionHelper::Windows, an empty holder or missing parameters
 * as ExceptionHelper::Exception. The test libraries keep their counters and switches in their own
 * statics, so a test holds a library for as long as it reads them.
 */
#include "DllHelper/Dll.h"
#include "DllHelper/Module.h"
#include "TestModule.h"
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
    // The suffix is compared in lower case and the folder is kept: "scan.DLL" loses its last four
    // characters, and "scan" becomes "libscan.so".
    EXPECT_EQ(DllHelper::LibraryFileName("/opt/x/scan.DLL"), "/opt/x/libscan.so");
    // The last four characters are "so.1", not ".dll", so the name passes through unchanged.
    EXPECT_EQ(DllHelper::LibraryFileName("/opt/x/libz.so.1"), "/opt/x/libz.so.1");
    EXPECT_EQ(DllHelper::LibraryPath("MarkupFrame.dll"),
              ProcessHelper::Process::ExecutablePath().parent_path() / "libMarkupFrame.so");
}

TEST(DllHelper, LoadsByBareNameFromTheProgramsFolderAndCallsEntryPoints) {
    // Declared before the entry points and objects, so it is destroyed after them; DllFunction
    // itself does not keep the library loaded.
    auto dll = boost::make_shared<DllHelper::Dll>("DllHelperTestLibrary.dll");
    const DllFunction<boost::intrusive_ptr<ITestObject>(int)> create(dll, "CreateTestObject");
    // The pointer spelling needs the second template argument 1, which picks the specialization
    // that inherits the plain one's binding and call.
    const DllFunction<int (*)(), 1> destroyed(dll, "DestroyedObjects");
    {
        boost::intrusive_ptr<ITestObject> object = create(42);
        EXPECT_EQ(object->Value(), 42);
        // The copy raises the count from 1 to 2 and the reset lowers it to 1, so nothing is
        // destroyed until the block ends.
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
        // The error carries the mapped path that was handed to the loader, not the name the caller
        // gave.
        EXPECT_EQ(std::string(e.what()), (folder.Path() / "libCorvaneMissing.so").string());
        EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(e), static_cast<std::uint32_t>(ENOENT));
    }
    // Written under the mapped name, so that "Broken.dll" finds a file that exists but cannot be
    // loaded.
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
        // The holder is checked before any lookup, and the exception's text is the entry point's
        // name.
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

// The module is made as the kernel makes it: the fill reaches the parameters before the director is made from them.
TEST(DllHelper, CreateModuleFillsTheParametersBeforeMakingTheDirector) {
    const auto library = boost::make_shared<DllHelper::Dll>("DllHelperTestModule.dll");
    const auto filled = DllHelper::CreateModule<ITestParameters, ITestDirector>(
        library, [](ITestParameters& parameters) { parameters.Value(7); });
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->Value(), 7);
    // An empty fill is skipped. Each call makes new parameters, so the 7 from above does not carry
    // over and the director sees the initial -1.
    const auto unfilled = DllHelper::CreateModule<ITestParameters, ITestDirector>(library);
    ASSERT_TRUE(unfilled);
    EXPECT_EQ(unfilled->Value(), -1);
}

// A library that is no module, or only part of one, fails as binding its entry point fails, before anything of
// it runs; parameters the library does not give are an error, never a fill of nothing.
TEST(DllHelper, CreateModuleFailures) {
    // Held across the cases, so that what the module counted is still there after them.
    const auto incomplete = boost::make_shared<DllHelper::Dll>("DllHelperTestIncompleteModule.dll");
    bool filled = false;
    // Shared by all the failing cases below; the flag is checked once at the end to show that none
    // of them reached the fill.
    const std::function<void(ITestParameters&)> fill = [&](ITestParameters&) { filled = true; };
    // The first library lacks both entry points, and the one bound first is reported; the second
    // lacks only "CreateDirector".
    const struct {
        const char* library;
        const char* missing;
    } cases[] = {{"DllHelperTestLibrary.dll", "CreateParameters"},
                 {"DllHelperTestIncompleteModule.dll", "CreateDirector"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        const auto library = boost::make_shared<DllHelper::Dll>(c.library);
        try {
            DllHelper::CreateModule<ITestParameters, ITestDirector>(library, fill);
            ADD_FAILURE() << "a module was made without " << c.missing;
        } catch (const ExceptionHelper::Windows& e) {
            EXPECT_STREQ(e.what(), c.missing);
            EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(e), static_cast<std::uint32_t>(ENOENT));
        }
    }
    // This reads the same mapped library the loop used, so 0 shows that "CreateParameters" was
    // found there but not called.
    EXPECT_EQ(DllFunction<int()>(incomplete, "ParametersMade")(), 0);

    try {
        DllHelper::CreateModule<ITestParameters, ITestDirector>(boost::shared_ptr<DllHelper::Dll>(), fill);
        ADD_FAILURE() << "a module was made without a library";
    } catch (const ExceptionHelper::Windows&) {
        ADD_FAILURE() << "an empty holder is not an operating-system failure";
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "CreateParameters");
    }

    const auto library = boost::make_shared<DllHelper::Dll>("DllHelperTestModule.dll");
    DllFunction<void(bool)>(library, "ParametersMissing")(true);
    try {
        DllHelper::CreateModule<ITestParameters, ITestDirector>(library, fill);
        ADD_FAILURE() << "a module was made without parameters";
    } catch (const ExceptionHelper::Exception& e) {
        EXPECT_STREQ(e.what(), "CreateParameters returned no parameters");
    }
    // The switch lives in the library, which may stay mapped after this test, so it is put back
    // for later users.
    DllFunction<void(bool)>(library, "ParametersMissing")(false);
    EXPECT_FALSE(filled);
}

TEST(DllHelper, SharedFromWeak) {
    auto dll = boost::make_shared<DllHelper::Dll>("DllHelperTestLibrary.dll");
    boost::weak_ptr<DllHelper::Dll> weak = dll;
    // The strong holder made here is a temporary that ends with the statement, so the reset below
    // drops the last one and the weak holder expires.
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
