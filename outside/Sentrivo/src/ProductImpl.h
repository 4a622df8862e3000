#pragma once

#include "RecordedState/StateFile.h"
#include "Sentrivo/IProduct.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace Sentrivo {
namespace Detail {

// One product's entry in the recorded security-center state, under the product's kind ("Firewall",
// "Antivirus", "Antispyware"). Every operation records its change at once; a change that cannot be recorded
// is logged and reported as not accepted. Any thread may call any operation: the state file serialises them.
class ProductImpl : public IProduct {
  public:
    ProductImpl(std::string kind, std::wstring displayName, bool hasDefinitions,
                boost::shared_ptr<const RecordedState::StateFile> state);

    bool Register() override;
    bool Unregister() override;
    bool SwitchOn(bool definitionsUpToDate) override;
    bool SwitchOff() override;

  private:
    bool Record(const char* operation, const std::function<void(nlohmann::json&)>& change);

    const std::string kind_;
    const std::wstring displayName_;
    const bool hasDefinitions_;
    const boost::shared_ptr<const RecordedState::StateFile> state_;
};

}  // namespace Detail
}  // namespace Sentrivo
