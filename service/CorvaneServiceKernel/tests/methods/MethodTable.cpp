#include "MethodTable.h"

#include "CorvaneServiceKernel/RemoteInterfaceHeaders.h"
#include "CorvaneServiceKernel/RemoteInterfaces.h"
#include "RCF/Interface.h"

#include <algorithm>
#include <sstream>
#include <utility>

#define CORVANE_METHOD_TABLE_FACTS(Name, member, attach, creator) CORVANE_METHOD_RULE_FACTS_OF(Name)
CORVANE_REMOTE_INTERFACES(CORVANE_METHOD_TABLE_FACTS)
#undef CORVANE_METHOD_TABLE_FACTS

namespace MethodTable {

namespace {

namespace Rules = CorvaneServiceKernel::MethodRules;

const char* const Start = "<!-- every remote method -->";
const char* const End = "<!-- end of every remote method -->";

template <class I, int Id = 0>
void Declared(std::vector<std::pair<int, std::string>>& methods) {
    using Client = typename I::RcfClientT;
    if constexpr (Id <= RCF::Detail::MaxMethodId) {
        if constexpr (Client::rcfDeclared(RCF::Detail::MethodId<Id>()))
            methods.emplace_back(Id, Client::rcfMethodName(RCF::Detail::MethodId<Id>()));
        Declared<I, Id + 1>(methods);
    }
}

std::string WhoText(const Rules::RowFacts& row) {
    switch (row.who) {
        case Rules::Who::Everyone:
            return "everyone";
        case Rules::Who::Harmless:
            return "everyone (harmless)";
        case Rules::Who::Administrator:
            return "administrator";
        case Rules::Who::RootOrServiceUser:
            return "root, the service's user";
        case Rules::Who::AdministratorIf:
            return std::string("administrator if ") + row.predicate;
        case Rules::Who::AdministratorOr:
            return std::string("administrator or ") + row.predicate;
    }
    return std::string();
}

std::string LockText(Rules::Lock lock) {
    switch (lock) {
        case Rules::Lock::Direct:
            return "-";
        case Rules::Lock::PinLock:
            return "PIN lock";
        case Rules::Lock::PinLockSetting:
            return "PIN lock, its own setting";
        case Rules::Lock::PinLockWhen:
            return "PIN lock for some values";
        case Rules::Lock::PinConfirmed:
            return "who confirmed the PIN";
    }
    return std::string();
}

std::string BoundsText(const Rules::RowFacts& row) {
    std::string text = row.bounds();
    if (*row.quotaStore)
        text += std::string(text.empty() ? "" : "; ") + "quota " + row.quotaStore + ": " +
                std::to_string(row.quotaCount) + " entries, " + std::to_string(row.quotaBytes) + " bytes a user";
    return text.empty() ? "-" : text;
}

}  // namespace

std::vector<InterfaceRows> AllRows() {
    std::vector<InterfaceRows> all;
#define CORVANE_METHOD_TABLE_ROWS(Name, member, attach, creator)                                        \
    {                                                                                                   \
        InterfaceRows rows{"IRpc" #Name, Rules::FactsOf<CorvaneServiceKernel::IRpc##Name>::Rows(), {}}; \
        Declared<CorvaneServiceKernel::IRpc##Name>(rows.declared);                                      \
        all.push_back(std::move(rows));                                                                 \
    }
    CORVANE_REMOTE_INTERFACES(CORVANE_METHOD_TABLE_ROWS)
#undef CORVANE_METHOD_TABLE_ROWS
    return all;
}

std::string ReadmeTable() {
    std::vector<InterfaceRows> all = AllRows();
    std::sort(all.begin(), all.end(),
              [](const InterfaceRows& a, const InterfaceRows& b) { return a.interface < b.interface; });
    std::ostringstream text;
    text << "| Interface | Id | Method | Who may call it | Rule | State | Lock | Bounds |\n"
         << "|---|---|---|---|---|---|---|---|\n";
    for (InterfaceRows& interface : all) {
        std::sort(interface.rows.begin(), interface.rows.end(),
                  [](const Rules::RowFacts& a, const Rules::RowFacts& b) { return a.id < b.id; });
        for (const Rules::RowFacts& row : interface.rows)
            text << "| `" << interface.interface << "` | " << row.id << " | `" << row.method << "` | " << row.words
                 << " | " << WhoText(row) << " | " << Rules::StateText(row.state) << " | " << LockText(row.lock)
                 << " | " << BoundsText(row) << " |\n";
    }
    return text.str();
}

std::optional<std::string> TableIn(const std::string& readme) {
    const std::size_t start = readme.find(std::string(Start) + "\n");
    const std::size_t end = readme.find(std::string(End) + "\n");
    if (start == std::string::npos || end == std::string::npos || end < start) return std::nullopt;
    const std::size_t from = start + std::string(Start).size() + 1;
    return readme.substr(from, end - from);
}

std::string WithTable(const std::string& readme, const std::string& table) {
    const std::size_t start = readme.find(std::string(Start) + "\n");
    const std::size_t end = readme.find(std::string(End) + "\n");
    if (start == std::string::npos || end == std::string::npos || end < start) return readme;
    const std::size_t from = start + std::string(Start).size() + 1;
    return readme.substr(0, from) + table + readme.substr(end);
}

}  // namespace MethodTable
