#include "ParametersImpl.h"

#include "Logger/LoggerHolder.h"

namespace Sentrivo {
namespace Detail {

ParametersImpl::ParametersImpl()
    : firewall_(DllHelper::Create<ProductParametersImpl>()),
      antivirus_(DllHelper::Create<ProductParametersImpl>()),
      antispyware_(DllHelper::Create<ProductParametersImpl>()) {}

void ParametersImpl::Logger(const boost::shared_ptr<Logger::ILogger>& logger) {
    Logger::LoggerHolder::Instance().Set(logger);
}

boost::intrusive_ptr<IProductParameters> ParametersImpl::FirewallParameters() { return firewall_; }
boost::intrusive_ptr<IProductParameters> ParametersImpl::AntivirusParameters() { return antivirus_; }
boost::intrusive_ptr<IProductParameters> ParametersImpl::AntispywareParameters() { return antispyware_; }

// Only the registrar names itself; the stand-in records nothing that depends on it.
void ParametersImpl::ProgramPath(const boost::filesystem::path& path) { programPath_ = path; }

}  // namespace Detail
}  // namespace Sentrivo
