#include "DirectorImpl.h"

#include "DllHelper/DllObject.h"
#include "Logger/Log.h"
#include "OptionsImpl.h"
#include "PresetsImpl.h"
#include "StringHelper/StringHelper.h"

#include <boost/exception/diagnostic_information.hpp>

#include <cstdint>

namespace CorvaneParentalControl {
namespace Detail {

namespace {

bool Covers(const std::string& excluded, const std::string& host) {
    if (excluded.empty()) return false;
    return host == excluded || (host.size() > excluded.size() &&
                                host.compare(host.size() - excluded.size(), excluded.size(), excluded) == 0 &&
                                host[host.size() - excluded.size() - 1] == '.');
}

}  // namespace

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)),
      signals_(DllHelper::Create<SignalsImpl>()),
      store_(std::make_shared<Store>(signals_)),
      hostCategories_(HostCategories::DefaultPath()) {}

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return DllHelper::Create<OptionsImpl>(store_); }

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

boost::intrusive_ptr<IPresets> DirectorImpl::Presets() { return DllHelper::Create<PresetsImpl>(store_); }

bool DirectorImpl::IsHostBlocked(const std::wstring& address) {
    try {
        const std::string host = HostCategories::HostOf(address);
        if (host.empty()) return false;
        const std::wstring preset = store_->CurrentPreset();
        if ((hostCategories_.Of(host) & store_->CategoriesOf(preset)).none()) return false;
        std::vector<ExcludeUrl> excluded;
        store_->ExcludeQuery(preset, 0, UINT64_MAX, excluded);
        for (const ExcludeUrl& url : excluded)
            if (Covers(HostCategories::HostOf(url.Url), host)) return false;
        return true;
    } catch (const std::exception&) {
        // A page is not kept from the user because the module's own store failed; the failure is logged.
        CORVANE_LOG(L"CorvaneParentalControl", Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        return false;
    }
}

void DirectorImpl::Reset() {
    CORVANE_LOG(L"CorvaneParentalControl", Logger::LevelInfo, L"Reset parental control");
    try {
        store_->Reset();
    } catch (const std::exception&) {
        CORVANE_LOG(L"CorvaneParentalControl", Logger::LevelError,
                    StringHelper::ToWide(boost::current_exception_diagnostic_information()));
        // The presets stay as they were: the reset's caller hears it was not made.
        throw;
    }
}

// Stop and Join: the stand-in runs no worker of its own, so there is nothing to end or wait for.
void DirectorImpl::Stop() {}
void DirectorImpl::Join() {}

}  // namespace Detail
}  // namespace CorvaneParentalControl
