#include "CorvaneTray/Balloons/BalloonsView.h"

namespace CorvaneTray {
namespace View {

ScanStartedBaloon::ScanStartedBaloon()
    : WindowPage(L"ScanStartedBaloon.htm", {L"#scan-started-baloon-view-details", L"#scan-started-baloon-close"}) {}

ThreatDetectedBaloon::ThreatDetectedBaloon()
    : WindowPage(L"ThreatDetectedBaloon.htm",
                 {L"#threat-detected-baloon-view-details", L"#threat-detected-baloon-close"}) {}

RealTimeProtectionBaloon::RealTimeProtectionBaloon()
    : RealTimeProtectionPage(L"RealTimeProtectionBaloon", L"#real-time-protection-baloon") {}

RealTimeProtectionBaloonError::RealTimeProtectionBaloonError()
    : RealTimeProtectionPage(L"RealTimeProtectionBaloonError", L"#real-time-protection-baloon-error") {}

ActiveVirusControlBalloon::ActiveVirusControlBalloon()
    : WindowPage(L"ActiveVirusControlBalloon.htm", {L"#active-virus-control-balloon-close"}) {}

}  // namespace View
}  // namespace CorvaneTray
