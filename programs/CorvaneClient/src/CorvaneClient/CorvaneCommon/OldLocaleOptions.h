#pragma once

namespace CorvaneCommon {
namespace OldLocaleOptions {

// Removes what an older per-user installation left: "Language.db" in the user's roaming data folder under
// "Tallomir/Corvane 11/Options", then that "Options" folder only when it is empty; the folders above stay.
// Deletion failures are silent; a folder lookup that fails is logged at 4000. Never throws.
void RemoveLocale();

}  // namespace OldLocaleOptions
}  // namespace CorvaneCommon
