/*
 * Gaming mode's switch and its two options live in one JSON document reached through state_, and
 * OptionsImpl keeps no copy of its own. Setters take the mutex, write through Store and raise a
 * signal only when it reports a change; getters go through Load without the mutex. The director
 * hands the same signals object to its callers and to the options, so handlers connected there
 * hear what the setters raise.
 */
#include "DirectorImpl.h"

#include "Logger/Log.h"
#include "PlatformHelpers/CorvaneCommon/StoreFailure.h"
#include "StringHelper/StringHelper.h"

#include <boost/thread/lock_guard.hpp>

#include <exception>
#include <utility>

namespace CorvaneGamingMode {
namespace Detail {

namespace {

const wchar_t* const Component = L"CorvaneGamingMode";

const char* const EnabledKey = StoredKey(Setting::Enabled());
const char* const SuppressNotificationsKey = "suppressNotifications";
const char* const PostponeScheduledScansKey = "postponeScheduledScans";

}  // namespace

OptionsImpl::OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals)
    : signals_(std::move(signals)), state_(Component, "GamingMode.json") {}

bool OptionsImpl::Store(const std::string& key, bool value) {
    bool changed = false;
    try {
        state_.Update([&](nlohmann::json& document) {
            const auto found = document.find(key);
            // A missing key or a value that is not a boolean counts as a change, so storing true
            // for suppressNotifications in an empty document returns true, although the getter
            // already answered true by default.
            changed = found == document.end() || !found->is_boolean() || found->get<bool>() != value;
            document[key] = value;
        });
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        // Nothing changed and nothing is announced: whoever asked hears why.
        throw CorvaneCommon::StoreWriteFailed("gaming mode could not be stored", error);
    }
    return changed;
}

// A failed read is logged and answered with the fallback, so getters do not pass on a
// std::exception from it.
bool OptionsImpl::Load(const std::string& key, bool fallback) {
    try {
        const nlohmann::json document = state_.Read();
        const auto found = document.find(key);
        return found != document.end() && found->is_boolean() ? found->get<bool>() : fallback;
    } catch (const std::exception& error) {
        CORVANE_LOG(Component, Logger::LevelError, StringHelper::ToWide(error.what()));
        return fallback;
    }
}

void OptionsImpl::SuppressNotifications(bool suppress) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Handlers run here with mutex_ held, and it is not recursive: they may call the getters, but
    // a setter called from one on this thread would deadlock.
    if (Store(SuppressNotificationsKey, suppress)) signals_->optionsChanged();
}

bool OptionsImpl::SuppressNotifications() { return Load(SuppressNotificationsKey, true); }

void OptionsImpl::PostponeScheduledScans(bool postpone) {
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (Store(PostponeScheduledScansKey, postpone)) signals_->optionsChanged();
}

bool OptionsImpl::PostponeScheduledScans() { return Load(PostponeScheduledScansKey, true); }

void OptionsImpl::Enable(bool enable) {
    CORVANE_LOG(Component, Logger::LevelInfo, L"gaming mode enable=" << enable);
    boost::lock_guard<boost::mutex> lock(mutex_);
    // The switch starts as its row's first value (off): a missing document and one without the key read so.
    const bool before = Load(EnabledKey, Setting::Enabled::DefaultValue());
    // Storing off in a document without the key makes Store return true while `before` is already
    // false; the comparison keeps that first write from being announced.
    if (Store(EnabledKey, enable) && before != enable) signals_->enabled(enable);
}

bool OptionsImpl::Enabled() { return Load(EnabledKey, Setting::Enabled::DefaultValue()); }

DirectorImpl::DirectorImpl(boost::intrusive_ptr<IParameters> parameters)
    : parameters_(std::move(parameters)),
      signals_(DllHelper::Create<SignalsImpl>()),
      options_(DllHelper::Create<OptionsImpl>(signals_)) {}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

boost::intrusive_ptr<IOptions> DirectorImpl::Options() { return options_; }

// Stop and Join: the stand-in runs no worker of its own, so there is nothing to end or wait for.
void DirectorImpl::Stop() {}
void DirectorImpl::Join() {}

}  // namespace Detail
}  // namespace CorvaneGamingMode
