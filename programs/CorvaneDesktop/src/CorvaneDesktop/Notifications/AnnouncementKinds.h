#pragma once

#include "CorvaneDesktop/Notifications/IAnnouncementPage.h"
#include "CorvaneServiceKernel/NotificationType.h"

namespace CorvaneDesktop {
namespace View {

// What the notice and promotion pages differ in: the names of their pages ("NotificationCenter<Name>" and
// "NotificationCenter<Name>Content"), the infix of their selectors ("#notification-center-<id>-yes" ...) and the
// notification kind their buttons dismiss. Everything else the two families share.
template <class Kind>
struct AnnouncementKind;

template <>
struct AnnouncementKind<Announcement::Notice> {
    static constexpr const wchar_t* Name = L"Notice";
    static constexpr const wchar_t* Id = L"notice";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type = CorvaneServiceKernel::NotificationType::Notice;
};

template <>
struct AnnouncementKind<Announcement::Promo> {
    static constexpr const wchar_t* Name = L"Promo";
    static constexpr const wchar_t* Id = L"promo";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type = CorvaneServiceKernel::NotificationType::Promo;
};

// The outer and the inner page's names and a selector "#notification-center-<id>-<suffix>" of the kind.
template <class Kind>
std::wstring AnnouncementPageName() {
    return std::wstring(L"NotificationCenter") + AnnouncementKind<Kind>::Name;
}
template <class Kind>
std::wstring AnnouncementContentName() {
    return AnnouncementPageName<Kind>() + L"Content";
}
template <class Kind>
std::wstring AnnouncementSelector(const wchar_t* suffix) {
    return std::wstring(L"#notification-center-") + AnnouncementKind<Kind>::Id + L"-" + suffix;
}

}  // namespace View
}  // namespace CorvaneDesktop
