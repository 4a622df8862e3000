#pragma once

#include "CorvaneServiceKernel/NotificationType.h"

#include <string>

namespace CorvaneDesktop {
namespace View {

// The notification center's pages of one kind, each standing for one notification kind of the service.
namespace NotificationDetail {
struct AutomaticDefinitionsUpdateDisabled;
struct RealTimeProtectionDisabled;
struct EmailProtectionDisabled;
struct DefinitionsOutOfDate;
struct NoDefinitions;
struct SystemScanOld;
struct SoftwareUpdateAvailable;
}  // namespace NotificationDetail

// What the pages of one kind differ in: the page's name ("NotificationCenter<Name>"), the infix of its selectors
// ("#notification-center-<id>-back" ...), the suffix of its action button and the kind it stands for. The pages
// whose fix goes through the PIN road also name the function their PIN request is logged under.
template <class Kind>
struct NotificationDetailKind;

template <>
struct NotificationDetailKind<NotificationDetail::AutomaticDefinitionsUpdateDisabled> {
    static constexpr const wchar_t* Name = L"AutomaticDefinitionsUpdateDisabled";
    static constexpr const wchar_t* Id = L"automatic-definitions-update-disabled";
    static constexpr const wchar_t* Button = L"button";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type =
        CorvaneServiceKernel::NotificationType::AutomaticDefinitionsUpdateDisabled;
    static constexpr const char* Function =
        "CorvaneDesktop::Presenter::NotificationCenterAutomaticDefinitionsUpdateDisabled::CallWithPin";
};

template <>
struct NotificationDetailKind<NotificationDetail::RealTimeProtectionDisabled> {
    static constexpr const wchar_t* Name = L"RealTimeProtectionDisabled";
    static constexpr const wchar_t* Id = L"real-time-protection-disabled";
    static constexpr const wchar_t* Button = L"button";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type =
        CorvaneServiceKernel::NotificationType::RealTimeProtectionDisabled;
    static constexpr const char* Function =
        "CorvaneDesktop::Presenter::NotificationCenterRealTimeProtectionDisabled::CallWithPin";
};

template <>
struct NotificationDetailKind<NotificationDetail::EmailProtectionDisabled> {
    static constexpr const wchar_t* Name = L"EmailProtectionDisabled";
    static constexpr const wchar_t* Id = L"email-protection-disabled";
    static constexpr const wchar_t* Button = L"button";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type =
        CorvaneServiceKernel::NotificationType::EmailProtectionDisabled;
    static constexpr const char* Function =
        "CorvaneDesktop::Presenter::NotificationCenterEmailProtectionDisabled::CallWithPin";
};

template <>
struct NotificationDetailKind<NotificationDetail::DefinitionsOutOfDate> {
    static constexpr const wchar_t* Name = L"DefinitionsOutOfDate";
    static constexpr const wchar_t* Id = L"definitions-out-of-date";
    static constexpr const wchar_t* Button = L"button";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type =
        CorvaneServiceKernel::NotificationType::DefinitionsOutOfDate;
};

template <>
struct NotificationDetailKind<NotificationDetail::NoDefinitions> {
    static constexpr const wchar_t* Name = L"NoDefinitions";
    static constexpr const wchar_t* Id = L"no-definitions";
    static constexpr const wchar_t* Button = L"get-latest-definitions-files";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type =
        CorvaneServiceKernel::NotificationType::NoDefinitions;
};

template <>
struct NotificationDetailKind<NotificationDetail::SystemScanOld> {
    static constexpr const wchar_t* Name = L"SystemScanOld";
    static constexpr const wchar_t* Id = L"system-scan-old";
    static constexpr const wchar_t* Button = L"button";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type =
        CorvaneServiceKernel::NotificationType::SystemScanOld;
};

template <>
struct NotificationDetailKind<NotificationDetail::SoftwareUpdateAvailable> {
    static constexpr const wchar_t* Name = L"SoftwareUpdateAvailable";
    static constexpr const wchar_t* Id = L"software-update-available";
    static constexpr const wchar_t* Button = L"update-now";
    static constexpr CorvaneServiceKernel::NotificationType::Enum Type =
        CorvaneServiceKernel::NotificationType::SoftwareUpdateAvailable;
};

// The page's name and a selector "#notification-center-<id>-<suffix>" of the kind.
template <class Kind>
std::wstring NotificationDetailPageName() {
    return std::wstring(L"NotificationCenter") + NotificationDetailKind<Kind>::Name;
}
template <class Kind>
std::wstring NotificationDetailSelector(const wchar_t* suffix) {
    return std::wstring(L"#notification-center-") + NotificationDetailKind<Kind>::Id + L"-" + suffix;
}

}  // namespace View
}  // namespace CorvaneDesktop
