#pragma once

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"
#include "MarkupFrame/ITestDriver.h"
#include "StorageCommon/IStorage.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <locale>
#include <map>
#include <mutex>
#include <string>

namespace FakeService {
class FakeService;
}

namespace CorvaneDesktopTest {

// Leaves the application connection as in a program started while the service ran, which lost it before any ping
// step called Start: the worker's first step run (the service away), then a stub made to the running service and
// the service stopped again. Fatal failures when the connection is not so.
void LeaveAStubOfAServiceGoneBeforeItsFirstStart(MarkupFrame::ITestDriver& driver, FakeService::FakeService& fake);

// A skin held in memory.
class MemoryStorage : public StorageCommon::IStorage {
  public:
    void Put(const std::wstring& path, const std::string& bytes);

    std::wstring Name() override { return L"TestSkin.dll"; }
    bool Exists(const std::wstring& path) override;
    std::string Read(const std::wstring& path) override;

  private:
    std::mutex mutex_;
    std::map<std::wstring, std::string> files_;
};

// The test driver of the page registry's factory.
boost::intrusive_ptr<MarkupFrame::ITestDriver> Driver();

// The skin the desktop uses, "CorvaneDesktopDefaultSkin.dll", served by the storage library beside the program.
boost::intrusive_ptr<StorageCommon::IStorage> DefaultSkin();

// Tests of pages made through the page registry: the skin is handed over for the test and taken back after it,
// and the problems the page model logged must be none (a test expecting some takes them itself).
class PageTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The skin of the test; the default skin unless a test sets another before SetUp.
    virtual boost::intrusive_ptr<StorageCommon::IStorage> Skin() { return DefaultSkin(); }

    void RunUntilIdle() { driver_->RunUntilIdle(); }
    // The first element of the page loaded from that file that matches.
    boost::intrusive_ptr<MarkupFrame::IElement> Find(const std::wstring& pageFile, const std::wstring& selector);

    boost::intrusive_ptr<MarkupFrame::ITestDriver> driver_;

  private:
    // The process's global locale before the case: a director the case loads sets its own (its translations).
    std::locale locale_;
    // The page registry's views before the case: a case's own stand-ins (which may refer to the fixture) give way
    // to the program's pages again after it.
    std::map<std::wstring, boost::function<boost::shared_ptr<MarkupFrame::IClientFactoryObject>()>> views_;
};

}  // namespace CorvaneDesktopTest
