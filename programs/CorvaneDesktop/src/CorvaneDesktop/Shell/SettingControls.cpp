#include "CorvaneDesktop/Shell/SettingControls.h"

#include "CorvaneClient/CorvaneCommon/CallerStanding.h"
#include "CorvaneClient/CorvaneCommon/Translation.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"
#include "StringHelper/StringHelper.h"

#include <algorithm>
#include <utility>

namespace CorvaneDesktop {
namespace View {

namespace {

bool IsCheckBox(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
    return element->GetTagName() == "input" && element->GetAttribute("type") == L"checkbox";
}

bool IsList(const boost::intrusive_ptr<MarkupFrame::IElement>& element) { return element->GetTagName() == "select"; }

std::optional<std::int64_t> Number(const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const long long number = std::stoll(text, &used);
        if (used == text.size()) return number;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string SettingOf(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
    return StringHelper::ToNarrow(element->GetAttribute("setting"));
}

// The entries of a list that carry a number, with it.
std::vector<std::pair<boost::intrusive_ptr<MarkupFrame::IElement>, std::int64_t>> Entries(
    const boost::intrusive_ptr<MarkupFrame::IElement>& list) {
    std::vector<std::pair<boost::intrusive_ptr<MarkupFrame::IElement>, std::int64_t>> entries;
    const boost::intrusive_ptr<MarkupFrame::IElementList> options = list->QuerySelectorAll(L"option");
    if (!options) return entries;
    while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
        if (const std::optional<std::int64_t> value = Number(option->GetAttribute("value")))
            entries.emplace_back(option, *value);
    return entries;
}

}  // namespace

SettingControls::SettingControls(DocumentOf document, Enable enable)
    : document_(std::move(document)), enable_(std::move(enable)) {}

boost::signals2::connection SettingControls::Connect(const ISettingControls::ChangeSlot& slot) {
    return changed_.connect(slot);
}

std::vector<boost::intrusive_ptr<MarkupFrame::IElement>> SettingControls::All(const std::wstring& selector) {
    std::vector<boost::intrusive_ptr<MarkupFrame::IElement>> all;
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = document_ ? document_() : nullptr;
    const boost::intrusive_ptr<MarkupFrame::IElementList> list =
        document ? document->QuerySelectorAll(selector) : nullptr;
    if (!list) return all;
    while (const boost::intrusive_ptr<MarkupFrame::IElement> element = list->Next()) all.push_back(element);
    return all;
}

std::optional<std::int64_t> SettingControls::Asks(const boost::intrusive_ptr<MarkupFrame::IElement>& control) {
    // A check box reports its click before it toggles: the state asked for is the other one.
    if (IsCheckBox(control)) return control->IsChecked() ? 0 : 1;
    if (IsList(control)) return std::nullopt;
    return Number(control->GetAttribute("value"));
}

bool SettingControls::Click(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
    if (!element || !element->HasAttribute("setting") || IsList(element)) return false;
    const std::optional<std::int64_t> value = Asks(element);
    if (!value) return false;
    changed_(SettingOf(element), *value, element->GetAttribute("ask"));
    return true;
}

bool SettingControls::Selected(const boost::intrusive_ptr<MarkupFrame::IElement>& element) {
    if (!element || !element->HasAttribute("setting") || !IsList(element)) return false;
    const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = element->AsSelect();
    if (!list) return false;
    const std::string setting = SettingOf(element);
    const boost::intrusive_ptr<MarkupFrame::IElement> chosen = element->QuerySelector(L"option[selected]");
    if (chosen && chosen->IsDisabled()) {
        // Not the user's to choose: the list goes back to what the service holds.
        const auto shown = shown_.find(setting);
        if (shown != shown_.end()) list->SetSelectedValue(static_cast<std::int32_t>(shown->second));
        return true;
    }
    const std::int32_t value = list->SelectedValue();
    // A list without a chosen entry asks for nothing (-1, unless an entry stands for it).
    const auto entries = Entries(element);
    if (value == -1 &&
        std::none_of(entries.begin(), entries.end(), [](const auto& entry) { return entry.second == -1; }))
        return true;
    changed_(setting, value, element->GetAttribute("ask"));
    return true;
}

std::vector<std::string> SettingControls::Names() {
    std::vector<std::string> names;
    for (const auto& control : All(L"[setting]")) {
        const std::string name = SettingOf(control);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::vector<std::int64_t> SettingControls::Values(const std::string& setting) {
    std::vector<std::int64_t> values;
    const auto add = [&values](std::int64_t value) {
        if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    };
    for (const auto& control : All(L"[setting]")) {
        if (SettingOf(control) != setting) continue;
        if (IsCheckBox(control)) {
            add(0);
            add(1);
        } else if (IsList(control)) {
            for (const auto& entry : Entries(control)) add(entry.second);
        } else if (const std::optional<std::int64_t> value = Number(control->GetAttribute("value"))) {
            add(*value);
        }
    }
    return values;
}

void SettingControls::Show(const std::string& setting, std::int64_t value) {
    const bool started = value != ISettingControls::NotStarted && value != ISettingControls::NotInstalled;
    if (started)
        shown_[setting] = value;
    else
        shown_.erase(setting);
    for (const auto& control : All(L"[setting]")) {
        // A setting that has no value yet leaves its check box and list as they are: its faces say it.
        if (!started || SettingOf(control) != setting) continue;
        if (IsCheckBox(control)) {
            control->SetChecked(value != 0);
        } else if (IsList(control)) {
            if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = control->AsSelect())
                list->SetSelectedValue(static_cast<std::int32_t>(value));
        }
        if (control->HasAttribute("value-in"))
            control->SetAttribute(StringHelper::ToNarrow(control->GetAttribute("value-in")), std::to_wstring(value));
    }
    // Whether an element's condition (`<Name>`, or `<Name>=` and values between commas) names this setting, and
    // holds.
    const auto holds = [&setting, value, started](const std::wstring& condition) -> std::optional<bool> {
        const std::size_t equals = condition.find(L'=');
        if (StringHelper::ToNarrow(condition.substr(0, equals)) != setting) return std::nullopt;
        if (equals == std::wstring::npos) return started && value != 0;
        for (std::size_t from = equals + 1; from <= condition.size();) {
            const std::size_t comma = std::min(condition.find(L',', from), condition.size());
            const std::wstring one = condition.substr(from, comma - from);
            if (started ? Number(one) == value
                        : one == (value == ISettingControls::NotInstalled ? L"not-installed" : L"not-started"))
                return true;
            from = comma + 1;
        }
        return false;
    };
    std::vector<boost::intrusive_ptr<MarkupFrame::IElement>> hidden;
    for (const auto& element : All(L"[shown-while]")) {
        const std::optional<bool> shown = holds(element->GetAttribute("shown-while"));
        if (!shown) continue;
        if (*shown)
            element->Show();
        else
            hidden.push_back(element);
    }
    // A switch is never drawn without its state.
    for (const auto& element : hidden) element->Hide();
    for (const auto& element : All(L"[enabled-while]"))
        if (const std::optional<bool> enabled = holds(element->GetAttribute("enabled-while"))) {
            if (enable_)
                enable_(element, *enabled);
            else
                element->SetDisabled(!*enabled);
        }
    // The way the setting now offers may be another one, refused or not.
    ShowLines(setting);
}

void SettingControls::Offer(const std::string& setting, std::int64_t value, bool offered) {
    std::set<std::int64_t>& refused = refusedValues_[setting];
    if (offered)
        refused.erase(value);
    else
        refused.insert(value);
    for (const auto& control : All(L"[setting]")) {
        if (SettingOf(control) != setting) continue;
        if (IsList(control)) {
            const auto entries = Entries(control);
            for (const auto& entry : entries)
                if (entry.second == value) entry.first->SetDisabled(!offered);
            // A list that offers nothing is itself refused; one that offers something again is enabled only if it
            // was this refusal that disabled it.
            const bool none = !entries.empty() && std::all_of(entries.begin(), entries.end(), [&](const auto& entry) {
                return refused.count(entry.second) != 0;
            });
            const std::wstring id = control->GetAttribute("id");
            if (none) {
                control->SetDisabled(true);
                refusedLists_.insert(id);
            } else if (refusedLists_.erase(id) != 0) {
                control->SetDisabled(false);
            }
        } else if (Asks(control) == value) {
            control->SetDisabled(!offered);
        }
    }
    ShowLines(setting);
}

bool SettingControls::IsRefused(const std::string& setting,
                                const boost::intrusive_ptr<MarkupFrame::IElement>& control) {
    const auto found = refusedValues_.find(setting);
    if (found == refusedValues_.end() || found->second.empty()) return false;
    if (IsList(control)) {
        for (const auto& entry : Entries(control))
            if (found->second.count(entry.second)) return true;
        return false;
    }
    const std::optional<std::int64_t> asked = Asks(control);
    return asked && found->second.count(*asked);
}

void SettingControls::ShowLines(const std::string& setting) {
    const std::vector<boost::intrusive_ptr<MarkupFrame::IElement>> lines = All(L"[refusal-of]");
    std::vector<boost::intrusive_ptr<MarkupFrame::IElement>> own;
    for (const auto& line : lines)
        if (StringHelper::ToNarrow(line->GetAttribute("refusal-of")) == setting) own.push_back(line);
    if (own.empty()) return;
    const std::wstring lineId = own.front()->GetAttribute("id");
    // The words of the first control shown that asks for what the user may not have.
    std::wstring refusal;
    for (const auto& control : All(L"[refused]")) {
        if (SettingOf(control) != setting) continue;
        const bool refused = IsRefused(setting, control);
        if (refused && !lineId.empty())
            control->SetAttribute("aria-describedby", lineId);
        else
            control->RemoveAttribute("aria-describedby");
        if (refused && refusal.empty() && !control->HasAttribute("hidden"))
            refusal = CorvaneCommon::CallerStanding::OnlyAnAdministratorCan(
                CorvaneCommon::Translate(StringHelper::ToNarrow(control->GetAttribute("refused")).c_str()));
    }
    for (const auto& line : own) {
        line->SetText(refusal);
        if (refusal.empty())
            line->Hide();
        else
            line->Show();
    }
}

void SettingControls::Bound(const std::string& setting, std::int64_t low, std::int64_t high) {
    for (const auto& control : All(L"[setting]")) {
        if (SettingOf(control) != setting || control->GetTagName() != "input" || IsCheckBox(control)) continue;
        control->SetAttribute("min", std::to_wstring(low));
        control->SetAttribute("max", std::to_wstring(high));
    }
}

std::optional<std::int64_t> SettingControls::Shown(const std::string& setting) {
    for (const auto& control : All(L"[setting]")) {
        if (SettingOf(control) != setting) continue;
        if (IsCheckBox(control)) return control->IsChecked() ? 1 : 0;
        if (IsList(control))
            if (const boost::intrusive_ptr<MarkupFrame::ISelectElement> list = control->AsSelect())
                return list->SelectedValue();
    }
    return std::nullopt;
}

}  // namespace View
}  // namespace CorvaneDesktop
