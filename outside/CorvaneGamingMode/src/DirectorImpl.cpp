#include "DirectorImpl.h"

#include "Logger/Log.h"

namespace CorvaneGamingMode {
namespace Detail {

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)), options_(DllHelper::Create<OptionsImpl>()) {}

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return options_; }

// Stop and Join: the stand-in runs no worker of its own, so there is nothing to end or wait for.
void DirectorImpl::Stop() {}
void DirectorImpl::Join() {}

}  // namespace Detail
}  // namespace CorvaneGamingMode
