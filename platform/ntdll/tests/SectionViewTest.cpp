#include "Ntdll/Ntdll.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SectionViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = ::dlopen(NTDLL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
        map_ = reinterpret_cast<NtMapViewOfSection_t>(::dlsym(library_, "NtMapViewOfSection"));
        unmap_ = reinterpret_cast<NtUnmapViewOfSection_t>(::dlsym(library_, "NtUnmapViewOfSection"));
        close_ = reinterpret_cast<NtClose_t>(::dlsym(library_, "NtClose"));
        ASSERT_TRUE(map_ && unmap_ && close_);
    }
    void TearDown() override {
        if (library_) ::dlclose(library_);
    }

    int Open(const std::string& name, const std::string& content) {
        const auto path = folder_.Path() / name;
        std::ofstream(path.string(), std::ios::binary) << content;
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(descriptor, 0);
        return descriptor;
    }
    static void* Handle(int descriptor) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor)); }

    std::int32_t Map(int descriptor, std::int64_t* offset, std::uint64_t* size, void** view) {
        return map_(Handle(descriptor), reinterpret_cast<void*>(-1), view, 0, 0, offset, size, 1, 0, 2);
    }

    CorvaneTestSupport::TemporaryFolder folder_;
    void* library_ = nullptr;
    NtMapViewOfSection_t map_ = nullptr;
    NtUnmapViewOfSection_t unmap_ = nullptr;
    NtClose_t close_ = nullptr;
};

TEST_F(SectionViewTest, AViewIsACopyThatSurvivesTheFileBeingTruncated) {
    const std::string content(100000, 'x');
    const int descriptor = Open("scanned", content + "tail");
    void* view = nullptr;
    std::uint64_t size = 0;
    ASSERT_EQ(Map(descriptor, nullptr, &size, &view), NTDLL_STATUS_SUCCESS);
    ASSERT_EQ(size, content.size() + 4);
    // Another process cutting the file must not raise SIGBUS in the service: a mapping of the file would.
    ASSERT_EQ(::ftruncate(descriptor, 0), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(view), size), content + "tail");
    EXPECT_EQ(unmap_(reinterpret_cast<void*>(-1), view), NTDLL_STATUS_SUCCESS);
    EXPECT_EQ(close_(Handle(descriptor)), NTDLL_STATUS_SUCCESS);
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1) << "NtClose closes the section's descriptor";
}

TEST_F(SectionViewTest, AViewCoversTheOffsetAndSizeAsked) {
    const int descriptor = Open("scanned", "0123456789");
    std::int64_t offset = 3;
    std::uint64_t size = 4;
    void* view = nullptr;
    ASSERT_EQ(Map(descriptor, &offset, &size, &view), NTDLL_STATUS_SUCCESS);
    EXPECT_EQ(std::string(static_cast<const char*>(view), size), "3456");
    EXPECT_EQ(unmap_(nullptr, view), NTDLL_STATUS_SUCCESS);
    EXPECT_LT(unmap_(nullptr, view), 0) << "a view goes once";
    close_(Handle(descriptor));
}

// Released views are kept as buffers for later ones: a later view shows its own file's bytes only, and where its
// file gives fewer bytes than its size, zeros, never the bytes an earlier view held.
TEST_F(SectionViewTest, AViewMadeAfterAnotherShowsNoneOfItsBytes) {
    // A file whose size says more than reading it gives, as a file cut while it is copied does.
    const int shortRead = ::open("/sys/devices/system/cpu/online", O_RDONLY | O_CLOEXEC);
    if (shortRead < 0) GTEST_SKIP() << "no /sys/devices/system/cpu/online here";
    struct stat status {};
    ASSERT_EQ(::fstat(shortRead, &status), 0);
    char content[64] = {};
    const ssize_t got = ::pread(shortRead, content, sizeof content, 0);
    ASSERT_GT(got, 0);
    ASSERT_GT(status.st_size, got) << "the file's size is no longer more than its content";
    for (const std::size_t size : {std::size_t(4096), std::size_t(40000), std::size_t(300000)}) {
        SCOPED_TRACE(size);
        const int earlier = Open("earlier", std::string(size, 'x'));
        void* view = nullptr;
        std::uint64_t length = 0;
        ASSERT_EQ(Map(earlier, nullptr, &length, &view), NTDLL_STATUS_SUCCESS);
        ASSERT_EQ(unmap_(nullptr, view), NTDLL_STATUS_SUCCESS);
        close_(Handle(earlier));

        length = 0;
        ASSERT_EQ(Map(shortRead, nullptr, &length, &view), NTDLL_STATUS_SUCCESS);
        ASSERT_EQ(length, static_cast<std::uint64_t>(status.st_size));
        const std::string bytes(static_cast<const char*>(view), length);
        EXPECT_EQ(bytes.substr(0, static_cast<std::size_t>(got)), std::string(content, static_cast<std::size_t>(got)));
        EXPECT_EQ(bytes.find_first_not_of('\0', static_cast<std::size_t>(got)), std::string::npos);
        EXPECT_EQ(unmap_(nullptr, view), NTDLL_STATUS_SUCCESS);

        const int later = Open("later", "0123456789");
        length = 0;
        ASSERT_EQ(Map(later, nullptr, &length, &view), NTDLL_STATUS_SUCCESS);
        EXPECT_EQ(std::string(static_cast<const char*>(view), length), "0123456789");
        EXPECT_EQ(unmap_(nullptr, view), NTDLL_STATUS_SUCCESS);
        close_(Handle(later));
    }
    ::close(shortRead);
}

TEST_F(SectionViewTest, FailuresAnswerNegativeStatuses) {
    const int empty = Open("empty", "");
    const int small = Open("small", "abc");
    void* view = nullptr;
    std::uint64_t size = 0;
    EXPECT_EQ(Map(empty, nullptr, &size, &view), NTDLL_STATUS_MAPPED_FILE_SIZE_ZERO);
    EXPECT_EQ(Map(-1, nullptr, &size, &view), NTDLL_STATUS_INVALID_HANDLE);
    EXPECT_EQ(Map(1000000, nullptr, &size, &view), NTDLL_STATUS_INVALID_HANDLE);
    std::int64_t past = 3;
    EXPECT_EQ(Map(small, &past, &size, &view), NTDLL_STATUS_INVALID_VIEW_SIZE);
    size = 10;
    EXPECT_EQ(Map(small, nullptr, &size, &view), NTDLL_STATUS_INVALID_VIEW_SIZE);
    EXPECT_LT(unmap_(nullptr, &size), 0) << "an address that is no view";
    EXPECT_LT(close_(Handle(-1)), 0);
    EXPECT_EQ(view, nullptr);
    close_(Handle(empty));
    close_(Handle(small));
}

}  // namespace
