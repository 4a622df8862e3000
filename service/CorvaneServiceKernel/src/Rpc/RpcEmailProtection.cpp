/*
 * Serves the e-mail protection module to programs: its settings, and its safe list of senders,
 * where each element has an owner. SetModules stores the modules, attaches the signals and then
 * announces whether the module exists; later calls look the module up again. Reads go through the
 * current viewer: one who sees everything gets the module's own answer, others only the elements
 * they may see. OwnsElements, OwnsElement and OwnSenders supply the facts for judging a change,
 * and updating and removing check ownership again when they run.
 */
#include "Rpc/RpcEmailProtection.h"

#include "InstalledComponents.h"
#include "Modules.h"
#include "PlatformHelpers/CorvaneCommon/DataFolderReserve.h"
#include "Rpc/CallerIdentity.h"
#include "Rpc/CallerView.h"
#include "Rpc/ModuleRequired.h"
#include "Rpc/ProtectedChange.h"
#include "Rpc/SettingRelays.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace CorvaneServiceKernel {

template class Detail::SignalsEmiterImpl<RpcEmailProtectionImplData>;

namespace {

typedef RcfClient<IRpcEmailProtectionSignal> EmailProtectionClient;
typedef CorvaneAntiSpam::ProtectionLevel::Enum SpamLevel;
typedef boost::intrusive_ptr<CorvaneEmailProtection::IWhiteListElement> ModuleElement;

// The program's record into the module's element, description first and the id last.
void FillIn(CorvaneEmailProtection::IWhiteListElement& element, const WhiteListElement& record) {
    // The owner is not copied in either direction: AddToWhiteList sets it from the caller, and an
    // update keeps the stored one.
    element.Description(record.Description);
    element.Email(record.Email);
    element.Id(record.Id);
}

void FillIn(WhiteListElement& record, const CorvaneEmailProtection::IWhiteListElement& element) {
    record.Id = element.Id();
    record.Email = element.Email();
    record.Description = element.Description();
}

// A module signal handler that sends each raised value on as one callback to every program.
template <class Callback, class Value, class Send>
auto ForwardEmail(RpcEmailProtection& object, Send send) {
    // send is copied into the handler, which outlives this call; the inner callback only borrows
    // send and value while Emit runs.
    return Detail::Relay(object, [send](RpcEmailProtection& self, const Value& value) {
        self.Emit<Callback>([&send, &value](EmailProtectionClient& client) { send(client, value); });
    });
}

}  // namespace

RpcEmailProtection::RpcEmailProtection() = default;

RpcEmailProtection::~RpcEmailProtection() = default;

boost::intrusive_ptr<CorvaneEmailProtection::IDirector> RpcEmailProtection::Director() const {
    return modules ? modules->EmailProtection() : nullptr;
}

boost::intrusive_ptr<CorvaneEmailProtection::IOptions> RpcEmailProtection::Options() const {
    const auto director = Director();
    return director ? director->Options() : nullptr;
}

boost::intrusive_ptr<CorvaneEmailProtection::IWhiteList> RpcEmailProtection::WhiteList() const {
    const auto director = Director();
    return director ? director->WhiteList() : nullptr;
}

void RpcEmailProtection::SetModules(boost::shared_ptr<Modules> modules) {
    // Has to come first: AttachSignals and the Director call in the callback below both read the
    // member, and the parameter of the same name is empty after the move.
    this->modules = std::move(modules);
    AttachSignals();
    // Worked out for each program at its send: the answer is whether the module exists at that moment.
    Emit<IRpcEmailProtectionSignal::Method::Initialized>(
        [this](EmailProtectionClient& client) { client.Initialized(RCF::Oneway, !!Director()); });
}

void RpcEmailProtection::AttachSignals() {
    const boost::intrusive_ptr<CorvaneEmailProtection::IDirector> director = Director();
    if (!director) return;
    const boost::intrusive_ptr<CorvaneEmailProtection::ISignals> signals = director->Signals();
    if (!signals) return;
    // Each setting's change, with its new value, to its callback (the table's Announce) in every program.
    Detail::RelaySettingChanges<CorvaneEmailProtection::Setting::All>(*this, *signals, settingChanges_);
    whiteListElementAdded_ =
        signals->WhiteListElementAdded(Detail::Relay(*this, [](RpcEmailProtection& self, std::uint64_t id) {
            self.EmitForElement<Signal::Method::WhiteListElementAdded>(
                id, [id](EmailProtectionClient& client) { client.WhiteListElementAdded(RCF::Oneway, id); });
        }));
    whiteListElementsRemoved_ = signals->WhiteListElementsRemoved(
        ForwardEmail<Signal::Method::WhiteListElementsRemoved, std::vector<std::uint64_t>>(
            *this, [](EmailProtectionClient& c, const std::vector<std::uint64_t>& v) {
                c.WhiteListElementsRemoved(RCF::Oneway, v);
            }));
    whiteListElementUpdated_ =
        signals->WhiteListElementUpdated(Detail::Relay(*this, [](RpcEmailProtection& self, std::uint64_t id) {
            self.EmitForElement<Signal::Method::WhiteListElementUpdated>(
                id, [id](EmailProtectionClient& client) { client.WhiteListElementUpdated(RCF::Oneway, id); });
        }));
    whiteListCleared_ = signals->WhiteListCleared(Detail::Relay(*this, [](RpcEmailProtection& self) {
        self.Emit<IRpcEmailProtectionSignal::Method::WhiteListCleared>(
            [](EmailProtectionClient& client) { client.WhiteListCleared(RCF::Oneway); });
    }));
}

// Looks the element up once, before sending, and lets each program's viewer be tested against its
// owner. If the element is already gone, or there is no list, only viewers who see everything are
// told.
template <class Callback>
void RpcEmailProtection::EmitForElement(std::uint64_t id, const Send& send) {
    const auto list = WhiteList();
    const ModuleElement element = list ? list->Query(id) : nullptr;
    Emit<Callback>(
        [&element](const Detail::Viewer& viewer) {
            return viewer.SeesEverything() || (element && viewer.MaySeeOwn(element->Owner()));
        },
        send);
}

// Reads the whole list and keeps its order, so an index into the result can serve as a page
// offset. Null elements are dropped here, which lets callers dereference the result unchecked.
std::vector<ModuleElement> RpcEmailProtection::Visible(const Detail::Viewer& viewer) const {
    std::vector<ModuleElement> visible;
    const auto list = WhiteList();
    if (!list) return visible;
    std::vector<ModuleElement> all;
    list->Query(0, std::numeric_limits<std::uint64_t>::max(), all);
    for (const ModuleElement& element : all)
        if (element && viewer.MaySeeOwn(element->Owner())) visible.push_back(element);
    return visible;
}

bool RpcEmailProtection::OwnsElements(const Detail::CallerIdentity& caller,
                                      const std::vector<std::uint64_t>& ids) const {
    // Without a list the answer is true: ownership is then no ground for refusal, and the change
    // itself fails on the missing module.
    const auto list = WhiteList();
    // An id no element has removes nothing, so it is no other user's element either.
    return !list || !list->ListedByOthers(ids, caller.uid);
}

bool RpcEmailProtection::OwnsElement(const Detail::CallerIdentity& caller, const WhiteListElement& element) const {
    return OwnsElements(caller, {element.Id});
}

// Gathers, in one pass over the list, what the caller holds and what users hold together, beside
// what this call would add. For example, if the caller's two elements take 30 and 50 bytes and
// another user's takes 40, with neither owner entitled to the reserve, heldCount is 2, heldBytes
// 80 and usersBytes 120.
Detail::QuotaUse RpcEmailProtection::OwnSenders(const Detail::CallerIdentity& caller,
                                                const WhiteListElement& element) const {
    Detail::QuotaUse use;
    use.addedCount = 1;
    use.addedBytes = MethodRules::WireBytes(element.Email) + MethodRules::WireBytes(element.Description);
    // Without the module the sender could never be stored: the call is refused now, not answered as queued.
    const auto list = Detail::Required(WhiteList(), "e-mail protection");
    std::vector<ModuleElement> all;
    list->Query(0, std::numeric_limits<std::uint64_t>::max(), all);
    // Needs a value before the loop adds through it; an empty list then reports 0 and not an unset
    // total.
    use.usersBytes = 0;
    for (const ModuleElement& held : all) {
        if (!held) continue;
        const std::uint64_t bytes = MethodRules::WireBytes(held->Email()) + MethodRules::WireBytes(held->Description());
        // Owners who may use the data folder reserve stay out of the users' total, but a caller
        // among them still has its own elements counted below.
        if (!CorvaneCommon::OwnerMayUseDataFolderReserve(held->Owner())) *use.usersBytes += bytes;
        if (held->Owner() != caller.uid) continue;
        ++use.heldCount;
        use.heldBytes += bytes;
    }
    return use;
}

bool RpcEmailProtection::Installed() { return IsEmailProtectionInstalled(); }

bool RpcEmailProtection::Initialized() { return !!Director(); }

void RpcEmailProtection::CurrentLocale(std::int32_t locale) {
    // Only the language the module writes its notes in: not a protection setting, so no PIN.
    if (const auto options = Options()) options->CurrentLocale(locale);
}

void RpcEmailProtection::QueryWhiteList(std::uint64_t offset, std::uint64_t limit,
                                        std::vector<WhiteListElement>& elements) {
    const auto list = WhiteList();
    if (!list) return;
    // A larger request is cut without notice, so a program reads a long list page by page.
    limit = std::min(limit, MaxElementsPerQuery);
    std::vector<ModuleElement> found;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    if (viewer.SeesEverything()) {
        list->Query(offset, limit, found);
    } else {
        // A page of the caller's own elements, so its pages neither skip nor repeat one.
        const std::vector<ModuleElement> visible = Visible(viewer);
        // Comparing index - offset with limit avoids the sum offset + limit, which could overflow.
        // With 4 visible elements, offset 2 and limit 3, indexes 2 and 3 are taken; an offset past
        // the end takes none.
        for (std::uint64_t index = offset; index < visible.size() && index - offset < limit; ++index)
            found.push_back(visible[index]);
    }
    for (const ModuleElement& element : found) {
        if (!element) continue;
        // Appends to the caller's vector without clearing it.
        elements.emplace_back();
        FillIn(elements.back(), *element);
    }
}

std::uint64_t RpcEmailProtection::WhiteListElementsCount() {
    const auto list = WhiteList();
    if (!list) return 0;
    const Detail::Viewer viewer = Detail::CurrentViewer();
    // Splits viewers the same way as QueryWhiteList, so the count matches the elements its pages
    // run through. For a restricted viewer this reads the whole list.
    return viewer.SeesEverything() ? list->TotalCount() : Visible(viewer).size();
}

void RpcEmailProtection::QueryWhiteListElement(std::uint64_t id, WhiteListElement& element) {
    const auto list = WhiteList();
    const ModuleElement found = list ? list->Query(id) : nullptr;
    // An unknown id and another user's id both leave the record as it came, so the caller cannot
    // tell the two apart.
    if (found && Detail::CurrentViewer().MaySeeOwn(found->Owner())) FillIn(element, *found);
}

bool RpcEmailProtection::ElementInWhiteList(const WhiteListElement& element) {
    const auto list = WhiteList();
    // A loose element that is never added: it only carries the record into the module's Exists.
    const ModuleElement probe = list ? list->CreateElement() : nullptr;
    if (!probe) return false;
    FillIn(*probe, element);
    const Detail::Viewer viewer = Detail::CurrentViewer();
    if (viewer.SeesEverything()) return list->Exists(probe);
    // Whether the caller listed it: another user's sender is none of its business.
    const std::vector<ModuleElement> own = Visible(viewer);
    // Only the address decides, compared exactly as written; the record's id and description play
    // no part.
    return std::any_of(own.begin(), own.end(),
                       [&element](const ModuleElement& listed) { return listed->Email() == element.Email; });
}

// A lower level lets more spam through.
bool RpcEmailProtection::LowersLevel(SpamLevel level) { return level < AggresivityLevel(); }

void RpcEmailProtection::UpdateWhiteListElement(const WhiteListElement& element) {
    const auto list = Detail::Required(WhiteList(), "e-mail protection");
    // Only an element that exists is changed; it keeps its id and its owner, and one that became another user's
    // while the change waited stays as it is.
    const ModuleElement found = list->Query(element.Id);
    // Both cases give the same error, so the answer does not reveal that another user has an
    // element with this id.
    if (!found || !Detail::CurrentViewer().MaySeeOwn(found->Owner()))
        throw std::invalid_argument("the safe list holds no such sender");
    // Writing the id changes nothing, since the element was found by that very id.
    FillIn(*found, element);
    list->Update(found);
}

void RpcEmailProtection::AddToWhiteList(const WhiteListElement& element) {
    const auto list = Detail::Required(WhiteList(), "e-mail protection");
    const ModuleElement added = Detail::Required(list->CreateElement(), "e-mail protection");
    FillIn(*added, element);
    // Taken from the caller's identity and not from the record, and set before Add, because
    // visibility, ownership checks and quotas all go by the stored owner.
    added->Owner(Detail::CurrentCaller().uid);
    list->Add(added);
}

void RpcEmailProtection::RemoveFromWhiteList(const std::vector<std::uint64_t>& ids) {
    const auto list = Detail::Required(WhiteList(), "e-mail protection");
    const Detail::Viewer viewer = Detail::CurrentViewer();
    // An unrestricted viewer removes the ids whoever owns them. For others, given ids 3 and 8
    // where 8 belongs to someone else, only 3 goes.
    if (viewer.SeesEverything()) return list->Remove(ids);
    // What became another user's while the change waited stays.
    list->RemoveOwn(ids, Detail::CurrentCaller().uid);
}

}  // namespace CorvaneServiceKernel
