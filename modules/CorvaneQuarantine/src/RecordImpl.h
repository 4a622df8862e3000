#pragma once

#include "CorvaneQuarantine/IRecord.h"
#include "VendorSdk/Quarantine.h"

#include <boost/intrusive_ptr.hpp>

namespace CorvaneQuarantine {
namespace Detail {

// A copy of the five fields of a store record that the suite uses; the store's record may be released as soon
// as this exists. Immutable after construction, so any thread may read it.
class RecordImpl : public IRecord {
  public:
    static boost::intrusive_ptr<IRecord> Create(const QuarData& data);

    explicit RecordImpl(const QuarData& data);

    const std::wstring& Id() const override;
    const boost::filesystem::path& Path() const override;
    const std::wstring& ThreatName() const override;
    std::uint32_t Owner() const override;
    std::int64_t QuarantineTime() const override;

  private:
    // A field the store left null stays empty (and is logged): the record is still listed, so that it can be
    // seen and deleted.
    void Init(const QuarData& data);

    std::wstring id_;
    boost::filesystem::path path_;
    std::wstring threatName_;
    std::uint32_t owner_ = 0;
    std::int64_t quarantineTime_ = 0;
};

}  // namespace Detail
}  // namespace CorvaneQuarantine
