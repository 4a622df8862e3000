#pragma once

#include "PageTree.h"

#include "CorvaneDesktop/Notifications/INotificationCenterCoordinator.h"
#include "CorvaneServiceKernel/IRpcNotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace CorvaneDesktopTests {

// The notification center's pages of one kind on a page tree (PageTree or one derived from it): opening one in
// the container, the user's choice in a drop-down, and the actions the service received.
template <class Tree>
class NotificationPageTree : public Tree {
  protected:
    typedef void (CorvaneDesktop::View::INotificationCenterCoordinator::*Show)();

    // The notification center in front with the container's page of that operation, and a clean record of calls.
    void ShowInCenter(Show show) {
        ASSERT_TRUE(this->Click(L"Features", L"#features-show-notification-center"));
        (this->template Page<CorvaneDesktop::View::INotificationCenterCoordinator>(L"NotificationCenterCoordinator").*
         show)();
        this->fake_->ClearRecords();
    }
    // The user's choice of an entry of the page's drop-down; the entry it shows afterwards.
    std::int32_t Choose(const std::wstring& page, const std::wstring& select, std::int32_t entry) {
        const auto list = this->Element(page, select);
        EXPECT_TRUE(this->driver_->Select(list, entry));
        this->RunUntilIdle();
        return list->AsSelect()->SelectedValue();
    }
    // The actions sent, "<kind>:<action>", oldest first.
    std::vector<std::string> Actions() {
        std::vector<std::string> sent;
        for (const auto& call :
             this->template ArgumentsOf<CorvaneServiceKernel::IRpcNotificationCenter::Method::Action>())
            sent.push_back(std::to_string(std::get<0>(call)) + ":" + std::to_string(std::get<1>(call)));
        return sent;
    }
};

}  // namespace CorvaneDesktopTests
