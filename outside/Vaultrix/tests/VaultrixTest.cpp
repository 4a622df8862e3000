// The storage library: a skin's files served from its folder, and nothing from outside it.

#include "DllHelper/Dll.h"
#include "ExceptionHelper/Exception.h"
#include "StorageCommon/IStorage.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <unistd.h>

#include <cerrno>

namespace {

namespace fs = boost::filesystem;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;

// A function type, not a pointer. It must be kept equal to the signature of GetStorage in
// Exports.cpp, because the function is found by its name at run time and no compiler compares the
// two.
typedef boost::intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);

// The error number a failed call carries.
std::uint32_t ErrorOf(const ExceptionHelper::Windows& error) {
    // The pointer is null when the exception carries no number; the 0 returned then matches none
    // of the codes expected here.
    const std::uint32_t* code = boost::get_error_info<ExceptionHelper::ErrorInfo>(error);
    return code ? *code : 0;
}

// Loads the built library and calls it through its exported function, as a program would.
// GoogleTest makes a new fixture for each test, so files one test adds or changes are not seen by
// the next.
class VaultrixTest : public ::testing::Test {
  protected:
    void SetUp() override {
        skin_ = folder_.Path() / "TestSkin";
        WriteFile(skin_ / "Loading.htm", "<html/>");
        WriteFile(skin_ / "locale/ru/LC_MESSAGES/CorvaneDesktop.mo", "catalogue");
        // Lies beside the skin's folder, as the target that paths and links leading out of the
        // skin try to reach.
        WriteFile(folder_.Path() / "outside.txt", "secret");
    }

    boost::intrusive_ptr<StorageCommon::IStorage> Open(const std::wstring& name) { return getStorage_(name); }

    // Reads and expects the failure's error number in an error naming the skin and the file.
    void ExpectReadFails(const boost::intrusive_ptr<StorageCommon::IStorage>& storage, const std::wstring& path,
                         int expected) {
        try {
            storage->Read(path);
            // Reached only when Read returned; it records the failure without ending the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const ExceptionHelper::Windows& error) {
            EXPECT_EQ(ErrorOf(error), static_cast<std::uint32_t>(expected));
            // The skin's name is the full path it was opened by, so only its end is looked for.
            EXPECT_NE(std::string(error.what()).find("TestSkin.dll: "), std::string::npos) << error.what();
        }
    }

    TemporaryFolder folder_;
    fs::path skin_;
    // Must stay declared before getStorage_, whose initializer uses it; members are initialized in
    // the order of declaration.
    boost::shared_ptr<DllHelper::Dll> dll_ = boost::make_shared<DllHelper::Dll>(CORVANE_VAULTRIX_LIBRARY);
    DllHelper::Detail::DllFunction<GetStorageFunction> getStorage_{dll_, "GetStorage"};
};

TEST_F(VaultrixTest, ASkinServesTheFilesOfItsFolder) {
    const boost::intrusive_ptr<StorageCommon::IStorage> storage = Open((folder_.Path() / "TestSkin.dll").wstring());
    EXPECT_EQ(storage->Name(), (folder_.Path() / "TestSkin.dll").wstring());
    // Three spellings of one file: Resolve turns backslashes into slashes and drops "." and empty
    // parts, so each gives the same four names.
    for (const wchar_t* path :
         {L"locale/ru/LC_MESSAGES/CorvaneDesktop.mo", L"locale\\ru\\LC_MESSAGES\\CorvaneDesktop.mo",
          L"./locale//ru/LC_MESSAGES/CorvaneDesktop.mo"}) {
        EXPECT_TRUE(storage->Exists(path));
        EXPECT_EQ(storage->Read(path), "catalogue");
    }
    EXPECT_EQ(storage->Read(L"Loading.htm"), "<html/>");
    // The file is read afresh each time.
    WriteFile(skin_ / "Loading.htm", "<html><body/></html>");
    EXPECT_EQ(storage->Read(L"Loading.htm"), "<html><body/></html>");
}

// Each case must fail in Read with the error number of the check that stops it, and Exists must
// agree with Read except on size.
TEST_F(VaultrixTest, NothingOutsideTheSkinNorAnythingButAPlainFileIsServed) {
    const boost::intrusive_ptr<StorageCommon::IStorage> storage = Open((folder_.Path() / "TestSkin.dll").wstring());
    ASSERT_EQ(::symlink((folder_.Path() / "outside.txt").c_str(), (skin_ / "Link.htm").c_str()), 0);
    // A folder link inside the skin leads out of it as surely as "..", even to a plain file.
    WriteFile(folder_.Path() / "elsewhere" / "Page.htm", "not the skin's");
    ASSERT_EQ(::symlink((folder_.Path() / "elsewhere").c_str(), (skin_ / "linked").c_str()), 0);
    // This link stays inside the skin and is refused all the same: links are judged by what they
    // are, not by where they lead.
    ASSERT_EQ(::symlink((skin_ / "locale").c_str(), (skin_ / "locale-link").c_str()), 0);
    fs::create_directories(skin_ / "Folder.htm");
    WriteFile(skin_ / "Big.htm", "");
    // One byte over the limit, the smallest size that Read must refuse.
    fs::resize_file(skin_ / "Big.htm", 16u * 1024u * 1024u + 1u);
    // EINVAL comes from Resolve before the disk is touched. ENOTDIR comes from OpenParent, where a
    // link or a file stands in a folder's place. ELOOP comes from opening a link as the last name,
    // and EISDIR and EFBIG from the checks on the opened file.
    const struct {
        const wchar_t* path;
        int error;
    } cases[] = {
        {L"../outside.txt", EINVAL},
        {L"locale/../../outside.txt", EINVAL},
        {L"/etc/hostname", EINVAL},
        {L"", EINVAL},
        {L".", EINVAL},
        {L"Missing.htm", ENOENT},
        {L"Link.htm", ELOOP},
        {L"linked/Page.htm", ENOTDIR},
        {L"locale-link/ru/LC_MESSAGES/CorvaneDesktop.mo", ENOTDIR},
        {L"Loading.htm/more", ENOTDIR},
        {L"Folder.htm", EISDIR},
        {L"Big.htm", EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fs::path(c.path).string());
        // Exists does not look at the size, so Big.htm is the one case where it may answer true.
        EXPECT_FALSE(storage->Exists(c.path) && c.error != EFBIG);
        ExpectReadFails(storage, c.path, c.error);
    }
}

// The second case has no ".dll" ending, so SkinFolder keeps "outside.txt" whole and GetStorage
// finds a file where a folder is needed.
TEST_F(VaultrixTest, AMissingSkinIsOneErrorNamingItsFolder) {
    const struct {
        std::wstring name;
        fs::path folder;
        int error;
    } cases[] = {
        {(folder_.Path() / "NoSkin.dll").wstring(), folder_.Path() / "NoSkin", ENOENT},
        {(folder_.Path() / "outside.txt").wstring(), folder_.Path() / "outside.txt", ENOTDIR},
    };
    for (const auto& c : cases) {
        try {
            Open(c.name);
            ADD_FAILURE() << "opened";
        } catch (const ExceptionHelper::Windows& error) {
            EXPECT_EQ(error.what(), c.folder.string());
            EXPECT_EQ(ErrorOf(error), static_cast<std::uint32_t>(c.error));
        }
    }
    // SkinFolder refuses both names before any folder is looked for.
    EXPECT_THROW(Open(L""), ExceptionHelper::Windows);
    EXPECT_THROW(Open(L".."), ExceptionHelper::Windows);
}

TEST_F(VaultrixTest, ABareNameIsTheSkinBesideTheLibrary) {
    // A copy of the library in a folder of its own, with a skin beside it, as the install folder has them.
    const fs::path installed = folder_.Path() / "install";
    fs::create_directories(installed / "CorvaneDesktopDefaultSkin");
    WriteFile(installed / "CorvaneDesktopDefaultSkin" / "Application.htm", "<html/>");
    // The library finds its folder by the path it was loaded from, so the copy must look in
    // "install" and not in the build's folder.
    fs::copy_file(CORVANE_VAULTRIX_LIBRARY, installed / "libVaultrix.so");
    const auto dll = boost::make_shared<DllHelper::Dll>(installed / "libVaultrix.so");
    const DllHelper::Detail::DllFunction<GetStorageFunction> getStorage(dll, "GetStorage");
    boost::intrusive_ptr<StorageCommon::IStorage> storage = getStorage(L"CorvaneDesktopDefaultSkin.dll");
    EXPECT_EQ(storage->Read(L"Application.htm"), "<html/>");
    EXPECT_EQ(storage->Name(), L"CorvaneDesktopDefaultSkin.dll");
    // The object is released while the library that made it is still loaded, as IStorage demands.
    storage.reset();
    try {
        getStorage(L"CorvaneTrayDefaultSkin.dll");
        ADD_FAILURE() << "opened";
    } catch (const ExceptionHelper::Windows& error) {
        // The error's text is the folder that was tried, which proves that a bare name is looked
        // up beside the copied library.
        EXPECT_EQ(error.what(), (installed / "CorvaneTrayDefaultSkin").string());
    }
}

}  // namespace
