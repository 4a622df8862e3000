#pragma once

#include "CorvaneAntiRootkitEngine/ISignals.h"

#include <boost/signals2/signal.hpp>

namespace CorvaneAntiRootkitEngine {
namespace Detail {

// The scanner's three signals. Each guards its own slot list, so slots may be connected and disconnected from any
// thread; the scanner raises them on the thread that runs the scan, and what a slot throws reaches the scanner.
template <class Interface>
class SignalsImpl : public Interface {
  public:
    boost::signals2::connection ProgressChanged(const ISignals::ProgressChangedSlot& slot) override;
    boost::signals2::connection HiddenFileFound(const ISignals::HiddenObjectFoundSlot& slot) override;
    boost::signals2::connection HiddenProcessFound(const ISignals::HiddenObjectFoundSlot& slot) override;

    void RaiseProgressChanged(const boost::intrusive_ptr<IProgress>& progress);
    void RaiseHiddenFileFound(const std::wstring& first, const std::wstring& second, bool* stop);
    void RaiseHiddenProcessFound(const std::wstring& first, const std::wstring& second, bool* stop);

  private:
    boost::signals2::signal<void(boost::intrusive_ptr<IProgress>)> progressChanged_;
    boost::signals2::signal<void(const std::wstring&, const std::wstring&, bool*)> hiddenFileFound_;
    boost::signals2::signal<void(const std::wstring&, const std::wstring&, bool*)> hiddenProcessFound_;
};

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
