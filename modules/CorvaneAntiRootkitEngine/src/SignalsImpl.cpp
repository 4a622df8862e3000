/*
 * Connects listeners to the scanner's signals and raises them: each connect method returns the
 * boost connection that can later disconnect the slot, and each Raise method calls the connected
 * slots one after another before it returns.
 */
#include "SignalsImpl.h"

namespace CorvaneAntiRootkitEngine {
namespace Detail {

template <class Interface>
boost::signals2::connection SignalsImpl<Interface>::ProgressChanged(const ISignals::ProgressChangedSlot& slot) {
    return progressChanged_.connect(slot);
}

template <class Interface>
boost::signals2::connection SignalsImpl<Interface>::HiddenFileFound(const ISignals::HiddenObjectFoundSlot& slot) {
    return hiddenFileFound_.connect(slot);
}

template <class Interface>
boost::signals2::connection SignalsImpl<Interface>::HiddenProcessFound(const ISignals::HiddenObjectFoundSlot& slot) {
    return hiddenProcessFound_.connect(slot);
}

template <class Interface>
void SignalsImpl<Interface>::RaiseProgressChanged(const boost::intrusive_ptr<IProgress>& progress) {
    progressChanged_(progress);
}

template <class Interface>
void SignalsImpl<Interface>::RaiseHiddenFileFound(const std::wstring& first, const std::wstring& second, bool* stop) {
    // The signal does not look at the flag: slots share one pointer, and a later slot still runs
    // after an earlier one has set it.
    hiddenFileFound_(first, second, stop);
}

template <class Interface>
void SignalsImpl<Interface>::RaiseHiddenProcessFound(const std::wstring& first, const std::wstring& second,
                                                     bool* stop) {
    hiddenProcessFound_(first, second, stop);
}

// The bodies are in this source file, so the instantiation that others link against has to be made
// here.
template class SignalsImpl<ISignals>;

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
