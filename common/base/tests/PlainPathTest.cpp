#include "PathHelper/PlainPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlainPathTest, DetoursAreTakenOutAsTheStoresCompareNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/../bin/curl", "/usr/bin/curl"},
        {"excl/../excl", "excl"},
        {"/srv/excl/../excl/", "/srv/excl"},
        {"//srv///a/./b/", "/srv/a/b"},
        {"/", "/"},
        {"/..", "/"},
        {"/../../etc", "/etc"},
        {"/a/b/../..", "/"},
        {"a/..", "."},
        {"./", "."},
        {"../a/../../b", "../../b"},
        {"a/../../b", "../b"},
        // Only whole parts are detours: names that merely hold dots are names.
        {"/a/.../b/..c/c..", "/a/.../b/..c/c.."},
        {"/a/.hidden/./", "/a/.hidden"},
        {"", ""},
    };
    for (const auto& [path, plain] : cases) {
        EXPECT_EQ(PathHelper::PlainPath(path), plain) << path;
        EXPECT_EQ(PathHelper::PlainPath(std::wstring(path, path + std::char_traits<char>::length(path))),
                  std::wstring(plain, plain + std::char_traits<char>::length(plain)))
            << path;
    }
    // A name the user gave in any script, or as bytes no UTF-8 (U+DC80-U+DCFF here), is kept as it is.
    EXPECT_EQ(PathHelper::PlainPath(L"/d\u00e9j\u00e0/./\u202egnp.exe/../\xdcff"), L"/d\u00e9j\u00e0/\xdcff");
}

}  // namespace
