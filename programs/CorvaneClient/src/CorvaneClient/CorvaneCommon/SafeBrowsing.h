#pragma once

namespace CorvaneCommon {
namespace SafeBrowsing {

// The browser-protection flag in the user's own store: "ne" (Dword) under
// "Software\AppDataLow\Software\corvanebp\na", 0 while web protection is on and 1 while it is off. A store that
// cannot be opened (another user's, or one others may write) or written is logged at 4000 ("Couldn't set safe
// browsing parameters to the registry") and left as it is. Never throws.
void Enable(bool enabled);

}  // namespace SafeBrowsing
}  // namespace CorvaneCommon
