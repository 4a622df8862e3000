#pragma once

#include "CorvaneDefinitionsUpdaterScheduler/IOptions.h"
#include "SignalsImpl.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>

namespace CorvaneDefinitionsUpdaterScheduler {
namespace Detail {

// The switch and the interval of automatic updates, kept in DefinitionsUpdaterScheduler.db and read from it once,
// at construction.
//
// Threads: any thread may get and set. `mutex_` covers a change and its save, so memory and the stored row never
// disagree when two threads set at once; the signal is raised after it is released, so a slot may set again.
class OptionsImpl : public IOptions {
  public:
    explicit OptionsImpl(boost::intrusive_ptr<SignalsImpl> signals);

    void Enable(bool enable) override;
    void Interval(std::uint64_t hours) override;
    bool Enabled() override;
    std::uint64_t Interval() override;

    static boost::filesystem::path DatabasePath();

  private:
    void Load();
    // Writes the two values, with `mutex_` held; throws CorvaneCommon::StoreWriteFailed when they cannot be stored.
    void Save(bool enabled, std::uint64_t interval);

    const boost::intrusive_ptr<SignalsImpl> signals_;
    boost::mutex mutex_;
    // The table's first values until the store gives its own.
    bool enabled_ = Setting::Enabled::DefaultValue();
    std::uint64_t interval_ = Setting::Interval::DefaultValue();
};

}  // namespace Detail
}  // namespace CorvaneDefinitionsUpdaterScheduler
