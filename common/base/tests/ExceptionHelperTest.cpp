/*
 * Checks what the ExceptionHelper types carry from a throw to its handler: the message, the
 * location that BOOST_THROW_EXCEPTION attaches, and the error value read back with
 * boost::get_error_info. ThrowWindows is the common thrower for the tests of rethrowing on another
 * thread and of the diagnostic text. The tests that construct Windows or Com objects directly look
 * only at message and error, since without a throw no location is attached.
 */
#include "ExceptionHelper/Exception.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception_ptr.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

// The throw stands four lines below: blank line, signature, errno, throw. Adding or removing a
// line between them breaks the exact location check unless the 4 changes too.
const int ThrowWindowsLine = __LINE__ + 4;

[[noreturn]] void ThrowWindows() {
    // The one-argument constructor takes its error from errno, so this must come just before it.
    // ENOENT is 2 on Linux, which the diagnostic test finds as "] = 2".
    errno = ENOENT;
    BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("Couldn't open process"));
}

TEST(ExceptionHelper, ThrownExceptionCarriesMessageAndLocation) {
    try {
        BOOST_THROW_EXCEPTION(ExceptionHelper::Exception("SHGetFolderPath FAILED"));
    } catch (const boost::exception& e) {
        // boost::exception has no what(), so this casts across to std::exception; the reference
        // form throws std::bad_cast if the thrown type lacked that base.
        EXPECT_STREQ(dynamic_cast<const std::exception&>(e).what(), "SHGetFolderPath FAILED");
        ASSERT_NE(boost::get_error_info<boost::throw_function>(e), nullptr);
        // gtest compiles each test into a member function named TestBody, so that is the name the
        // throw records.
        EXPECT_NE(std::string(*boost::get_error_info<boost::throw_function>(e)).find("TestBody"), std::string::npos);
        EXPECT_EQ(std::string(*boost::get_error_info<boost::throw_file>(e)),
                  "common/base/tests/ExceptionHelperTest.cpp");
        EXPECT_GT(*boost::get_error_info<boost::throw_line>(e), 0);
        // A plain exception carries no operating-system error.
        EXPECT_EQ(boost::get_error_info<ExceptionHelper::ErrorInfo>(e), nullptr);
    }
}

TEST(ExceptionHelper, WindowsAttachesErrorEvenWhenZero) {
    errno = 0;
    const ExceptionHelper::Windows zero("x");
    // A pointer that is not null shows the error is attached; its value of 0 is a separate matter.
    ASSERT_NE(boost::get_error_info<ExceptionHelper::ErrorInfo>(zero), nullptr);
    EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(zero), 0u);

    const ExceptionHelper::Windows explicitError("y", EACCES);
    EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(explicitError), static_cast<std::uint32_t>(EACCES));
}

TEST(ExceptionHelper, CopiesShareAttachedValues) {
    ExceptionHelper::Windows original("x", 5);
    ExceptionHelper::Windows copy(original);
    EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(copy), 5u);
    EXPECT_STREQ(copy.what(), "x");
}

TEST(ExceptionHelper, RethrownOnAnotherThreadKeepsTypeMessageLocationAndError) {
    boost::exception_ptr captured;
    std::thread worker([&] {
        try {
            ThrowWindows();
        } catch (...) {
            // Has to be called inside the handler. The worker writes captured and the test reads
            // it only after join, so no lock is needed.
            captured = boost::current_exception();
        }
    });
    worker.join();
    ASSERT_TRUE(captured);
    try {
        boost::rethrow_exception(captured);
        FAIL() << "nothing rethrown";
    } catch (const ExceptionHelper::Windows& e) {
        EXPECT_STREQ(e.what(), "Couldn't open process");
        EXPECT_EQ(*boost::get_error_info<ExceptionHelper::ErrorInfo>(e), static_cast<std::uint32_t>(ENOENT));
        EXPECT_NE(std::string(*boost::get_error_info<boost::throw_function>(e)).find("ThrowWindows"),
                  std::string::npos);
        EXPECT_EQ(std::string(*boost::get_error_info<boost::throw_file>(e)),
                  "common/base/tests/ExceptionHelperTest.cpp");
        EXPECT_EQ(*boost::get_error_info<boost::throw_line>(e), ThrowWindowsLine);
    }
}

TEST(ExceptionHelper, DiagnosticTextNamesLocationTypeMessageAndError) {
    try {
        ThrowWindows();
    } catch (...) {
        const std::string text = boost::current_exception_diagnostic_information();
        EXPECT_NE(text.find("Throw in function"), std::string::npos) << text;
        EXPECT_NE(text.find("Dynamic exception type: "), std::string::npos) << text;
        EXPECT_NE(text.find("ExceptionHelper::Windows"), std::string::npos) << text;
        EXPECT_NE(text.find("std::exception::what: Couldn't open process"), std::string::npos) << text;
        EXPECT_NE(text.find("TagError"), std::string::npos) << text;
        EXPECT_NE(text.find("] = 2"), std::string::npos) << text;
    }
}

TEST(ExceptionHelper, ComMessageIsTheErrorTextInUtf8) {
    // U+00E9 lies above 0x7F, so UTF-8 needs two bytes for it: C3 A9.
    const ExceptionHelper::Com error(ExceptionHelper::ComError{-2147417850, L"Cannot change thread mode \u00e9"});
    EXPECT_STREQ(error.what(), "Cannot change thread mode \xc3\xa9");
    const auto* attached = boost::get_error_info<ExceptionHelper::ErrorInfoCom>(error);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->code, -2147417850);
}

}  // namespace
