/*
 * Copies a store record into strings and a path of its own. Create wraps the new object in a
 * counted interface pointer; the constructor takes the two numbers directly and leaves the three
 * texts, which may be null, to Init. The text and path getters return references into the object,
 * valid only while the record itself is held.
 */
#include "RecordImpl.h"

#include "DllHelper/DllObject.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/path.hpp>

namespace CorvaneQuarantine {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneQuarantine";
}  // namespace

boost::intrusive_ptr<IRecord> RecordImpl::Create(const QuarData& data) { return DllHelper::Create<RecordImpl>(data); }

RecordImpl::RecordImpl(const QuarData& data) : owner_(data.owner), quarantineTime_(data.quarantineTime) { Init(data); }

// The texts are checked one by one, so a null pointer costs one error line and leaves the other
// fields filled.
void RecordImpl::Init(const QuarData& data) {
    if (data.id)
        id_ = StringHelper::FromUtf16(data.id);
    else
        CORVANE_LOG(Component, Logger::LevelError, L"No quarantine id");
    if (data.path)
        // The path's bytes, by the suite's lossless conversion.
        path_ = boost::filesystem::path(StringHelper::ToNarrow(StringHelper::FromUtf16(data.path)));
    else
        CORVANE_LOG(Component, Logger::LevelError, L"No quarantine path");
    if (data.threatName)
        threatName_ = StringHelper::FromUtf16(data.threatName);
    else
        CORVANE_LOG(Component, Logger::LevelError, L"No quarantine threat name");
}

const std::wstring& RecordImpl::Id() const { return id_; }

const boost::filesystem::path& RecordImpl::Path() const { return path_; }

const std::wstring& RecordImpl::ThreatName() const { return threatName_; }

std::uint32_t RecordImpl::Owner() const { return owner_; }
std::int64_t RecordImpl::QuarantineTime() const { return quarantineTime_; }

}  // namespace Detail
}  // namespace CorvaneQuarantine
