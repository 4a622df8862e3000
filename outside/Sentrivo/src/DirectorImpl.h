#pragma once

#include "ParametersImpl.h"
#include "ProductImpl.h"
#include "Sentrivo/IDirector.h"

#include <boost/intrusive_ptr.hpp>

namespace Sentrivo {
namespace Detail {

// The bridge: the three products, named as the parameters said when the director was made.
class DirectorImpl : public IDirector {
  public:
    explicit DirectorImpl(const boost::intrusive_ptr<ParametersImpl>& parameters);

    boost::intrusive_ptr<IProduct> Firewall() override;
    boost::intrusive_ptr<IProduct> Antivirus() override;
    boost::intrusive_ptr<IProduct> Antispyware() override;
    bool RegisterAll() override;
    bool UnregisterAll() override;

  private:
    const boost::intrusive_ptr<ParametersImpl> parameters_;
    const boost::intrusive_ptr<ProductImpl> firewall_;
    const boost::intrusive_ptr<ProductImpl> antivirus_;
    const boost::intrusive_ptr<ProductImpl> antispyware_;
};

}  // namespace Detail
}  // namespace Sentrivo
