#pragma once

#include "CorvaneAntiPhishing/IDirector.h"
#include "CorvaneParentalControl/IDirector.h"
#include "outside/CorvaneParentalControl/src/SignalsImpl.h"

#include <boost/intrusive_ptr.hpp>

#include <mutex>
#include <set>
#include <string>

namespace WebProtectionTests {

// An anti-phishing module that calls a page phishing when its text holds the marker.
class FakeAntiPhishing : public CorvaneAntiPhishing::IDirector {
  public:
    static constexpr const char* Marker = "<!-- fake phishing page -->";
    void ReloadEngine(CorvaneCommon::DefinitionsLocationType::Enum) override {}
    std::uint32_t Scan(const std::string& content, const std::wstring&) override {
        return content.find(Marker) != std::string::npos ? 1 : 0;
    }
    std::uint32_t Scan(const boost::filesystem::path&, const std::wstring&) override { return 0; }
};

// A parental-control module that blocks the hosts it is given and raises its signals when the test asks.
class FakeParentalControl : public CorvaneParentalControl::IDirector {
  public:
    boost::intrusive_ptr<CorvaneParentalControl::IOptions> Options() override { return nullptr; }
    boost::intrusive_ptr<CorvaneParentalControl::ISignals> Signals() override { return signals; }
    boost::intrusive_ptr<CorvaneParentalControl::IPresets> Presets() override { return nullptr; }
    bool IsHostBlocked(const std::wstring& host) override {
        std::lock_guard<std::mutex> lock(mutex_);
        return blocked_.count(host) != 0;
    }
    void Reset() override {}
    void Stop() override {}
    void Join() override {}

    void Block(const std::wstring& host) {
        std::lock_guard<std::mutex> lock(mutex_);
        blocked_.insert(host);
    }
    void Unblock(const std::wstring& host) {
        std::lock_guard<std::mutex> lock(mutex_);
        blocked_.erase(host);
    }

    const boost::intrusive_ptr<CorvaneParentalControl::Detail::SignalsImpl> signals =
        DllHelper::Create<CorvaneParentalControl::Detail::SignalsImpl>();

  private:
    std::mutex mutex_;
    std::set<std::wstring> blocked_;
};

}  // namespace WebProtectionTests
