#include "DirectorImpl.h"

#include "Logger/Log.h"

namespace CorvaneParentalControl {
namespace Detail {

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)), signals_(DllHelper::Create<SignalsImpl>()) {}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

bool DirectorImpl::IsHostBlocked(const std::wstring&) { return false; }

void DirectorImpl::Reset() { CORVANE_LOG(L"CorvaneParentalControl", Logger::LevelInfo, L"Reset parental control"); }

// Stop and Join: the stand-in runs no worker of its own, so there is nothing to end or wait for.
void DirectorImpl::Stop() {}
void DirectorImpl::Join() {}

}  // namespace Detail
}  // namespace CorvaneParentalControl
