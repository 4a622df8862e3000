/*
 * Builds a quarantine record from raw QuarData and keeps converted copies of its texts, so the
 * getters never go back to that data.
 */
#include "RecordImpl.h"

#include "DllHelper/DllObject.h"
#include "Logger/Log.h"
#include "Utf16Text.h"

namespace CorvaneQuarantine {
namespace Detail {

namespace {
const wchar_t* const Component = L"CorvaneQuarantine";
}  // namespace

boost::intrusive_ptr<IRecord> RecordImpl::Create(const QuarData& data) { return DllHelper::Create<RecordImpl>(data); }

RecordImpl::RecordImpl(const QuarData& data) { Init(data); }

// Each text is handled on its own: a null one is logged and its member left unset while the others
// are still filled. ToWide accepts null too, so the tests serve the log.
void RecordImpl::Init(const QuarData& data) {
    if (data.id)
        id_ = ToWide(data.id);
    else
        CORVANE_LOG(Component, Logger::LevelError, L"No quarantine id");
    // ToWide joins surrogate pairs first, because ToPath takes code points.
    if (data.path)
        path_ = ToPath(ToWide(data.path));
    else
        CORVANE_LOG(Component, Logger::LevelError, L"No quarantine path");
    if (data.threatName)
        threatName_ = ToWide(data.threatName);
    else
        CORVANE_LOG(Component, Logger::LevelError, L"No quarantine threat name");
}

const std::wstring& RecordImpl::Id() const { return id_; }

const boost::filesystem::path& RecordImpl::Path() const { return path_; }

const std::wstring& RecordImpl::ThreatName() const { return threatName_; }

}  // namespace Detail
}  // namespace CorvaneQuarantine
