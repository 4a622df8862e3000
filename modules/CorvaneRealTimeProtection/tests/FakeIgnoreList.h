#pragma once

#include "CorvaneIgnoreList/IDirector.h"
#include "DllHelper/DllObject.h"
#include "outside/CorvaneIgnoreList/src/SignalsImpl.h"

#include <string>
#include <vector>

namespace RealTimeProtectionTests {

// An ignore list whose entries and events the test gives: entries are kept as given (the real list drops one
// leading dot of an extension; the module sends whatever it gets).
class FakeIgnoreList : public CorvaneIgnoreList::IDirector {
  public:
    class Extensions : public CorvaneIgnoreList::IExcludeExtensions {
      public:
        std::uint64_t Count() override { return entries.size(); }
        void Clear() override {}
        void Query(std::uint64_t first, std::uint64_t count,
                   std::vector<CorvaneIgnoreList::ExcludeExtension>& out) override {
            for (std::uint64_t i = first; i < entries.size() && i < first + count; ++i) out.push_back(entries[i]);
        }
        void Add(const std::vector<std::wstring>&) override {}
        void Delete(const std::vector<std::uint64_t>&) override {}
        bool Exists(const std::wstring&) override { return false; }
        std::vector<CorvaneIgnoreList::ExcludeExtension> entries;
    };

    class Paths : public CorvaneIgnoreList::IExcludePaths {
      public:
        std::uint64_t Count() override { return entries.size(); }
        void Clear() override {}
        void Query(std::uint64_t first, std::uint64_t count,
                   std::vector<CorvaneIgnoreList::ExcludePath>& out) override {
            for (std::uint64_t i = first; i < entries.size() && i < first + count; ++i) out.push_back(entries[i]);
        }
        void Add(const std::vector<std::wstring>&) override {}
        void Delete(const std::vector<std::uint64_t>&) override {}
        bool Exists(const std::wstring&) override { return false; }
        std::vector<CorvaneIgnoreList::ExcludePath> entries;
    };

    // The list's own signals, with the number of slots connected to them.
    class ListSignals : public CorvaneIgnoreList::Detail::SignalsImpl {
      public:
        std::size_t Connected() const {
            return extensionsAdded.num_slots() + extensionsDeleted.num_slots() + extensionsCleared.num_slots() +
                   pathsAdded.num_slots() + pathsDeleted.num_slots() + pathsCleared.num_slots();
        }
    };

    boost::intrusive_ptr<CorvaneIgnoreList::IExcludeExtensions> ExcludeExtensions() override { return extensions; }
    boost::intrusive_ptr<CorvaneIgnoreList::IExcludePaths> ExcludePaths() override { return paths; }
    boost::intrusive_ptr<CorvaneIgnoreList::ISignals> Signals() override { return signals; }

    const boost::intrusive_ptr<Extensions> extensions = DllHelper::Create<Extensions>();
    const boost::intrusive_ptr<Paths> paths = DllHelper::Create<Paths>();
    const boost::intrusive_ptr<ListSignals> signals = DllHelper::Create<ListSignals>();
};

}  // namespace RealTimeProtectionTests
