// The machine identifier: what is read from the identifier file, and what is derived from it to leave the machine.
#include "CorvaneTestSupport/TemporaryFolder.h"
#include "PlatformSystem/System.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

namespace {

using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;

TEST(MachineUuid, ReadsTheIdentifierFileAsAnUpperCaseUuid) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // no file at all when empty
        std::string expected;
    };
    const Case cases[] = {
        {"valid", std::string("0123456789abcdef0123456789abcdef\n"), "01234567-89AB-CDEF-0123-456789ABCDEF"},
        {"without end of line", std::string("fedcba9876543210fedcba9876543210"),
         "FEDCBA98-7654-3210-FEDC-BA9876543210"},
        {"upper-case hex", std::string("0123456789ABCDEF0123456789ABCDEF\n"), "01234567-89AB-CDEF-0123-456789ABCDEF"},
        {"too short", std::string("0123456789abcdef0123456789abcde\n"), ""},
        {"too long", std::string("0123456789abcdef0123456789abcdef0\n"), ""},
        {"not hex", std::string("0123456789abcdef0123456789abcdeg\n"), ""},
        {"uninitialized", std::string("uninitialized\n"), ""},
        {"empty", std::string(), ""},
        {"missing", std::nullopt, ""},
    };
    TemporaryFolder folder;
    for (const Case& c : cases) {
        const auto path = folder.Path() / c.name;
        if (c.content) WriteFile(path, *c.content);
        EXPECT_EQ(Platform::System::MachineUuid(path.string()), c.expected) << c.name;
        EXPECT_EQ(Platform::System::ApplicationMachineUuid(path.string()).empty(), c.expected.empty()) << c.name;
    }
}

TEST(MachineUuid, APipeInPlaceOfTheFileIsUnreadableAndDoesNotWait) {
    TemporaryFolder folder;
    const auto path = folder.Path() / "machine-id";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(Platform::System::MachineUuid(path.string()), "");
    EXPECT_EQ(Platform::System::ApplicationMachineUuid(path.string()), "");
}

TEST(ApplicationMachineUuid, IsAStableUuidThatDiffersFromTheRawIdentifier) {
    TemporaryFolder folder;
    const auto first = folder.Path() / "first";
    const auto second = folder.Path() / "second";
    WriteFile(first, "0123456789abcdef0123456789abcdef\n");
    WriteFile(second, "0123456789abcdef0123456789abcdee\n");

    const std::string derived = Platform::System::ApplicationMachineUuid(first.string());
    // Upper-case 8-4-4-4-12 with version 4 and the variant bits 10.
    EXPECT_TRUE(
        std::regex_match(derived, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << derived;
    EXPECT_EQ(Platform::System::ApplicationMachineUuid(first.string()), derived);
    EXPECT_NE(derived, Platform::System::MachineUuid(first.string()));
    // Nothing of the raw identifier shows through, and a neighbouring identifier gives an unrelated result.
    EXPECT_EQ(derived.find("0123"), std::string::npos);
    EXPECT_NE(Platform::System::ApplicationMachineUuid(second.string()), derived);
    // The same key in every program and every release: a known value keeps it from changing unnoticed.
    EXPECT_EQ(derived, "BCD76862-7D78-459D-9F19-83A2016AF9D8");
}

}  // namespace
