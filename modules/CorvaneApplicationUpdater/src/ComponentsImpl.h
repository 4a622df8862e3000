#pragma once

#include "ComponentImpl.h"
#include "CorvaneApplicationUpdater/IComponents.h"

#include <vector>

namespace CorvaneApplicationUpdater {
namespace Detail {

// Filled once by the check, read-only once shared.
class ComponentsImpl : public IComponents {
  public:
    std::uint64_t Count() const override;
    boost::intrusive_ptr<IComponent> Get(std::uint64_t index) const override;

    // The same as Get, for the module's own use.
    boost::intrusive_ptr<ComponentImpl> InternalGet(std::uint64_t index) const;
    // The first entry with the identifier; null when none.
    boost::intrusive_ptr<ComponentImpl> Find(CorvaneUpdaterKernel::ComponentId::Enum id) const;
    void Add(boost::intrusive_ptr<ComponentImpl> component);

  private:
    std::vector<boost::intrusive_ptr<ComponentImpl>> items_;
};

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
