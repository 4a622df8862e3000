#pragma once

#include "PageTree.h"

#include "CorvaneServiceKernel/IRpcNetworkProtection.h"
#include "MarkupFrame/ITableElement.h"

#include <string>
#include <vector>

namespace CorvaneDesktopTests {

// The network protection section on the whole page tree against the fake service: the section opened from the
// navigation, what its pages show and what they sent.
class NetworkProtectionPageTest : public PageTree {
  protected:
    // Connected, the tree open and the section in front.
    void OpenSection() {
        Ping();
        Open();
        ASSERT_TRUE(PageTree::Click(L"Features", L"#features-show-network-protection"));
    }

    // The firewall as the service answers: installed, initialised, on.
    void ScriptNetworkProtection(bool installed, bool initialized, bool enabled) {
        fake_->Reply<CorvaneServiceKernel::IRpcNetworkProtection::Method::Installed>(installed);
        fake_->Reply<CorvaneServiceKernel::IRpcNetworkProtection::Method::Initialized>(initialized);
        fake_->Reply<CorvaneServiceKernel::IRpcNetworkProtection::Method::Enabled>(enabled);
    }

    // The method ids of IRpcNetworkProtection called, in order.
    std::vector<int> NetworkIdsCalled() { return IdsCalled<CorvaneServiceKernel::IRpcNetworkProtection>(); }
    // The values sent to the named bool setter, oldest first.
    template <class M>
    std::vector<bool> Sent() {
        std::vector<bool> sent;
        for (const auto& arguments : ArgumentsOf<M>()) sent.push_back(std::get<0>(arguments));
        return sent;
    }

    // The shared message box as the user sees it.
    std::wstring MessageBoxText() { return Element(L"MessageBox", L"#message-box-text")->GetText(); }

    // Row i of a table: "<attribute>|<cell 0>|...", then " disabled" and " checked" when so; the attribute "-"
    // when the row has none.
    std::string RowOf(const std::wstring& page, const std::wstring& table, std::size_t i, const char* attribute,
                      std::size_t cells) {
        const auto row = Element(page, table)->AsTable()->Row(i);
        if (!row) return "no row";
        std::string text = row->HasAttribute(attribute) ? StringHelper::ToNarrow(row->GetAttribute(attribute)) : "-";
        for (std::size_t cell = 0; cell < cells; ++cell)
            text += "|" + StringHelper::ToNarrow(row->Child(cell)->GetText());
        if (row->IsDisabled()) text += " disabled";
        if (row->IsChecked()) text += " checked";
        return text;
    }
    // Types into an input of a page as the user does.
    bool Type(const std::wstring& page, const std::wstring& selector, const std::wstring& text) {
        const bool typed = driver_->Type(Element(page, selector), text);
        RunUntilIdle();
        return typed;
    }
    bool Choose(const std::wstring& page, const std::wstring& selector, std::int32_t value) {
        const bool chosen = driver_->Select(Element(page, selector), value);
        RunUntilIdle();
        return chosen;
    }
    bool Disabled(const std::wstring& page, const std::wstring& selector) {
        return Element(page, selector)->IsDisabled();
    }
};

}  // namespace CorvaneDesktopTests
