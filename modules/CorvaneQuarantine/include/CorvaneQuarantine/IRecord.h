#pragma once

#include "CorvaneCommon/Visibility.h"
#include "DllHelper/DllObject.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace CorvaneQuarantine {

// One quarantined record as it was listed. It holds copies of its texts, so it outlives the listing and the
// store's own record.
class CORVANE_VISIBLE IRecord : public DllHelper::IDllObject {
  public:
    // The key that RestoreRecords and DeleteRecords take.
    virtual const std::wstring& Id() const = 0;
    // Where the file was before it was quarantined.
    virtual const boost::filesystem::path& Path() const = 0;
    // The threat name it was quarantined under.
    virtual const std::wstring& ThreatName() const = 0;
    // The user id that owned the file when it was quarantined; whether a user may delete the record rests on it.
    virtual std::uint32_t Owner() const = 0;
    // When it was quarantined, in seconds since 1970-01-01 UTC; 0 when the store did not say.
    virtual std::int64_t QuarantineTime() const = 0;
};

}  // namespace CorvaneQuarantine
