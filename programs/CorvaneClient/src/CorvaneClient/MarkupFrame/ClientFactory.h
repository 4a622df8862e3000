#pragma once

#include "CorvaneClient/MarkupFrame/IClientFactoryObject.h"
#include "DllHelper/Dll.h"
#include "Logger/ILogger.h"
#include "MarkupFrame/Exports.h"
#include "MarkupFrame/IFactory.h"
#include "StorageCommon/IStorage.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace MarkupFrame {

struct ClientFactoryTag {};

namespace Detail {

// The page registry: page names to the creators of their views and presenters, and the page library with its
// factory. Pages register during static initialisation; every page is then created by name, the main window by
// the start-up and the others by the pages that contain them. For the user-interface loop's thread only (the
// registrations run before it exists).
template <class Tag>
class ClientFactory {
  public:
    typedef boost::function<boost::shared_ptr<IClientFactoryObject>()> ViewCreator;
    typedef boost::function<void(const boost::shared_ptr<IClientFactoryObject>&)> PresenterCreator;

    // The presenter creators under this name run for every page, after the page's own.
    static const wchar_t* EveryPage() { return L"*"; }

    // Loads "MarkupFrame.dll" from the program's own folder and takes a factory from it. Throws what DllHelper
    // throws for a missing library or entry point.
    ClientFactory() : library_(new DllHelper::Dll("MarkupFrame.dll")) {
        const DllHelper::Detail::DllFunction<GetFactoryFunction> getFactory(library_, "GetFactory");
        factory_ = getFactory();
    }

    ClientFactory(const ClientFactory&) = delete;
    ClientFactory& operator=(const ClientFactory&) = delete;

    // Several creators may share a name; they run in registration order.
    void RegisterPresenter(const std::wstring& name, const PresenterCreator& creator) {
        presenters_.emplace(name, creator);
    }

    // A later registration under the same name replaces the earlier one; an empty creator counts as none.
    void RegisterView(const std::wstring& name, const ViewCreator& creator) { FindOrInsertView(name) = creator; }

    // The view creators by name, and those put back under their names (names registered since keep theirs): a
    // test that registers views of its own for its pages hands the next test of the process the registry it found.
    std::map<std::wstring, ViewCreator> ViewsForTesting() const { return views_; }
    void RestoreViewsForTesting(const std::map<std::wstring, ViewCreator>& views) {
        for (const auto& view : views) views_[view.first] = view.second;
    }

    // The page, initialised, with its presenters and hooks run; empty (and nothing run) for a name without a view.
    boost::shared_ptr<IClientFactoryObject> Create(const std::wstring& name) {
        const auto view = views_.find(name);
        if (view == views_.end() || !view->second) return nullptr;
        boost::shared_ptr<IClientFactoryObject> page = view->second();
        page->Initialise(factory_);
        RunPresenters(name, page);
        RunPresenters(EveryPage(), page);
        return page;
    }
    boost::shared_ptr<IClientFactoryObject> CreateChild(const std::wstring& name) { return Create(name); }
    boost::shared_ptr<IClientFactoryObject> CreateTop(const std::wstring& name) { return Create(name); }

    boost::intrusive_ptr<IFactory> Factory() const { return factory_; }
    // The loaded page library (tests bind its other entry points from it).
    boost::shared_ptr<DllHelper::Dll> Library() const { return library_; }

    // Hands the skin storage to the page library; empty lets go of it.
    void SetStorage(const boost::intrusive_ptr<StorageCommon::IStorage>& storage) {
        factory_->GetResources()->SetStorage(storage);
    }

    // Hands the program's logger to the page library. A library without "SetLoggerInstance" simply logs nothing.
    void SetLogger(const boost::shared_ptr<Logger::ILogger>& logger) {
        try {
            const DllHelper::Detail::DllFunction<SetLoggerInstanceFunction> setLogger(library_, "SetLoggerInstance");
            setLogger(logger);
        } catch (const boost::exception&) {
        }
    }

  protected:
    ~ClientFactory() = default;

  private:
    ViewCreator& FindOrInsertView(const std::wstring& name) { return views_[name]; }

    void RunPresenters(const std::wstring& name, const boost::shared_ptr<IClientFactoryObject>& page) {
        const auto range = presenters_.equal_range(name);
        for (auto it = range.first; it != range.second; ++it) it->second(page);
    }

    // Declared so that the factory goes before the library that made it.
    std::map<std::wstring, ViewCreator> views_;
    std::multimap<std::wstring, PresenterCreator> presenters_;
    boost::shared_ptr<DllHelper::Dll> library_;
    boost::intrusive_ptr<IFactory> factory_;
};

}  // namespace Detail
}  // namespace MarkupFrame
