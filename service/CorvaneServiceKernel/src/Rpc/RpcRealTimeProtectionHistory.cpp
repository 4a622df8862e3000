#include "Rpc/RpcRealTimeProtectionHistory.h"

#include "Modules.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/ProtectedChange.h"

#include <algorithm>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcRealTimeProtectionHistoryImplData>;

namespace {

typedef RcfClient<IRpcRealTimeProtectionHistorySignal> Client;

// The module's ids are 64-bit; a program's 32-bit id keeps its sign, as the module expects.
std::uint64_t Widened(std::int32_t id) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(id)); }

// The module's lookup of one detail type, false and the object untouched without the module.
template <class Object>
bool Find(const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector>& director, std::int32_t id,
          Object& object) {
    return director && director->QueryObject(Widened(id), object);
}

}  // namespace

RpcRealTimeProtectionHistory::RpcRealTimeProtectionHistory() = default;

RpcRealTimeProtectionHistory::~RpcRealTimeProtectionHistory() = default;

boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> RpcRealTimeProtectionHistory::Director() const {
    return modules ? modules->RealTimeProtectionHistory() : nullptr;
}

void RpcRealTimeProtectionHistory::AttachSignals() {
    const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::IDirector> director = Director();
    if (!director) return;
    const boost::intrusive_ptr<CorvaneRealTimeProtectionHistory::ISignals> signals = director->Signals();
    if (!signals) return;
    recordAdded_ = signals->RecordAdded(Detail::Relay(
        *this, [](RpcRealTimeProtectionHistory& self, const CorvaneRealTimeProtectionHistory::Record& record) {
            self.EmitSignalIf([&record](Client& client) { client.RecordAdded(RCF::Oneway, record); });
        }));
    recordsDeleted_ = signals->RecordsDeleted(
        Detail::Relay(*this, [](RpcRealTimeProtectionHistory& self, const std::vector<std::int32_t>& ids) {
            self.EmitSignalIf([&ids](Client& client) { client.RecordsDeleted(RCF::Oneway, ids); });
        }));
    recordsCleared_ = signals->RecordsCleared(Detail::Relay(*this, [](RpcRealTimeProtectionHistory& self) {
        self.EmitSignalIf([](Client& client) { client.RecordsCleared(RCF::Oneway); });
    }));
}

bool RpcRealTimeProtectionHistory::Initialized() { return !!Director(); }

std::uint64_t RpcRealTimeProtectionHistory::TotalRecordsCount() {
    const auto director = Director();
    return director ? director->TotalRecordsCount() : 0;
}

void RpcRealTimeProtectionHistory::QueryRecords(std::uint64_t offset, std::uint64_t limit,
                                                std::vector<CorvaneRealTimeProtectionHistory::Record>& records) {
    if (const auto director = Director()) director->QueryRecords(offset, std::min(limit, MaxRecordsPerQuery), records);
}

bool RpcRealTimeProtectionHistory::QueryRecord(std::int32_t id, CorvaneRealTimeProtectionHistory::Record& record) {
    const auto director = Director();
    return director && director->QueryRecord(Widened(id), record);
}

bool RpcRealTimeProtectionHistory::QueryObject(std::int32_t id,
                                               CorvaneRealTimeProtectionHistory::RTPInfectedObject& object) {
    return Find(Director(), id, object);
}

bool RpcRealTimeProtectionHistory::QueryObject(std::int32_t id,
                                               CorvaneRealTimeProtectionHistory::AvcEngineExploit& exploit) {
    return Find(Director(), id, exploit);
}

bool RpcRealTimeProtectionHistory::QueryObject(std::int32_t id,
                                               CorvaneRealTimeProtectionHistory::AvcEngineInfectedProcess& process) {
    return Find(Director(), id, process);
}

void RpcRealTimeProtectionHistory::DeleteRecords(const std::vector<std::int32_t>& ids) {
    Detail::RequireAdministrator("IRpcRealTimeProtectionHistory::DeleteRecords");
    Detail::RequestProtectedChange(*this, "CorvaneServiceKernel::RpcRealTimeProtectionHistory::DeleteRecords",
                                   L"DeleteRecords", [ids](RpcRealTimeProtectionHistory& self) {
                                       if (const auto director = self.Director()) director->DeleteRecords(ids);
                                   });
}

void RpcRealTimeProtectionHistory::DeleteAllRecords() {
    Detail::RequireAdministrator("IRpcRealTimeProtectionHistory::DeleteAllRecords");
    Detail::RequestProtectedChange(*this, "CorvaneServiceKernel::RpcRealTimeProtectionHistory::DeleteAllRecords",
                                   L"DeleteAllRecords", [](RpcRealTimeProtectionHistory& self) {
                                       if (const auto director = self.Director()) director->DeleteAllRecords();
                                   });
}

}  // namespace CorvaneServiceKernel
