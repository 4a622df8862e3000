#include "ComponentsImpl.h"

#include "Logger/Log.h"

namespace CorvaneApplicationUpdater {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneApplicationUpdater";

}  // namespace

std::uint64_t ComponentsImpl::Count() const { return items_.size(); }

boost::intrusive_ptr<IComponent> ComponentsImpl::Get(std::uint64_t index) const {
    if (index >= items_.size()) {
        CORVANE_LOG(Component, Logger::LevelError, L"invalid vector subscript. index=" << index);
        return nullptr;
    }
    return items_[index];
}

boost::intrusive_ptr<ComponentImpl> ComponentsImpl::InternalGet(std::uint64_t index) const {
    if (index >= items_.size()) {
        CORVANE_LOG(Component, Logger::LevelError, L"invalid vector subscript. index=" << index);
        return nullptr;
    }
    return items_[index];
}

boost::intrusive_ptr<ComponentImpl> ComponentsImpl::Find(CorvaneUpdaterKernel::ComponentId::Enum id) const {
    for (const auto& item : items_)
        if (item->Id() == id) return item;
    return nullptr;
}

void ComponentsImpl::Add(boost::intrusive_ptr<ComponentImpl> component) { items_.push_back(std::move(component)); }

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
