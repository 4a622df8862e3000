/*
 * Fixes the creation order of the tray's pages and binds page names to their views and presenters.
 * Both functions do their work once, inside a function-local static, and a name listed in the
 * order has to be spelled as it is registered.
 */
#include "CorvaneTray/Pages.h"

#include "CorvaneTray/Presenter/PopupMenu.h"
#include "CorvaneTray/Presenter/Tray.h"
#include "CorvaneTray/View/Placeholders.h"
#include "CorvaneTray/View/PopupMenu.h"
#include "CorvaneTray/View/Tray.h"
#include "MarkupFrame/MarkupFrameFactory.h"

#include <boost/make_shared.hpp>

namespace CorvaneTray {

const std::vector<std::wstring>& PageOrder() {
    static const std::vector<std::wstring> order = [] {
        std::vector<std::wstring> pages = {L"Tray", L"PopupMenu"};
        pages.insert(pages.end(), View::PlaceholderPages().begin(), View::PlaceholderPages().end());
        return pages;
    }();
    return order;
}

void RegisterPages() {
    // If a registration throws, the static stays uninitialised and the next call runs the whole
    // block again.
    static const bool registered = [] {
        const auto registry = MarkupFrame::MarkupFrameFactory::Instance();
        registry->RegisterView(L"Tray", [] { return boost::make_shared<View::Tray>(); });
        Presenter::Tray::RegisterPage();
        registry->RegisterView(L"PopupMenu", [] { return boost::make_shared<View::PopupMenu>(); });
        Presenter::PopupMenu::RegisterPage();
        View::RegisterPlaceholders();
        return true;
    }();
    (void)registered;
}

}  // namespace CorvaneTray
