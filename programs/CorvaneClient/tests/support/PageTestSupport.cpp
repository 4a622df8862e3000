/*
 * Gives page tests a skin, the page registry's test driver and a fixture that puts process-wide
 * state back. SetUp copies the registry's views before the case can change them, hands over the
 * skin and empties the list of problems; TearDown finishes pending work, checks that list and then
 * undoes the rest. The registry and the global locale are shared by the whole process, so whatever
 * a case left behind would reach the next one.
 */
#include "CorvaneDesktopTest/PageTestSupport.h"

#include "CorvaneClient/CorvaneCommon/Detail/ApplicationServerImpl.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "DllHelper/Dll.h"
#include "ExceptionHelper/Exception.h"
#include "FakeService/FakeService.h"
#include "MarkupFrame/Exports.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

#include <chrono>

namespace CorvaneDesktopTest {

void MemoryStorage::Put(const std::wstring& path, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = bytes;
}

bool MemoryStorage::Exists(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_.count(path) != 0;
}

std::string MemoryStorage::Read(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto file = files_.find(path);
    // A path that was never put throws with ENOENT instead of giving empty bytes, so a missing
    // file and an empty one stay distinct.
    if (file == files_.end())
        BOOST_THROW_EXCEPTION(ExceptionHelper::Windows("TestSkin.dll: " + StringHelper::ToNarrow(path), ENOENT));
    return file->second;
}

void LeaveAStubOfAServiceGoneBeforeItsFirstStart(MarkupFrame::ITestDriver& driver, FakeService::FakeService& fake) {
    const auto application = CorvaneCommon::ApplicationServer::Instance();
    fake.Stop();
    // The service is stopped before this wait, so a step run during it finds no service. A failed
    // ASSERT returns from this function only; a caller that must stop as well has to check for the
    // fatal failure itself.
    ASSERT_TRUE(driver.RunUntil([&] { return application->StepsRunForTesting() > 0; }, std::chrono::seconds(20)));
    fake.Start();
    application->Connect();
    ASSERT_TRUE(application->Client());
    ASSERT_FALSE(application->Connected());
    fake.Stop();
}

boost::intrusive_ptr<MarkupFrame::ITestDriver> Driver() {
    const boost::intrusive_ptr<MarkupFrame::MarkupFrameFactory> registry = MarkupFrame::MarkupFrameFactory::Instance();
    // Looked up in the registry's own library, so the driver and the factory passed to it come
    // from the same loaded module.
    const DllHelper::Detail::DllFunction<MarkupFrame::GetTestDriverFunction> getDriver(registry->Library(),
                                                                                       "GetTestDriver");
    return getDriver(registry->Factory());
}

boost::intrusive_ptr<StorageCommon::IStorage> DefaultSkin() {
    typedef boost::intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);
    // Kept loaded for the whole test program: the page library may hold the storage until the registry's end.
    static const boost::shared_ptr<DllHelper::Dll> vaultrix = boost::make_shared<DllHelper::Dll>("Vaultrix.dll");
    const DllHelper::Detail::DllFunction<GetStorageFunction> getStorage(vaultrix, "GetStorage");
    return getStorage(L"CorvaneDesktopDefaultSkin.dll");
}

void PageTest::SetUp() {
    views_ = MarkupFrame::MarkupFrameFactory::Instance()->ViewsForTesting();
    driver_ = Driver();
    MarkupFrame::MarkupFrameFactory::Instance()->SetStorage(Skin());
    // Drops what was logged up to here, so that TearDown counts only the problems of the case
    // itself.
    driver_->TakeProblems();
}

void PageTest::TearDown() {
    // Work still pending may log problems, so it runs before the list is read.
    driver_->RunUntilIdle();
    // EXPECT rather than ASSERT: a failure here must not skip the restoring below.
    EXPECT_EQ(driver_->TakeProblems(), std::vector<std::string>());
    MarkupFrame::MarkupFrameFactory::Instance()->SetStorage(nullptr);
    driver_.reset();
    MarkupFrame::MarkupFrameFactory::Instance()->RestoreViewsForTesting(views_);
    std::locale::global(locale_);
}

boost::intrusive_ptr<MarkupFrame::IElement> PageTest::Find(const std::wstring& pageFile, const std::wstring& selector) {
    return driver_->Find(driver_->FindPage(pageFile), selector);
}

}  // namespace CorvaneDesktopTest
