#pragma once

#include "DllHelper/Dll.h"
#include "DllHelper/DllObject.h"
#include "MarkupFrame/Exports.h"
#include "StorageCommon/IStorage.h"
#include "StringHelper/StringHelper.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace MarkupFrameTest {

using boost::intrusive_ptr;
using namespace MarkupFrame;

// The page library as the programs load it, by its file, for the whole test program.
class Library {
  public:
    static Library& Instance();

    intrusive_ptr<IFactory> NewFactory() { return getFactory_(); }
    intrusive_ptr<ITestDriver> Driver(const intrusive_ptr<IFactory>& factory) { return getTestDriver_(factory); }

  private:
    Library();

    boost::shared_ptr<DllHelper::Dll> dll_;
    DllHelper::Detail::DllFunction<GetFactoryFunction> getFactory_;
    DllHelper::Detail::DllFunction<GetTestDriverFunction> getTestDriver_;
};

// A skin held in memory: the fixture pages of tests/pages plus what a test adds.
class MemoryStorage : public StorageCommon::IStorage {
  public:
    static intrusive_ptr<MemoryStorage> WithFixturePages();

    void Put(const std::wstring& path, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        files_[path] = bytes;
    }

    std::wstring Name() override { return L"TestSkin.dll"; }
    bool Exists(const std::wstring& path) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return files_.count(path) != 0;
    }
    std::string Read(const std::wstring& path) override;

  private:
    std::mutex mutex_;
    std::map<std::wstring, std::string> files_;
};

// "#id" when the element has an id; else its tag with its "element-id" ("tr@2"), or the bare tag.
std::string Describe(IElement& element);
std::string Describe(const intrusive_ptr<IElement>& element);
// Every element of a query, described.
std::vector<std::string> DescribeAll(const intrusive_ptr<IElementList>& list);

// A view that writes down every event it hears, in order, with what the element looked like at that moment.
class RecordingView : public IViewEvent {
  public:
    std::vector<std::string> events;
    std::function<void()> onReady;
    std::function<void(IElement&)> onClick;
    std::function<void(IElement&, TableRequest&)> onTable;
    bool answer = false;

    void Ready() override;
    void ButtonClick(intrusive_ptr<IElement> element) override;
    bool HyperlinkClick(intrusive_ptr<IElement> element) override;
    bool ElementAction(intrusive_ptr<IElement> element) override;
    void MenuItemClick(intrusive_ptr<IElement> element) override;
    void SelectStateChanged(intrusive_ptr<IElement> element) override;
    void TableDataRequest(intrusive_ptr<IElement> table, TableRequest& request) override;
    void InputChanged(intrusive_ptr<IElement> element) override;
    void FocusChanged(intrusive_ptr<IElement> element) override;

    // The events since the last call.
    std::vector<std::string> Take();
};

// A factory with the fixture skin, its driver, and a check that no test leaves unexpected problems behind.
class PageTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A frame with the page loaded and the view attached, after the loop has run dry.
    intrusive_ptr<IFrame> LoadFrame(const std::wstring& pageFile, RecordingView& view);
    intrusive_ptr<IElement> Find(const intrusive_ptr<IFrame>& frame, const std::wstring& selector);

    intrusive_ptr<IFactory> factory_;
    intrusive_ptr<ITestDriver> driver_;
    intrusive_ptr<MemoryStorage> storage_;
};

// Work for the loop, as a program posts it.
class FunctionAction : public IGuiLoopAction {
  public:
    explicit FunctionAction(std::function<void()> run) : run_(std::move(run)) {}
    void Run() override { run_(); }

  private:
    std::function<void()> run_;
};

inline std::wstring W(const std::string& text) { return StringHelper::ToWide(text); }
inline std::string N(const std::wstring& text) { return StringHelper::ToNarrow(text); }

}  // namespace MarkupFrameTest
