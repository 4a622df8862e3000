#include "DirectorImpl.h"

#include "Logger/Log.h"

#include <utility>

namespace CorvanePinCode {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvanePinCode";
}

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)), actions_([this] { return MayRunActions(); }) {}

DirectorImpl::~DirectorImpl() = default;

// No PIN exists yet, so there is nothing to go back from.
void DirectorImpl::Reset() { CORVANE_LOG(Component, Logger::LevelInfo, L"Reset"); }

// Setting a PIN up needs the PIN store and a program that asks the user; until they exist the request is only
// logged and the lock stays off.
void DirectorImpl::RequestPinCodeSetup() { CORVANE_LOG(Component, Logger::LevelInfo, L"Request PIN code setup"); }

void DirectorImpl::Stop() { actions_.Stop(); }

void DirectorImpl::Join() { actions_.Join(); }

void DirectorImpl::Execute(const boost::function<void()>& action) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"Pushing action to queue");
    if (!actions_.Push(action)) CORVANE_LOG(Component, Logger::LevelError, L"Couldn't push action");
}

bool DirectorImpl::MayRunActions() { return true; }

}  // namespace Detail
}  // namespace CorvanePinCode
