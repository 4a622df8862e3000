#pragma once

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>

namespace CorvaneDesktop {
namespace View {

class IMessageBoxBase {
  public:
    typedef boost::function<void()> Slot;

    virtual ~IMessageBoxBase() = default;
    virtual boost::signals2::connection ConnectLoaded(const Slot& slot) = 0;
};

// The one general question box: a title, a text and up to three buttons. A page sets the action type that says
// which question it asks; each button's signal carries it, so one handler can serve several questions. Any click
// in the box resets the action type to 0 and closes it, after the button's signal.
class IMessageBox : public IMessageBoxBase {
  public:
    // Which question is asked. One numbering for every page that asks the box, so that no two questions share a
    // value: a page acts on a button only when the box carries one of its own values.
    struct ActionType {
        enum Enum : std::int32_t {
            // A plain message: nothing follows from its buttons.
            None = 0,
            DeleteAllScanReports = 1,
            DeleteSelectedScanReports = 2,
            DeleteAllQuarantineRecords = 3,
            DeleteSelectedQuarantineRecords = 4,
            RemoveApplicationRule = 5,
            DeleteSelectedExcludePaths = 6,
            DeleteSelectedExcludeExtensions = 7,
            DeleteSelectedCustomScanPaths = 8,
            RemoveZone = 9,
            RemoveIgnoredNotifications = 10,
            RemoveParentalControlExcludeUrls = 11,
            DeleteParentalControlPreset = 13,
            RemoveSafeListElements = 14,
            CleanEmail = 15,
            DeleteSelectedHistoryRecords = 16,
            DeleteAllHistoryRecords = 17,
            // What a setting's control asks before its change, in the control's own words (a costly scan's warning).
            ChangeSetting = 18,
            // A scan turned down while the last scan's threats wait: the right button shows them.
            ShowWaitingThreats = 20,
            // Asked by the pages before an entry that turns protection off or lets a threat back.
            ExcludeWholeFileSystem = 21,
            RestoreInfectedQuarantineRecords = 22,
            // A firewall rule that says otherwise than another rule for the same program's same connections.
            SaveDisagreeingRule = 23,
            // An exclusion of a folder that is not there, asked about before it is sent.
            ExcludeMissingFolder = 24
        };
    };
    typedef boost::function<void(ActionType::Enum)> ButtonSlot;

    // Buttons by index: 0 left, 1 middle, 2 right; another index does nothing.
    enum Button { Left = 0, Middle = 1, Right = 2 };

    virtual boost::signals2::connection ConnectLeftButton(const ButtonSlot& slot) = 0;
    virtual boost::signals2::connection ConnectMiddleButton(const ButtonSlot& slot) = 0;
    virtual boost::signals2::connection ConnectRightButton(const ButtonSlot& slot) = 0;
    virtual boost::signals2::connection ConnectClosed(const Slot& slot) = 0;
    virtual void SetActionType(ActionType::Enum actionType) = 0;
    virtual void SetTitle(const std::wstring& title) = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void ShowButton(int button) = 0;
    virtual void HideButton(int button) = 0;
    virtual void SetButtonText(int button, const std::wstring& text) = 0;
};

}  // namespace View
}  // namespace CorvaneDesktop
