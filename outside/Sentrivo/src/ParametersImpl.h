#pragma once

#include "ProductParametersImpl.h"
#include "Sentrivo/IParameters.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>

namespace Sentrivo {
namespace Detail {

// A plain store: nothing happens until GetDirector.
class ParametersImpl : public IParameters {
  public:
    ParametersImpl();

    void Logger(const boost::shared_ptr<Logger::ILogger>& logger) override;
    boost::intrusive_ptr<IProductParameters> FirewallParameters() override;
    boost::intrusive_ptr<IProductParameters> AntivirusParameters() override;
    boost::intrusive_ptr<IProductParameters> AntispywareParameters() override;
    void ProgramPath(const boost::filesystem::path& path) override;

    std::wstring FirewallName() const { return firewall_->Name(); }
    std::wstring AntivirusName() const { return antivirus_->Name(); }
    std::wstring AntispywareName() const { return antispyware_->Name(); }

  private:
    boost::intrusive_ptr<ProductParametersImpl> firewall_;
    boost::intrusive_ptr<ProductParametersImpl> antivirus_;
    boost::intrusive_ptr<ProductParametersImpl> antispyware_;
    boost::filesystem::path programPath_;
};

}  // namespace Detail
}  // namespace Sentrivo
