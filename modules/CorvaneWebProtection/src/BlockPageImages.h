#pragma once

namespace CorvaneWebProtection {
namespace Detail {

// The block page's artwork as complete data URIs, so the page needs no second request. The words of the page are
// all in its body texts, so one banner of each kind serves every language. No "%" in any of them: they are fed to
// the page's format.
extern const char WarningBanner[];
extern const char HeaderBanner[];
extern const char TopShadow[];
extern const char BottomShadow[];
extern const char MainTile[];

}  // namespace Detail
}  // namespace CorvaneWebProtection
