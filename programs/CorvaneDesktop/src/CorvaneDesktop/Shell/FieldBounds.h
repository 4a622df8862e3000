#pragma once

#include "MarkupFrame/IDocument.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <optional>
#include <string>

// A form's fields take what the service takes: their limits are the bounds of the service's rows
// (CorvaneClient/CorvaneCommon/ServiceBounds.h), and a text past one is told in the form's words before it is sent.
namespace CorvaneDesktop {
namespace View {

// Gives the page's text field the limit of what the service keeps of it (`maxlength`, where a browser stops the
// typing). The limit counts characters where the service counts bytes, so it is no tighter than the service; the
// presenter's check (Presenter::FitsBytes) is what holds. Nothing happens before the page has loaded.
void SetFieldLimit(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* selector,
                   std::size_t limit);

}  // namespace View

namespace Presenter {

// Whether the text keeps a bound of `bytes` as the service counts a text: its bytes on the wire (UTF-8).
bool FitsBytes(const std::wstring& text, std::size_t bytes);

// What the user is told of a text past a bound of `bytes`, translated, after the field's name as the form writes it
// ("The description"): "... is too long: it may hold at most 1024 characters (fewer with letters outside the basic
// Latin alphabet)."
std::wstring TooLongText(const std::wstring& field, std::size_t bytes);
// The same for a bound the service counts in characters.
std::wstring TooManyCharactersText(const std::wstring& field, std::size_t characters);

// Why a path the user gave cannot be taken, translated, or nothing when it can: longer than `bytes` as the service
// counts it (the row's bound, the longest path this system opens), or holding a name longer than a file or folder's
// name may be here (NAME_MAX): no such file or folder can be, so no entry for it could ever match.
std::optional<std::wstring> PathLengthRefusal(const std::wstring& path, std::size_t bytes);

}  // namespace Presenter
}  // namespace CorvaneDesktop
