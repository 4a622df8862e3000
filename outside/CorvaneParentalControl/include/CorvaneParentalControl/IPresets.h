#pragma once

#include "CorvaneCommon/Visibility.h"
#include "CorvaneParentalControl/IPreset.h"
#include "DllHelper/DllObject.h"

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneParentalControl {

// The presets: the five default ones, made at the first start and never removable, and the user's own.
class CORVANE_VISIBLE IPresets : public DllHelper::IDllObject {
  public:
    // Appends every preset, the default ones first, then the others in the order they were added.
    virtual void Query(std::vector<boost::intrusive_ptr<IPreset>>& presets) = 0;
    // The preset, or an empty reference.
    virtual boost::intrusive_ptr<IPreset> Find(const std::wstring& id) = 0;
    virtual bool IsDefault(const std::wstring& id) = 0;
    // A new preset with a fresh id, no name and no categories, not yet in the set.
    virtual boost::intrusive_ptr<IPreset> Create() = 0;
    // Puts a preset made by Create into the set; one added already, or made elsewhere, is refused with
    // ExceptionHelper::Exception.
    virtual void Add(const boost::intrusive_ptr<IPreset>& preset) = 0;
    // Removes the preset and its exclusions; a default preset, or the current one, is refused with
    // ExceptionHelper::Exception. An unknown id does nothing.
    virtual void Remove(const std::wstring& id) = 0;
};

}  // namespace CorvaneParentalControl
