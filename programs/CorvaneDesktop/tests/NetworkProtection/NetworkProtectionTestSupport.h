#pragma once

#include "PageTree.h"

#include "CorvaneServiceKernel/IRpcNetworkProtection.h"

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
        fake_->Reply<CorvaneServiceKernel::IRpcNetworkProtection, 1>(installed);
        fake_->Reply<CorvaneServiceKernel::IRpcNetworkProtection, 2>(initialized);
        fake_->Reply<CorvaneServiceKernel::IRpcNetworkProtection, 4>(enabled);
    }

    // The method ids of IRpcNetworkProtection called, in order.
    std::vector<int> NetworkIdsCalled() {
        std::vector<int> ids;
        for (const FakeService::Record& record : fake_->Records())
            if (record.kind == FakeService::Record::Kind::Call && record.interfaceName == "IRpcNetworkProtection")
                ids.push_back(record.methodId);
        return ids;
    }
    // The values sent to the bool setter Id of IRpcNetworkProtection, oldest first.
    template <int Id>
    std::vector<bool> Sent() {
        std::vector<bool> sent;
        for (const auto& arguments : ArgumentsOf<CorvaneServiceKernel::IRpcNetworkProtection, Id>())
            sent.push_back(std::get<0>(arguments));
        return sent;
    }

    // The shared message box as the user sees it.
    std::wstring MessageBoxText() { return Element(L"MessageBox", L"#message-box-text")->GetText(); }
};

}  // namespace CorvaneDesktopTests
