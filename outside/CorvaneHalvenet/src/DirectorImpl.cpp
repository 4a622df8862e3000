#include "DirectorImpl.h"

#include "Logger/Log.h"

namespace CorvaneHalvenet {
namespace Detail {

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)),
      signals_(DllHelper::Create<SignalsImpl>()),
      options_(DllHelper::Create<OptionsImpl>(signals_)) {}

// Stop and Join: the stand-in runs no worker of its own, so there is nothing to end or wait for.
void DirectorImpl::Stop() {}
void DirectorImpl::Join() {}

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return options_; }

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

}  // namespace Detail
}  // namespace CorvaneHalvenet
