// The skin's page files of the framework's pages: each loads through the storage library and the page model, and
// every selector its view binds finds exactly one element.

#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/ParentalControl/ParentalControlPreset.h"
#include "CorvaneDesktop/Shell/Placeholders.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "MarkupFrame/IElementList.h"
#include "MarkupFrame/ISelectElement.h"
#include "StringHelper/StringHelper.h"

#include <cwctype>
#include <map>

namespace CorvaneDesktopTests {
namespace {

// The named elements of switches, "#<prefix>-<feature>-<suffix>" for each feature and suffix, after the others.
std::vector<std::wstring> Switches(std::vector<std::wstring> selectors, const std::wstring& prefix,
                                   const std::vector<const wchar_t*>& features,
                                   const std::vector<const wchar_t*>& suffixes) {
    // Features run in the outer loop and suffixes in the inner one, so all elements of one switch
    // stand together. The number added is features times suffixes: the WebProtection.htm row
    // starts with 2 selectors and adds 3 features with 6 suffixes each, 20 in all. An empty
    // features or suffixes list adds nothing and gives back the selectors as they came.
    for (const wchar_t* feature : features)
        for (const wchar_t* suffix : suffixes) selectors.push_back(L"#" + prefix + L"-" + feature + L"-" + suffix);
    // The parameter was taken by value, so the caller's list is untouched and the grown copy is
    // moved out. A row of the page table can therefore pass its own selectors as a braced list and
    // use the result in place.
    return selectors;
}

// The manage page's buttons: the page's own, then each category and each group with its container.
std::vector<std::wstring> ManageSelectors() {
    // Six named elements come first, then 100 category buttons, then two selectors for each group.
    // With the 20 groups that the next test expects on this page, that makes 6 + 100 + 40 = 146
    // selectors to look up in one document.
    std::vector<std::wstring> selectors = {
        L"#manage-parental-control-preset-name",    L"#manage-parental-control-change-name",
        L"#manage-parental-control-web-protection", L"#manage-parental-control-parental-control-settings",
        L"#manage-parental-control-back",           L"#manage-parental-control-exclusion-list"};
    // Category numbers run from 0 to 99 and are matched by attribute instead of id. The quoted
    // value is compared whole, so category_id='7' does not also match 70 or 77, and a count of one
    // really means one button for that number.
    for (int category = 0; category < 100; ++category)
        selectors.push_back(L"button[category_id='" + std::to_wstring(category) + L"']");
    // The upper bound is the program's own constant, so a change in the number of groups changes
    // what this list asks of the page. Group numbers start at 0, as the category numbers do.
    for (int group = 0; group < CorvaneDesktop::ParentalControlPreset::Groups; ++group) {
        // A group is asked for twice under the same number: as the button that carries group_id,
        // and as the container whose id ends in that number. Group 3 gives button[group_id='3']
        // and #manage-parental-control-categories-3. The container's id is also what the category
        // test builds its selectors on.
        selectors.push_back(L"button[group_id='" + std::to_wstring(group) + L"']");
        selectors.push_back(L"#manage-parental-control-categories-" + std::to_wstring(group));
    }
    // The order of the list has no effect on the outcome, as the page test looks up the selectors
    // one by one. It only decides the order in which failures are printed.
    return selectors;
}

// A notification center page of one kind: "#notification-center-<id>-<suffix>".
std::vector<std::wstring> DetailSelectors(const std::wstring& id, const std::vector<const wchar_t*>& suffixes) {
    // The id names the kind of notification and the suffix the element within its page: the id
    // "no-definitions" with the suffix "back" gives #notification-center-no-definitions-back. The
    // dashes are added here, so neither part may bring its own at the joint, or the selector would
    // hold two in a row and find nothing.
    std::vector<std::wstring> selectors;
    // The suffixes are used in the order given, one selector for each. The pages differ in what
    // they carry: five kinds have a drop-down and ask for "button" and "select", while the other
    // two ask for a single named button instead.
    for (const wchar_t* suffix : suffixes) selectors.push_back(L"#notification-center-" + id + L"-" + suffix);
    return selectors;
}

// The "value" of each option of a drop-down, in their order.
std::vector<std::wstring> OptionValues(const boost::intrusive_ptr<MarkupFrame::IElement>& list) {
    // The values are kept as text, just as the page file spells them, so "01" would not pass for
    // "1". Callers compare the whole vector, which checks number, order and spelling of the
    // entries at once.
    std::vector<std::wstring> values;
    // The search starts at the given element, so options of another drop-down on the same page are
    // not collected. The caller must have made sure that the element is not null.
    const boost::intrusive_ptr<MarkupFrame::IElementList> options = list->QuerySelectorAll(L"option");
    // The list is read like a cursor: each call of Next() hands out the following element and a
    // null pointer ends the loop. A drop-down without options gives an empty vector, which then
    // fails the comparison in the caller.
    while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
        values.push_back(option->GetAttribute("value"));
    return values;
}

// Six suffixes: the four states and, after them, the enabled and disabled elements. Only switches
// that have all six on their page may use this list; pages whose switches lack some, such as the
// network protection's and the malware scanner's advanced settings, spell out a shorter one in
// their own row. The pointers refer to string literals, which live as long as the program does.
const std::vector<const wchar_t*> FourStates = {L"on",      L"off",     L"not-installed", L"not-initialized",
                                                L"enabled", L"disabled"};

// Every test here goes through Load, which puts one page into a frame of its own and hands back
// the document. The tests then only query that document, apart from the one that also sets a
// drop-down's value. The driver and the running of pending work come from the base class.
class SkinTest : public CorvaneDesktopTest::PageTest {
  protected:
    // The steps depend on their order: the frame is created, told to load the page, given time to
    // finish its work, and only then asked for its document. The name is that of a page file with
    // its ending, such as "About.htm". Tests that want a failed load reported cleanly assert on
    // the result before they use it.
    boost::intrusive_ptr<MarkupFrame::IDocument> Load(const std::wstring& pageFile) {
        // A new frame for every page means that elements with the same id on different pages never
        // meet. Many of the coordinator pages hold a #content-holder, and each is still counted as
        // one. Assigning the member also lets go of the fixture's hold on the frame of the
        // previous call.
        frame_ = MarkupFrame::MarkupFrameFactory::Instance()->Factory()->CreateFrame();
        frame_->LoadPage(pageFile);
        // Work that LoadPage has queued runs here. Without this step the document could be read
        // while the page is still on its way, and the checks for a complete page would depend on
        // timing.
        RunUntilIdle();
        return frame_->GetDocument();
    }

    // Keeps the frame of the latest Load alive after that call has returned, for as long as the
    // test reads its document. A second Load in the same test replaces it, so what a test needs
    // from the first page should be read before then, or be held through its own pointer.
    boost::intrusive_ptr<MarkupFrame::IFrame> frame_;
};

// The table pairs a page file with the selectors looked up in it. For every row the page is
// loaded, its error and state are checked, its selectors are counted, and then its translatable
// texts are examined. A view that starts to bind a new element needs that selector added to its
// row here, as nothing derives the rows from the views.
TEST_F(SkinTest, EveryPageLoadsAndHoldsEachSelectorItsViewBindsOnce) {
    // A row may have an empty selector list, as AppChangeEmail.htm has: its page is still loaded
    // and its texts are still checked. Entries are not limited to ids. Tag names, attribute
    // selectors such as div[state-valid], and elements within others, such as an option of a given
    // value in a drop-down, are held to the same count of one.
    const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> pages = {
        {L"Application.htm",
         {L"#application-minimize", L"#application-close", L"#application-tallomir",
          L"#application-notification-center", L"#application-info", L"#application-faq", L"#features-holder",
          L"#light-box", L"#content-holder", L"#application-body", L"#application-notifications",
          L"#application-notifications-count"}},
        {L"About.htm",
         {L"#about-close", L"#about-twitter-link", L"#about-facebook-link", L"#about-google-plus-link",
          L"#about-linkedin-link", L"#about-visit-tallomir-link", L"#about-application-version",
          L"#about-copyright-period-start-year", L"#about-copyright-period-end-year"}},
        {L"AppChangeEmail.htm", {}},
        {L"ApplicationFeatureUnavailable.htm",
         {L"#application-feature-unavailable-text", L"#application-feature-unavailable-close"}},
        {L"CompatibilityIssues.htm",
         {L"#compatibility-issues-text", L"#compatibility-issues-continue", L"#compatibility-issues-cancel"}},
        {L"AppManagement.htm",
         {L"#app-management-locale",
          L"#app-management-application-version",
          L"#app-management-gaming-mode-on",
          L"#app-management-gaming-mode-off",
          L"#app-management-gaming-mode-not-initialized",
          L"#app-management-enabled-gaming-mode",
          L"#app-management-disabled-gaming-mode",
          L"#app-management-security-pin-on",
          L"#app-management-security-pin-off",
          L"#app-management-security-pin-not-initialized",
          L"#app-management-enabled-security-pin",
          L"#app-management-disabled-security-pin",
          L"#app-management-insert-security-pin",
          L"#app-management-change-security-pin",
          L"#app-management-email-block",
          L"#app-management-email",
          L"#app-management-insert-email",
          L"#app-management-change-email",
          L"#app-management-enable-halvenet",
          L"#app-management-visit-halvenet",
          L"#app-management-manage-ignored-notifications",
          L"#app-management-reset-all"}},
        {L"AppManagementCoordinator.htm", {L"#content-holder"}},
        {L"EmailProtectionCoordinator.htm", {L"body", L"#content-holder"}},
        {L"EmailProtection.htm",
         {L"#email-protection-on", L"#email-protection-off", L"#email-protection-not-installed",
          L"#email-protection-not-initialized", L"#email-protection-enabled", L"#email-protection-disabled",
          L"#email-protection-protection-level-select", L"#email-protection-protection-level-text",
          L"#email-protection-manage-white-list"}},
        {L"EmailProtectionSafeList.htm",
         {L"#email-protection-safe-list-email-protection", L"#email-protection-safe-list-back",
          L"#email-protection-safe-list-add", L"#email-protection-safe-list-edit",
          L"#email-protection-safe-list-remove", L"#email-protection-safe-list-table"}},
        {L"EmailProtectionAddToList.htm",
         {L"#email-protection-add-to-list-email-protection", L"#email-protection-add-to-list-manage-safe-list",
          L"#email-protection-add-to-list-back", L"#email-protection-add-to-list-save",
          L"#email-protection-add-to-list-cancel", L"#email-protection-add-to-list-email",
          L"#email-protection-add-to-list-description"}},
        {L"SupportCenterCoordinator.htm", {L"#content-holder"}},
        {L"SupportCenter.htm",
         {L"#support-center-view-software-manual", L"#support-center-view-faq", L"#support-center-identity-protection",
          L"#support-center-tallomir-forums", L"#support-center-view-log-folder", L"#support-center-send",
          L"#support-center-name", L"#support-center-email", L"#support-center-description",
          L"#support-center-send-logs", L"#support-center-problem"}},
        {L"RealTimeProtectionCoordinator.htm", {L"body", L"#content-holder"}},
        {L"RealTimeProtection.htm",
         {L"#real-time-protection-advanced-settings", L"#real-time-protection-show-history",
          L"#real-time-protection-real-time-protection-on", L"#real-time-protection-real-time-protection-off",
          L"#real-time-protection-real-time-protection-not-installed",
          L"#real-time-protection-real-time-protection-not-initialized",
          L"#real-time-protection-real-time-protection-enabled", L"#real-time-protection-real-time-protection-disabled",
          L"#real-time-protection-active-virus-control-on", L"#real-time-protection-active-virus-control-off",
          L"#real-time-protection-active-virus-control-not-installed",
          L"#real-time-protection-active-virus-control-not-initialized",
          L"#real-time-protection-active-virus-control-enabled",
          L"#real-time-protection-active-virus-control-disabled"}},
        {L"RealTimeProtectionAdvancedSettings.htm",
         {L"#real-time-protection-advanced-settings-real-time-protection",
          L"#real-time-protection-advanced-settings-back",
          L"#real-time-protection-advanced-settings-choose-file-size",
          L"#real-time-protection-advanced-settings-action",
          L"#real-time-protection-advanced-settings-scan-archived-files-on",
          L"#real-time-protection-advanced-settings-scan-archived-files-off",
          L"#real-time-protection-advanced-settings-scan-archived-files-enabled",
          L"#real-time-protection-advanced-settings-scan-archived-files-disabled",
          L"#real-time-protection-advanced-settings-scan-emails-on",
          L"#real-time-protection-advanced-settings-scan-emails-off",
          L"#real-time-protection-advanced-settings-scan-emails-enabled",
          L"#real-time-protection-advanced-settings-scan-emails-disabled",
          L"#real-time-protection-advanced-settings-deep-scan-on",
          L"#real-time-protection-advanced-settings-deep-scan-off",
          L"#real-time-protection-advanced-settings-deep-scan-enabled",
          L"#real-time-protection-advanced-settings-deep-scan-disabled",
          L"#real-time-protection-advanced-settings-smart-scan-on",
          L"#real-time-protection-advanced-settings-smart-scan-off",
          L"#real-time-protection-advanced-settings-smart-scan-enabled",
          L"#real-time-protection-advanced-settings-smart-scan-disabled",
          L"#real-time-protection-advanced-settings-scan-boot-sectors-on",
          L"#real-time-protection-advanced-settings-scan-boot-sectors-off",
          L"#real-time-protection-advanced-settings-scan-boot-sectors-enabled",
          L"#real-time-protection-advanced-settings-scan-boot-sectors-disabled",
          L"#real-time-protection-advanced-settings-scan-network-files-on",
          L"#real-time-protection-advanced-settings-scan-network-files-off",
          L"#real-time-protection-advanced-settings-scan-network-files-enabled",
          L"#real-time-protection-advanced-settings-scan-network-files-disabled",
          L"#real-time-protection-advanced-settings-file-size-limit-on",
          L"#real-time-protection-advanced-settings-file-size-limit-off",
          L"#real-time-protection-advanced-settings-file-size-limit-enabled",
          L"#real-time-protection-advanced-settings-file-size-limit-disabled",
          L"#real-time-protection-advanced-settings-action option[value=\"3\"]",
          L"#real-time-protection-advanced-settings-action option[value=\"5\"]",
          L"#real-time-protection-advanced-settings-action option[value=\"7\"]"}},
        {L"RealTimeProtectionFileSizeLimit.htm",
         {L"#real-time-protection-file-size-limit-input", L"#real-time-protection-file-size-limit-ok",
          L"#real-time-protection-file-size-limit-cancel", L"div[state-valid]"}},
        {L"Features.htm",
         {L"#features-show-home", L"#features-show-scan", L"#features-show-real-time", L"#features-show-web-protection",
          L"#features-show-email-protection", L"#features-show-network-protection", L"#features-show-app",
          L"#features-show-support-center", L"#features-show-notification-center", L"#content-holder"}},
        {L"Loading.htm", {L"#loading-close", L"#loading-text"}},
        {L"MessageBox.htm",
         {L"#message-box-title", L"#message-box-text", L"#message-box-left", L"#message-box-middle",
          L"#message-box-right"}},
        {L"NoInternetConnection.htm", {L"#no-internet-connection-close"}},
        {L"NotificationCenterCoordinator.htm", {L"#content-holder"}},
        {L"NotificationCenterNotice.htm",
         {L"#notification-center-notice-notification-center", L"#notification-center-notice-back", L"#content-holder"}},
        {L"NotificationCenterNoticeContent.htm",
         {L"#notification-center-notice-yes", L"#notification-center-notice-no", L"#notification-center-notice-address",
          L"html"}},
        {L"NotificationCenterPromo.htm",
         {L"#notification-center-promo-notification-center", L"#notification-center-promo-back", L"#content-holder"}},
        {L"NotificationCenterPromoContent.htm",
         {L"#notification-center-promo-yes", L"#notification-center-promo-no", L"#notification-center-promo-address",
          L"html"}},
        {L"NotificationCenter.htm",
         Switches(
             {L"#notification-center-notifications", L"#notification-center-no-notifications",
              L"#notification-center-promo-content", L"#notification-center-notice-content",
              L"#notification-center-software-update-available",
              L"#notification-center-software-update-available-learn-more",
              L"#notification-center-software-update-available-view", L"#notification-center-no-definitions",
              L"#notification-center-no-definitions-learn-more", L"#notification-center-definitions-out-of-date",
              L"#notification-center-automatic-definitions-update-disabled",
              L"#notification-center-real-time-protection-disabled", L"#notification-center-email-protection-disabled",
              L"#notification-center-system-scan-old", L"#notification-center-promo", L"#notification-center-notice"},
             L"notification-center",
             {L"definitions-out-of-date", L"automatic-definitions-update-disabled", L"real-time-protection-disabled",
              L"email-protection-disabled", L"system-scan-old", L"promo", L"notice"},
             {L"learn-more", L"select"})},
        {L"ScanCompleteRebootRequired.htm",
         {L"#scan-complete-reboot-required-reboot-later", L"#scan-complete-reboot-required-reboot-now"}},
        {L"ScanCoordinator.htm", {L"#content-holder"}},
        {L"WebProtectionCoordinator.htm", {L"#content-holder"}},
        {L"NetworkProtectionCoordinator.htm", {L"#content-holder"}},
        {L"NetworkProtection.htm",
         {L"#network-protection-on", L"#network-protection-off", L"#network-protection-not-installed",
          L"#network-protection-not-initialized", L"#network-protection-enabled", L"#network-protection-disabled",
          L"#network-protection-advanced-settings"}},
        {L"NetworkProtectionAdvancedSettings.htm",
         Switches({L"#network-protection-advanced-settings-network-protection",
                   L"#network-protection-advanced-settings-back",
                   L"#network-protection-advanced-settings-manage-applications-rules",
                   L"#network-protection-advanced-settings-manage-adapters-settings",
                   L"#network-protection-advanced-settings-default-action"},
                  L"network-protection-advanced-settings",
                  {L"internet-connection-sharing", L"block-port-scans", L"monitor-process-changes"},
                  {L"on", L"off", L"not-initialized", L"enabled", L"disabled"})},
        {L"NetworkProtectionAdaptersSettings.htm",
         {L"#network-protection-adapters-settings-adapters-table",
          L"#network-protection-adapters-settings-network-protection",
          L"#network-protection-adapters-settings-advanced-settings"}},
        {L"NetworkProtectionAdapterSettings.htm",
         {L"#network-protection-adapter-settings-network-protection",
          L"#network-protection-adapter-settings-advanced-settings",
          L"#network-protection-adapter-settings-adapters-settings", L"#network-protection-adapter-settings-add-zone",
          L"#network-protection-adapter-settings-edit-zone", L"#network-protection-adapter-settings-remove-zone",
          L"#network-protection-adapter-settings-bread-crumb-adapter-name",
          L"#network-protection-adapter-settings-caption-adapter-name", L"#network-protection-adapter-settings-zones"}},
        {L"NetworkProtectionAddZone.htm",
         {L"#network-protection-add-zone-ip", L"#network-protection-add-zone-action",
          L"#network-protection-add-zone-save", L"#network-protection-add-zone-cancel"}},
        {L"NetworkProtectionApplicationsRules.htm",
         {L"#network-protection-applications-rules-table", L"#network-protection-applications-rules-network-protection",
          L"#network-protection-applications-rules-advanced-settings",
          L"#network-protection-applications-rules-add-rule", L"#network-protection-applications-rules-edit-rule",
          L"#network-protection-applications-rules-remove-rule"}},
        {L"NetworkProtectionAddRule.htm",
         {L"#network-protection-add-rule-program-path",
          L"#network-protection-add-rule-browse",
          L"#network-protection-add-rule-local-address-any",
          L"#network-protection-add-rule-local-address-specific",
          L"#network-protection-add-rule-local-address",
          L"#network-protection-add-rule-local-address-ip",
          L"#network-protection-add-rule-local-address-port",
          L"#network-protection-add-rule-remote-address-any",
          L"#network-protection-add-rule-remote-address-specific",
          L"#network-protection-add-rule-remote-address",
          L"#network-protection-add-rule-remote-address-ip",
          L"#network-protection-add-rule-remote-address-port",
          L"#network-protection-add-rule-protocol-any",
          L"#network-protection-add-rule-protocol-tcp",
          L"#network-protection-add-rule-protocol-udp",
          L"#network-protection-add-rule-protocol-other",
          L"#network-protection-add-rule-protocol",
          L"#network-protection-add-rule-direction",
          L"#network-protection-add-rule-ip-version",
          L"#network-protection-add-rule-permission",
          L"#network-protection-add-rule-save",
          L"#network-protection-add-rule-cancel",
          L"#network-protection-add-rule-network-protection",
          L"#network-protection-add-rule-advanced-settings",
          L"#network-protection-add-rule-applications-rules"}},
        {L"WebProtection.htm",
         Switches({L"#web-protection-advanced-settings", L"#web-protection-parental-control-advanced-settings"},
                  L"web-protection", {L"web-protection", L"anti-phishing", L"parental-control"}, FourStates)},
        {L"WebProtectionAdvancedSettings.htm",
         Switches({L"#web-protection-advanced-settings-web-protection",
                   L"#web-protection-advanced-settings-malware-scanner-advanced-settings"},
                  L"web-protection-advanced-settings", {L"anti-phishing", L"malware-scanner", L"malware-urls"},
                  FourStates)},
        {L"WebProtectionMalwareScannerAdvancedSettings.htm",
         Switches({L"#web-protection-malware-scanner-advanced-settings-web-protection",
                   L"#web-protection-malware-scanner-advanced-settings-web-protection-advanced-settings"},
                  L"web-protection-malware-scanner-advanced-settings",
                  {L"scan-archived-files", L"scan-packed", L"deep-scan", L"smart-scan"},
                  {L"on", L"off", L"enabled", L"disabled"})},
        {L"WebProtectionAddExceptionUrl.htm",
         {L"#web-protection-add-exception-url-input", L"#web-protection-add-exception-url-error",
          L"#web-protection-add-exception-url-add-url", L"#web-protection-add-exception-url-close",
          L"div[state-valid]"}},
        {L"ManageParentalControl.htm", ManageSelectors()},
        {L"ParentalControlAdvancedSettings.htm",
         {L"#parental-control-advanced-settings-presets-select",
          L"#parental-control-advanced-settings-presets-select popup", L"#parental-control-advanced-settings-back",
          L"#parental-control-advanced-settings-web-protection", L"#parental-control-advanced-settings-delete",
          L"#parental-control-advanced-settings-edit", L"#parental-control-advanced-settings-create-new",
          L"#parental-control-advanced-settings-add-url-to-safelist"}},
        {L"ParentalControlExcludes.htm",
         {L"#parental-control-excludes-table", L"#parental-control-excludes-table table",
          L"#parental-control-excludes-select-all", L"#parental-control-excludes-remove-url",
          L"#parental-control-excludes-add-url", L"#parental-control-excludes-web-protection",
          L"#parental-control-excludes-parental-control-settings",
          L"#parental-control-excludes-manage-parental-control", L"#parental-control-excludes-back"}},
        {L"ParentalControlPresetName.htm",
         {L"#parental-control-preset-name-input", L"#parental-control-preset-name-submit",
          L"#parental-control-preset-name-close", L"div[state-valid]"}},
        {L"PinManagement.htm",
         {L"#pin-management",
          L"#pin-management-close",
          L"#pin-management-app-management-link",
          L"#pin-management-pin-first-time-pin-1",
          L"#pin-management-pin-first-time-pin-2",
          L"#pin-management-pin-first-time-pin-3",
          L"#pin-management-pin-first-time-pin-4",
          L"#pin-management-pin-first-time-submit",
          L"#pin-management-pin-first-time-cancel",
          L"#pin-management-email-first-time-email",
          L"#pin-management-email-first-time-submit",
          L"#pin-management-email-first-time-cancel",
          L"#pin-management-email-first-time-fail-email",
          L"#pin-management-email-first-time-fail-submit",
          L"#pin-management-email-first-time-fail-cancel",
          L"#pin-management-email-change-email",
          L"#pin-management-email-change-submit",
          L"#pin-management-email-change-cancel",
          L"#pin-management-email-change-fail-email",
          L"#pin-management-email-change-fail-submit",
          L"#pin-management-email-change-fail-cancel",
          L"#pin-management-pin-email-first-time-success-email",
          L"#pin-management-pin-email-first-time-success-close",
          L"#pin-management-pin-change-pin-1",
          L"#pin-management-pin-change-pin-2",
          L"#pin-management-pin-change-pin-3",
          L"#pin-management-pin-change-pin-4",
          L"#pin-management-pin-change-submit",
          L"#pin-management-pin-change-close",
          L"#pin-management-pin-change-success-close",
          L"#pin-management-email-change-success-email",
          L"#pin-management-email-change-success-close",
          L"#pin-management-pin-first-time",
          L"#pin-management-email-first-time",
          L"#pin-management-email-first-time-fail",
          L"#pin-management-pin-email-first-time-success",
          L"#pin-management-pin-change",
          L"#pin-management-pin-change-success",
          L"#pin-management-email-change",
          L"#pin-management-email-change-fail",
          L"#pin-management-email-change-success",
          L"#pin-management-pin-migration"}},
        {L"NotificationCenterAutomaticDefinitionsUpdateDisabled.htm",
         DetailSelectors(L"automatic-definitions-update-disabled",
                         {L"notification-center", L"back", L"button", L"select"})},
        {L"NotificationCenterRealTimeProtectionDisabled.htm",
         DetailSelectors(L"real-time-protection-disabled", {L"notification-center", L"back", L"button", L"select"})},
        {L"NotificationCenterEmailProtectionDisabled.htm",
         DetailSelectors(L"email-protection-disabled", {L"notification-center", L"back", L"button", L"select"})},
        {L"NotificationCenterDefinitionsOutOfDate.htm",
         DetailSelectors(L"definitions-out-of-date", {L"notification-center", L"back", L"button", L"select"})},
        {L"NotificationCenterNoDefinitions.htm",
         DetailSelectors(L"no-definitions", {L"notification-center", L"back", L"get-latest-definitions-files"})},
        {L"NotificationCenterSystemScanOld.htm",
         DetailSelectors(L"system-scan-old", {L"notification-center", L"back", L"button", L"select"})},
        {L"NotificationCenterSoftwareUpdateAvailable.htm",
         DetailSelectors(L"software-update-available", {L"notification-center", L"back", L"update-now"})},
        {L"AppManagementIgnoredNotifications.htm",
         {L"#app-management-ignored-notifications-app-management", L"#app-management-ignored-notifications-back",
          L"#app-management-ignored-notifications-remove", L"#app-management-ignored-notifications-software-update",
          L"#app-management-ignored-notifications-no-definitions",
          L"#app-management-ignored-notifications-definitions-out-of-date",
          L"#app-management-ignored-notifications-automatic-definitions-update-disabled",
          L"#app-management-ignored-notifications-real-time-protection-disabled",
          L"#app-management-ignored-notifications-email-protection-disabled",
          L"#app-management-ignored-notifications-system-scan-old"}},
        {L"FeatureInstallConfirmation.htm",
         {L"#feature-install-confirmation-ok", L"#feature-install-confirmation-cancel",
          L"#feature-install-confirmation-feature-text"}},
        {L"PinValidation.htm",
         {L"#pin-validation", L"#pin-validation-enter-pin-pin-1", L"#pin-validation-enter-pin-pin-2",
          L"#pin-validation-enter-pin-pin-3", L"#pin-validation-enter-pin-pin-4", L"#pin-validation-enter-pin-submit",
          L"#pin-validation-enter-pin-forgot-key", L"#pin-validation-enter-pin-close",
          L"#pin-validation-invalid-pin-pin-1", L"#pin-validation-invalid-pin-pin-2",
          L"#pin-validation-invalid-pin-pin-3", L"#pin-validation-invalid-pin-pin-4",
          L"#pin-validation-invalid-pin-submit", L"#pin-validation-invalid-pin-forgot-key",
          L"#pin-validation-invalid-pin-close", L"#pin-validation-pin-sending-success-email",
          L"#pin-validation-pin-sending-success-close"}},
    };
    for (const auto& page : pages) {
        // Adds the page's name to the failures reported in this round of the loop, which would
        // otherwise show only an expression shared by all pages. The name is narrowed because the
        // test framework's messages are built from narrow text.
        SCOPED_TRACE(StringHelper::ToNarrow(page.first));
        const boost::intrusive_ptr<MarkupFrame::IDocument> document = Load(page.first);
        // An assertion ends the whole test, not just this page, so the pages after it in the table
        // go unchecked in that run. It is needed here because the document is used through the
        // pointer from the next line on.
        ASSERT_TRUE(document);
        // This stands ahead of the assertion on the loaded state and only records a failure. If a
        // page is broken, its error text is thus printed before the next line stops the test.
        EXPECT_EQ(driver_->PageError(document), L"");
        ASSERT_TRUE(document->IsLoaded());
        // All matches are counted instead of taking the first, so that a doubled id shows up as
        // well as a missing one: 0 means the element is gone or renamed, 2 that a copy was left in
        // the page. A failure names the selector and the loop goes on, so one run lists all that
        // is wrong with a page.
        for (const std::wstring& selector : page.second)
            EXPECT_EQ(document->QuerySelectorAll(selector)->Count(), 1u) << StringHelper::ToNarrow(selector);

        // A text the language changes is exactly its catalogue key: the element's whole text, no child element,
        // no blanks around it.
        const boost::intrusive_ptr<MarkupFrame::IElementList> localized = document->QuerySelectorAll(L"[localize]");
        // A page with no element marked localize passes here without a check, as the loop body
        // never runs. The texts need no table of their own: whatever the page marks is examined.
        while (const boost::intrusive_ptr<MarkupFrame::IElement> element = localized->Next()) {
            const std::wstring text = element->GetText();
            // An element with both text and a child, such as a sentence with one bold word, is
            // caught here. The text is printed to show which element it was, since these elements
            // need not have an id.
            EXPECT_EQ(element->ChildCount(), 0u) << StringHelper::ToNarrow(text);
            // This must be an assertion and must come before the next check, because front() and
            // back() of an empty string are undefined behaviour. It also makes an element marked
            // for translation but left without text a failure.
            ASSERT_FALSE(text.empty());
            // Both ends are tested: "Save " fails by its last character and a text that begins on
            // a new line in the page file by its first. Blanks between words are not looked at.
            EXPECT_FALSE(std::iswspace(text.front()) || std::iswspace(text.back())) << StringHelper::ToNarrow(text);
        }
    }
}

// A category click updates the group GroupOf names; a group click and the group updates use the container.
TEST_F(SkinTest, EachCategoryButtonSitsInTheContainerOfItsGroupAndEveryCategoryHasOne) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Load(L"ManageParentalControl.htm");
    ASSERT_TRUE(document);
    // The total closes the gap that the loop below leaves. The loop finds each of the numbers 0 to
    // 99 once inside its own group's container, but a further button 7 elsewhere on the page would
    // not disturb it; here it would raise the count to 101.
    EXPECT_EQ(document->QuerySelectorAll(L"button[category_id]")->Count(), 100u);
    // The number is written out here, while ManageSelectors counts up to the program's constant.
    // If the number of groups changes, this line has to change along with the page file.
    EXPECT_EQ(document->QuerySelectorAll(L"button[group_id]")->Count(), 20u);
    for (int category = 0; category < 100; ++category) {
        // GroupOf is asked instead of a copy of its mapping, so the page is compared with the
        // grouping the program uses. If it gave 2 for category 7, the selector below would be
        // #manage-parental-control-categories-2 button[category_id='7'].
        const std::wstring group = std::to_wstring(CorvaneDesktop::ParentalControlPreset::GroupOf(category));
        // The blank between the two parts of the selector means "somewhere inside", so a button
        // may sit at any depth in the container. One that has been moved to another group's
        // container gives 0, and the category number is printed with the failure.
        EXPECT_EQ(document
                      ->QuerySelectorAll(L"#manage-parental-control-categories-" + group + L" button[category_id='" +
                                         std::to_wstring(category) + L"']")
                      ->Count(),
                  1u)
            << category;
    }
}

// The pages come from the program's own list of placeholders, so a name added there is tested
// without a change here, provided a page file of that name with the ending .htm exists. Here the
// loaded state is only expected, not asserted, so a page that fails it does not keep the remaining
// names from being tried.
TEST_F(SkinTest, EveryPlaceholderPageLoads) {
    const std::map<std::wstring, std::vector<std::wstring>> selectors = {};
    for (const std::wstring& name : CorvaneDesktop::View::Placeholders::Names()) {
        SCOPED_TRACE(StringHelper::ToNarrow(name));
        const boost::intrusive_ptr<MarkupFrame::IDocument> document = Load(name + L".htm");
        ASSERT_TRUE(document);
        EXPECT_EQ(driver_->PageError(document), L"");
        EXPECT_TRUE(document->IsLoaded());
        const auto bound = selectors.find(name);
        if (bound == selectors.end()) continue;
        for (const std::wstring& selector : bound->second)
            EXPECT_EQ(document->QuerySelectorAll(selector)->Count(), 1u) << StringHelper::ToNarrow(selector);
    }
}

TEST_F(SkinTest, TheSafeListTableHasAHeaderAndTenRowsOfTwoCellsAndTheSubjectsCarryTheProblemTypes) {
    // The document that Load returns is a temporary and is released at the end of this statement.
    // The element is held by its own pointer, and the frame stays in the fixture until the next
    // Load.
    const boost::intrusive_ptr<MarkupFrame::IElement> table =
        Load(L"EmailProtectionSafeList.htm")->QuerySelector(L"#email-protection-safe-list-table");
    ASSERT_TRUE(table);
    // One header and ten rows make 11 direct children. The number is asserted and not just
    // expected, because the lines below address children 0 to 10 by index.
    ASSERT_EQ(table->ChildCount(), 11u);
    // The header is child 0 and is recognised by its two th cells. The rows after it are judged by
    // their number of direct children instead, so a cell may contain further elements without
    // upsetting the count.
    EXPECT_EQ(table->Child(0)->QuerySelectorAll(L"th")->Count(), 2u);
    for (std::size_t row = 1; row <= 10; ++row) EXPECT_EQ(table->Child(row)->ChildCount(), 2u) << row;

    // Loading the second page replaces the fixture's frame. This is why all checks of the safe
    // list table stand above this line.
    const boost::intrusive_ptr<MarkupFrame::IElement> subjects =
        Load(L"SupportCenter.htm")->QuerySelector(L"#support-center-problem");
    ASSERT_TRUE(subjects);
    // Entry 1 is no subject and chosen at first; the others are the feedback module's 2 to 7.
    EXPECT_EQ(subjects->AsSelect()->SelectedValue(), 1);
    // The selected value above is a number, while these are the attributes as text. The two checks
    // are independent: one is about what is chosen when the page opens, the other about what can
    // be chosen.
    std::vector<std::wstring> values;
    const boost::intrusive_ptr<MarkupFrame::IElementList> options = subjects->QuerySelectorAll(L"option");
    while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
        values.push_back(option->GetAttribute("value"));
    // Comparing whole vectors finds a missing, an additional and a misplaced entry alike. The
    // parentheses around the expected vector are needed, because the preprocessor would otherwise
    // take the commas between the braces for separators of macro arguments.
    EXPECT_EQ(values, (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6", L"7"}));
}

// The drop-downs are found by their tag and not by id, so one added to the page is drawn into the
// test by itself. It must then offer the same five values, and the count at the end has to be
// raised.
TEST_F(SkinTest, EachNotificationDropDownRestsOnItsFirstEntryAndOffersTheFourActionsInOrder) {
    const boost::intrusive_ptr<MarkupFrame::IElementList> lists =
        Load(L"NotificationCenter.htm")->QuerySelectorAll(L"select");
    std::size_t count = 0;
    while (const boost::intrusive_ptr<MarkupFrame::IElement> list = lists->Next()) {
        // The id is the only thing that tells these drop-downs apart in a failure, since all of
        // them are held to the same values.
        SCOPED_TRACE(StringHelper::ToNarrow(list->GetAttribute("id")));
        ++count;
        // Value 0 is the entry the list rests on, and the values 1 to 4 in the next line are the
        // four actions. An entry added for a new action therefore changes that line and the
        // matching one of the test below.
        EXPECT_EQ(list->AsSelect()->SelectedValue(), 0);
        EXPECT_EQ(OptionValues(list), (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4"}));
    }
    // Without this check a page with no drop-down at all would pass, because the loop would never
    // run. Seven is also the number of features for which the NotificationCenter.htm row of the
    // page table asks for a "select" element.
    EXPECT_EQ(count, 7u);
}

// These five pages are the ones whose row in the page table asks for a "select" element. Promo and
// notice have a drop-down in the notification center but none in the rows of their own pages,
// which is why seven are counted there and five pages are visited here.
TEST_F(SkinTest, EachDropDownOfAPageOfOneKindShowsTheFixAtLoadAndOffersTheActionsInOrder) {
    for (const wchar_t* page :
         {L"NotificationCenterAutomaticDefinitionsUpdateDisabled", L"NotificationCenterRealTimeProtectionDisabled",
          L"NotificationCenterEmailProtectionDisabled", L"NotificationCenterDefinitionsOutOfDate",
          L"NotificationCenterSystemScanOld"}) {
        SCOPED_TRACE(StringHelper::ToNarrow(page));
        const boost::intrusive_ptr<MarkupFrame::IElementList> lists =
            Load(std::wstring(page) + L".htm")->QuerySelectorAll(L"select");
        // Exactly one drop-down is required before the first is taken. On a page without one,
        // Next() would give a null pointer and the lines below would go through it.
        ASSERT_EQ(lists->Count(), 1u);
        const boost::intrusive_ptr<MarkupFrame::IElement> list = lists->Next();
        // The same five values are offered as in the notification center, but here the selection
        // at load is 1 and not 0. A page file copied from the center's drop-down without moving
        // the selection fails on this line.
        EXPECT_EQ(list->AsSelect()->SelectedValue(), 1);
        EXPECT_EQ(OptionValues(list), (std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4"}));
    }
}

TEST_F(SkinTest, TheFirewallsDefaultActionsStandAtTheirNumbers) {
    const boost::intrusive_ptr<MarkupFrame::IElement> list =
        Load(L"NetworkProtectionAdvancedSettings.htm")
            ->QuerySelector(L"#network-protection-advanced-settings-default-action");
    ASSERT_TRUE(list);
    std::vector<std::wstring> texts;
    const boost::intrusive_ptr<MarkupFrame::IElementList> options = list->QuerySelectorAll(L"option");
    while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
        texts.push_back(option->GetText());
    // The visible texts are compared here, not the value attributes, so rewording an entry in the
    // page file needs the same change in this list. The order counts too.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Allow", L"Deny", L"Report"}));
    // Each number is set and read back, which shows that the drop-down has an entry for 0, 1 and 2
    // and that choosing it takes effect. The setter's own result is checked as well, so a refused
    // value is told apart from one that was accepted but not kept.
    for (std::int32_t action = 0; action < 3; ++action) {
        EXPECT_TRUE(list->AsSelect()->SetSelectedValue(action));
        EXPECT_EQ(list->AsSelect()->SelectedValue(), action);
    }
}

TEST_F(SkinTest, TheFirewallFormsOfferTheEnginesNumbersAndEachRowItsCells) {
    // A row names the page, the drop-down on it and the exact values it must offer, in order. The
    // ranges differ on purpose of the check: direction and IP version start at 1, while the zone's
    // action and the rule's permission start at 0.
    const struct {
        const wchar_t* page;
        const wchar_t* list;
        std::vector<std::wstring> values;
    } lists[] = {
        {L"NetworkProtectionAddZone.htm", L"#network-protection-add-zone-action", {L"0", L"1"}},
        {L"NetworkProtectionAddRule.htm", L"#network-protection-add-rule-direction", {L"1", L"2", L"3"}},
        {L"NetworkProtectionAddRule.htm", L"#network-protection-add-rule-ip-version", {L"1", L"2", L"3"}},
        {L"NetworkProtectionAddRule.htm", L"#network-protection-add-rule-permission", {L"0", L"1", L"2"}},
    };
    for (const auto& row : lists) {
        // The trace shows the drop-down's selector and not the page, because three of the four
        // rows share one page and its name would not tell them apart.
        SCOPED_TRACE(StringHelper::ToNarrow(row.list));
        // The page is loaded anew for every row, so the rows do not depend on one another or on
        // their order.
        const boost::intrusive_ptr<MarkupFrame::IElement> list = Load(row.page)->QuerySelector(row.list);
        ASSERT_TRUE(list);
        std::vector<std::wstring> values;
        const boost::intrusive_ptr<MarkupFrame::IElementList> options = list->QuerySelectorAll(L"option");
        while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
            values.push_back(option->GetAttribute("value"));
        EXPECT_EQ(values, row.values);
    }
    // The match is on the name attribute, so every element that bears it counts. Four is the
    // number of protocol choices the page table lists for this page by id: any, tcp, udp and
    // other. A choice left without the shared name would be found there and missed here.
    EXPECT_EQ(Load(L"NetworkProtectionAddRule.htm")->QuerySelectorAll(L"[name='protocol']")->Count(), 4u);
    // A new rule's direction and IP version: both.
    const auto rule = Load(L"NetworkProtectionAddRule.htm");
    // This looks at the page as it is right after loading, before a program has set a value. Both
    // drop-downs offer 1, 2 and 3, so the entry selected at load is the last one and not the
    // first.
    EXPECT_EQ(rule->QuerySelector(L"#network-protection-add-rule-direction")->AsSelect()->SelectedValue(), 3);
    EXPECT_EQ(rule->QuerySelector(L"#network-protection-add-rule-ip-version")->AsSelect()->SelectedValue(), 3);

    // Each adapter row's button is two levels below its cell; each rule row has five cells (program, protocol,
    // action, direction, addresses and ports).
    const auto adapters = Load(L"NetworkProtectionAdaptersSettings.htm");
    // The rows must be direct children of the table element and the cells direct children of the
    // rows, but the button may lie at any depth in its cell. How deep it lies is settled by the
    // climb below.
    const boost::intrusive_ptr<MarkupFrame::IElementList> buttons =
        adapters->QuerySelectorAll(L"#network-protection-adapters-settings-adapters-table > tr > td button");
    // The page file has to bring at least one such button along. With none the loop below would
    // have nothing to check and the test would pass without having looked at a row.
    ASSERT_GT(buttons->Count(), 0u);
    // The first step up leads to the element around the button, the second to the cell and the
    // third to the row. A button placed directly in its cell would already reach the row at the
    // second step and the table element at the third, and fail.
    while (const boost::intrusive_ptr<MarkupFrame::IElement> button = buttons->Next())
        EXPECT_EQ(button->Parent()->Parent()->Parent()->GetTagName(), "tr");
    const boost::intrusive_ptr<MarkupFrame::IElementList> rows =
        Load(L"NetworkProtectionApplicationsRules.htm")
            ->QuerySelectorAll(L"#network-protection-applications-rules-table > tr");
    // At least two rows must be in the page file. The loop after this makes no exception for the
    // first of them: all rows directly under the table element need five children.
    ASSERT_GT(rows->Count(), 1u);
    while (const boost::intrusive_ptr<MarkupFrame::IElement> row = rows->Next()) EXPECT_EQ(row->ChildCount(), 5u);
}

TEST_F(SkinTest, TheLanguageListOffersEachLanguageOfTheProgramUnderItsId) {
    // The id and the tag are combined in one selector, so the options come straight from the page
    // without a look at the drop-down itself. If the list is missing, no option is found and the
    // comparison at the end fails.
    const boost::intrusive_ptr<MarkupFrame::IElementList> options =
        Load(L"AppManagement.htm")->QuerySelectorAll(L"#app-management-locale option");
    std::vector<std::wstring> ids;
    while (const boost::intrusive_ptr<MarkupFrame::IElement> option = options->Next())
        ids.push_back(option->GetAttribute("value"));
    std::vector<std::wstring> expected;
    // The expected ids are 0 to 21 without a gap. The number 22 is written out here, so adding a
    // language means changing this bound as well as the page file.
    for (int id = 0; id < 22; ++id) expected.push_back(std::to_wstring(id));
    // Order matters in this comparison: the entries must stand in the page by rising id, not by
    // the name of the language.
    EXPECT_EQ(ids, expected);
}

TEST_F(SkinTest, TheLightBoxIsHiddenWhenTheMainWindowLoads) {
    const boost::intrusive_ptr<MarkupFrame::IDocument> document = Load(L"Application.htm");
    // What is tested is whether the attribute is present in the page file, whatever its value, and
    // not whether something is visible on the screen. An element hidden by a style alone would not
    // satisfy this check.
    EXPECT_TRUE(document->QuerySelector(L"#light-box")->HasAttribute("hidden"));
    EXPECT_TRUE(document->QuerySelector(L"#application-notifications")->HasAttribute("hidden"));
    // The counterpart to the two checks above: the holder of the features must not start out
    // hidden. It also shows that HasAttribute does not simply answer yes for every element of the
    // page.
    EXPECT_FALSE(document->QuerySelector(L"#features-holder")->HasAttribute("hidden"));
}

}  // namespace
}  // namespace CorvaneDesktopTests
