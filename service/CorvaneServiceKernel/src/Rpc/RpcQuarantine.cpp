#include "Rpc/RpcQuarantine.h"

#include "CorvaneQuarantine/Caller.h"
#include "CorvaneQuarantine/Error.h"
#include "Modules.h"
#include "RCF/Exception.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "StringHelper/StringHelper.h"

#include <limits>
#include <optional>
#include <set>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcQuarantineImplData>;

RpcQuarantine::RpcQuarantine() = default;

RpcQuarantine::~RpcQuarantine() = default;

boost::intrusive_ptr<CorvaneQuarantine::IDirector> RpcQuarantine::Quarantine() const {
    return modules ? modules->Quarantine() : nullptr;
}

void RpcQuarantine::AttachSignals() {
    const boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine = Quarantine();
    if (!quarantine) return;
    const boost::intrusive_ptr<CorvaneQuarantine::ISignals> signals = quarantine->Signals();
    if (!signals) return;
    recordsDeleted_ = signals->RecordsDeleted(Detail::Relay(*this, [](RpcQuarantine& self,
                                                                      const std::vector<std::wstring>& ids) {
        const std::vector<std::wstring> copy = ids;
        self.Emit<IRpcQuarantineSignal::Method::RecordsDeleted>(
            [&](RcfClient<IRpcQuarantineSignal>& client) { client.RecordsDeleted(RCF::Oneway, copy); });
    }));
    allRecordsDeleted_ = signals->AllRecordsDeleted(Detail::Relay(*this, [](RpcQuarantine& self) {
        self.Emit<IRpcQuarantineSignal::Method::AllRecordsDeleted>(
            [](RcfClient<IRpcQuarantineSignal>& client) { client.AllRecordsDeleted(RCF::Oneway); });
    }));
    // The count a program gets is of the records its user may see; the list behind the others' counts is read once,
    // at the first program that needs it.
    totalRecordsCount_ = signals->TotalRecordsCount(Detail::Relay(*this, [](RpcQuarantine& self, std::uint64_t count) {
        std::optional<Records> records;
        self.EmitFor<IRpcQuarantineSignal::Method::TotalRecordsCount>(
            [&](const Detail::Viewer& viewer, RcfClient<IRpcQuarantineSignal>& client) {
                std::uint64_t shown = count;
                if (!viewer.SeesEverything()) {
                    if (!records) records = self.AllRecords();
                    shown = Visible(viewer, *records).size();
                }
                client.TotalRecordsCount(RCF::Oneway, shown);
            });
    }));
}

RpcQuarantine::Records RpcQuarantine::AllRecords() const {
    Records records;
    if (const boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine = Quarantine())
        quarantine->QueryRecords(0, std::numeric_limits<std::uint32_t>::max(), records);
    return records;
}

RpcQuarantine::Records RpcQuarantine::Visible(const Detail::Viewer& viewer, const Records& records) {
    Records visible;
    for (const boost::intrusive_ptr<CorvaneQuarantine::IRecord>& record : records)
        // The file left its path when it was quarantined: nothing there is the file the record is about any more,
        // so another user's record is named to nobody but its owner and the administrators.
        if (record && viewer.MaySeeOwn(record->Owner())) visible.push_back(record);
    return visible;
}

bool RpcQuarantine::OwnsRecords(const Detail::CallerIdentity& caller, const std::vector<std::wstring>& ids) const {
    const boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine = Quarantine();
    if (!quarantine) return true;
    const std::uint32_t uid = caller.uid;
    const std::set<std::wstring> requested(ids.begin(), ids.end());
    std::vector<boost::intrusive_ptr<CorvaneQuarantine::IRecord>> records;
    quarantine->QueryRecords(0, std::numeric_limits<std::uint32_t>::max(), records);
    // An id the store does not hold deletes nothing, so it is no other user's record either.
    for (const boost::intrusive_ptr<CorvaneQuarantine::IRecord>& record : records)
        if (record && requested.count(record->Id()) && record->Owner() != uid) return false;
    return true;
}

bool RpcQuarantine::OwnsRestoredRecords(const Detail::CallerIdentity& caller,
                                        const QuarantineRestoreRequests& requests) const {
    return OwnsRecords(caller, RequestedIds(requests));
}

std::vector<std::wstring> RpcQuarantine::RequestedIds(const QuarantineRestoreRequests& requests) {
    std::vector<std::wstring> ids;
    for (const auto& request : requests) ids.push_back(request.first);
    return ids;
}

bool RpcQuarantine::Initialized() { return !!Quarantine(); }

void RpcQuarantine::TotalRecordsCount() {
    if (const boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine = Quarantine())
        quarantine->TotalRecordsCount();
}

void RpcQuarantine::QueryRecords(std::uint32_t first, std::uint32_t count, std::vector<QuarantineRecord>& records) {
    // The list is the reply only: whatever the program sent in it does not come back.
    records.clear();
    const boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine = Quarantine();
    if (!quarantine) return;
    Records found;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    if (viewer.SeesEverything()) {
        quarantine->QueryRecords(first, count, found);
    } else {
        // A page of what the caller may see, so its pages neither skip nor repeat its own records.
        const Records visible = Visible(viewer, AllRecords());
        for (std::size_t index = first; index < visible.size() && index - first < count; ++index)
            found.push_back(visible[index]);
    }
    records.reserve(found.size());
    for (const boost::intrusive_ptr<CorvaneQuarantine::IRecord>& record : found) {
        if (!record) continue;
        QuarantineRecord entry;
        entry.Id = record->Id();
        // The path holds the file name's bytes; the lossless conversion keeps a name that is not UTF-8.
        entry.Path = StringHelper::ToWide(record->Path().string());
        entry.ThreatName = record->ThreatName();
        entry.QuarantineTime = record->QuarantineTime();
        records.push_back(std::move(entry));
    }
}

namespace {

// The restore acts as the user who asked for it.
CorvaneQuarantine::Caller RestoringCaller(const Detail::CallerIdentity& identity) {
    CorvaneQuarantine::Caller caller;
    caller.uid = identity.uid;
    caller.gid = identity.gid;
    caller.groups = identity.groups;
    caller.administrator = Detail::IsAdministrator(identity);
    return caller;
}

}  // namespace

// A restore that cannot even be queued answers an error: the program must not tell its user the file is back.
void RpcQuarantine::CheckRestores(const QuarantineRestoreRequests& requests) {
    const boost::intrusive_ptr<CorvaneQuarantine::IDirector> quarantine = Quarantine();
    if (!quarantine) throw RCF::Exception(RCF::RcfError_UserException, "The quarantine is not available");
    if (!modules->PinCode())
        throw RCF::Exception(RCF::RcfError_UserException, "Restores are not available: no PIN lock to pass");
    const Detail::CallerIdentity identity = Detail::CurrentCaller();
    const CorvaneQuarantine::Caller caller = RestoringCaller(identity);
    for (const auto& [id, destination] : requests) CheckRestore(*quarantine, id, destination, identity, caller);
}

// A restore takes the record away from its owner and puts the file where the caller chose: it is for the user whose
// clean quarantined it (or an administrator), as the deletion of a record is (the row). It runs on the PIN lock's
// worker, as that user.
void RpcQuarantine::RestoreRecords(const QuarantineRestoreRequests& requests) {
    Detail::Required(Quarantine(), "the quarantine")
        ->RestoreRecordsAsCaller(requests, RestoringCaller(Detail::CurrentCaller()));
}

void RpcQuarantine::CheckRestore(CorvaneQuarantine::IDirector& quarantine, const std::wstring& id,
                                 const std::wstring& destination, const Detail::CallerIdentity& identity,
                                 const CorvaneQuarantine::Caller& caller) {
    const std::int32_t result = quarantine.CheckRestore(id, destination, caller);
    const std::string record = StringHelper::ToNarrow(id);
    switch (result) {
        case CorvaneQuarantine::Error::None:
            return;
        case CorvaneQuarantine::Error::AccessDenied:
            Detail::RefuseCaller("IRpcQuarantine::RestoreRecords", identity,
                                 L"the caller could not have read the quarantined file where it was");
        case CorvaneQuarantine::Error::NotFound:
        case CorvaneQuarantine::Error::InvalidParameter:
            throw RCF::Exception(RCF::RcfError_UserException, "No such quarantine record: " + record);
        case CorvaneQuarantine::Error::AlreadyExists:
            throw RCF::Exception(RCF::RcfError_UserException,
                                 "The restore destination exists already: " + StringHelper::ToNarrow(destination));
        case CorvaneQuarantine::Error::DestinationRefused:
            throw RCF::Exception(RCF::RcfError_UserException, "The caller may not write the restore destination: " +
                                                                  StringHelper::ToNarrow(destination));
        default:
            throw RCF::Exception(RCF::RcfError_UserException,
                                 "Couldn't check the restore of quarantine record " + record + ": " +
                                     StringHelper::ToNarrow(CorvaneQuarantine::Error::ToString(result)));
    }
}

void RpcQuarantine::DeleteRecords(const std::vector<std::wstring>& ids) {
    Detail::Required(Quarantine(), "the quarantine")->DeleteRecords(ids);
}

// An administrator's also when every record is the caller's now: the deletion runs later, and takes what is
// quarantined by then.
void RpcQuarantine::DeleteAllRecords(std::uint32_t processId) {
    Detail::Required(Quarantine(), "the quarantine")->DeleteAllRecords(processId);
}

}  // namespace CorvaneServiceKernel
