#include "DirectorImpl.h"

#include <boost/make_shared.hpp>

namespace Sentrivo {
namespace Detail {

namespace {

boost::shared_ptr<const RecordedState::StateFile> SecurityCenterState() {
    return boost::make_shared<const RecordedState::StateFile>(L"Sentrivo", "SecurityCenter.json");
}

}  // namespace

DirectorImpl::DirectorImpl(const boost::intrusive_ptr<ParametersImpl>& parameters)
    : parameters_(parameters),
      firewall_(DllHelper::Create<ProductImpl>("Firewall", parameters->FirewallName(), false, SecurityCenterState())),
      antivirus_(DllHelper::Create<ProductImpl>("Antivirus", parameters->AntivirusName(), true, SecurityCenterState())),
      antispyware_(
          DllHelper::Create<ProductImpl>("Antispyware", parameters->AntispywareName(), true, SecurityCenterState())) {}

boost::intrusive_ptr<IProduct> DirectorImpl::Firewall() { return firewall_; }
boost::intrusive_ptr<IProduct> DirectorImpl::Antivirus() { return antivirus_; }
boost::intrusive_ptr<IProduct> DirectorImpl::Antispyware() { return antispyware_; }

bool DirectorImpl::RegisterAll() {
    // Every product is tried even when an earlier one failed.
    const bool firewall = firewall_->Register();
    const bool antivirus = antivirus_->Register();
    const bool antispyware = antispyware_->Register();
    return firewall && antivirus && antispyware;
}

bool DirectorImpl::UnregisterAll() {
    const bool firewall = firewall_->Unregister();
    const bool antivirus = antivirus_->Unregister();
    const bool antispyware = antispyware_->Unregister();
    return firewall && antivirus && antispyware;
}

}  // namespace Detail
}  // namespace Sentrivo
