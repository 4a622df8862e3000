#include "OptionStore.h"

#include "VendorSdk/Minifilter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace Gzflt {
namespace {

std::int32_t SetText(OptionStore& store, std::uint32_t option, const std::u16string& text) {
    return store.SetText(option, text.c_str(), static_cast<std::uint32_t>((text.size() + 1) * 2));
}

TEST(OptionStoreTest, UnknownOptionsAndBadTextsAreRefusedAndChangeNothing) {
    OptionStore store;
    std::uint64_t value = 0;
    EXPECT_EQ(store.Set(9999, 1), -EINVAL);
    EXPECT_EQ(store.Get(9999, &value), -EINVAL);
    EXPECT_EQ(store.SetText(GZFLT_OPTION_SCAN_FILES, u"x", 4), -EINVAL) << "a number option given a text";
    const char16_t noNul[] = {u'e', u'x', u'e'};
    EXPECT_EQ(store.SetText(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL, noNul, sizeof(noNul)), -EINVAL);
    EXPECT_EQ(store.SetText(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL, u"exe", 7), -EINVAL) << "odd length";
    EXPECT_EQ(store.SetText(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL, nullptr, 8), -EINVAL);
    const std::u16string huge(32768, u'a');
    EXPECT_EQ(SetText(store, GZFLT_OPTION_ADD_EXCLUDE_PATH, huge), -EINVAL) << "over 64 KiB";
    EXPECT_TRUE(store.List(GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL).empty());
    EXPECT_TRUE(store.List(GZFLT_OPTION_ADD_EXCLUDE_PATH).empty());

    EXPECT_EQ(store.Set(GZFLT_OPTION_39, 5), 0);
    EXPECT_EQ(store.Get(GZFLT_OPTION_39, &value), 0);
    EXPECT_EQ(value, 5u);
}

TEST(OptionStoreTest, ExcludedExtensionsIgnoreOneDotAndAsciiCase) {
    OptionStore store;
    ASSERT_EQ(SetText(store, GZFLT_OPTION_ADD_EXCLUDE_EXT_LOCAL, u".LOG"), 0);
    ASSERT_EQ(SetText(store, GZFLT_OPTION_ADD_EXCLUDE_EXT_NET, u"iso"), 0);
    EXPECT_TRUE(store.ExcludedExtension("/var/app.log", false));
    EXPECT_TRUE(store.ExcludedExtension("/var/app.Log", false));
    EXPECT_FALSE(store.ExcludedExtension("/var/app.log.gz", false)) << "the last extension counts";
    EXPECT_FALSE(store.ExcludedExtension("/var/log.d/app", false)) << "a dot in a folder is no extension";
    EXPECT_FALSE(store.ExcludedExtension("/var/app.log", true)) << "network files have their own list";
    EXPECT_TRUE(store.ExcludedExtension("/net/disk.ISO", true));
    ASSERT_EQ(store.Set(GZFLT_OPTION_EXCLUDE_EXT_LOCAL_ON, 0), 0);
    EXPECT_FALSE(store.ExcludedExtension("/var/app.log", false)) << "the list switched off";
    ASSERT_EQ(store.Set(GZFLT_OPTION_EXCLUDE_EXT_LOCAL_ON, 1), 0);
    ASSERT_EQ(SetText(store, GZFLT_OPTION_REMOVE_EXCLUDE_EXT_LOCAL, u"log"), 0);
    EXPECT_FALSE(store.ExcludedExtension("/var/app.log", false));
}

TEST(OptionStoreTest, ExcludedPathsAreComponentWisePrefixes) {
    OptionStore store;
    ASSERT_EQ(SetText(store, GZFLT_OPTION_ADD_EXCLUDE_PATH, u"/srv/build/"), 0);
    EXPECT_TRUE(store.ExcludedPath("/srv/build"));
    EXPECT_TRUE(store.ExcludedPath("/srv/build/out/a.o"));
    EXPECT_FALSE(store.ExcludedPath("/srv/builder/a.o"));
    EXPECT_FALSE(store.ExcludedPath("/SRV/build/a.o")) << "case-sensitive";
    ASSERT_EQ(store.Set(GZFLT_OPTION_CLEAR_EXCLUDE_SCAN_PATH_LIST, 1), 0);
    EXPECT_FALSE(store.ExcludedPath("/srv/build/out/a.o"));
}

TEST(OptionStoreTest, ExcludedProgramsReplaceTheListAndProtectedProcessesComeAndGo) {
    OptionStore store;
    const char16_t programs[] = u"/usr/bin/backup\0/opt/db/server";
    ASSERT_EQ(store.SetText(GZFLT_OPTION_EXCLUDE_PROGRAMS, programs, sizeof(programs)), 0);
    EXPECT_TRUE(store.ExcludedProgram("/opt/db/server"));
    EXPECT_TRUE(store.ExcludedProgram("/usr/bin/backup"));
    ASSERT_EQ(SetText(store, GZFLT_OPTION_EXCLUDE_PROGRAMS, u"/usr/bin/backup"), 0);
    EXPECT_FALSE(store.ExcludedProgram("/opt/db/server"));
    ASSERT_EQ(SetText(store, GZFLT_OPTION_EXCLUDE_PROGRAMS, u""), 0);
    EXPECT_FALSE(store.ExcludedProgram("/usr/bin/backup"));

    ASSERT_EQ(store.Set(GZFLT_OPTION_PROTECT_PROCESS_PID, 41), 0);
    ASSERT_EQ(store.Set(GZFLT_OPTION_PROTECT_PROCESS_PID, 42), 0);
    ASSERT_EQ(store.Set(GZFLT_OPTION_REMOVE_PROTECT_PROCESS_PID, 41), 0);
    EXPECT_EQ(store.ProtectedProcesses(), std::vector<std::int32_t>{42});
}

}  // namespace
}  // namespace Gzflt
