/*
 * Checks texts against the service's limits and words the refusals. Fitting is measured in encoded
 * bytes, not in the string's length, and the path check applies that measure to the whole path and
 * then to each name in it.
 */
#include "CorvaneDesktop/Shell/FieldBounds.h"

#include "CorvaneDesktop/Shell/PageElement.h"
#include "CorvaneDesktop/Shell/Translation.h"
#include "CorvaneServiceKernel/MethodRules.h"

#include <climits>

namespace CorvaneDesktop {
namespace View {

void SetFieldLimit(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* selector,
                   std::size_t limit) {
    PageElement(document, selector).SetAttribute("maxlength", std::to_wstring(limit));
}

}  // namespace View

namespace Presenter {

bool FitsBytes(const std::wstring& text, std::size_t bytes) {
    // The bound is inclusive. "é" takes two bytes in UTF-8, so it fits 2 but not 1.
    return CorvaneServiceKernel::MethodRules::WireBytes(text) <= bytes;
}

std::wstring TooLongText(const std::wstring& field, std::size_t bytes) {
    // The byte bound can be told as characters because a basic Latin letter takes one byte; others
    // take more, hence the "fewer".
    return field + L" " +
           TranslatePlural(
               "is too long: it may hold at most {1} character (fewer with letters outside the basic Latin "
               "alphabet).",
               "is too long: it may hold at most {1} characters (fewer with letters outside the basic Latin "
               "alphabet).",
               bytes);
}

std::wstring TooManyCharactersText(const std::wstring& field, std::size_t characters) {
    return field + L" " +
           TranslatePlural("is too long: it may hold at most {1} character.",
                           "is too long: it may hold at most {1} characters.", characters);
}

std::optional<std::wstring> PathLengthRefusal(const std::wstring& path, std::size_t bytes) {
    if (!FitsBytes(path, bytes))
        return TranslatePlural("The path is too long: a path may hold at most {1} byte.",
                               "The path is too long: a path may hold at most {1} bytes.", bytes);
    // "/a/b" yields "", "a" and "b", then `from` becomes 5 and ends the loop. Empty names, as from
    // doubled slashes, fit.
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t to = path.find(L'/', from);
        if (to == std::wstring::npos) to = path.size();
        // A name of 100 three-byte characters is 300 bytes and is refused where NAME_MAX is 255.
        if (!FitsBytes(path.substr(from, to - from), NAME_MAX))
            return TranslatePlural("A name in the path is too long: a file or folder name may hold at most {1} byte.",
                                   "A name in the path is too long: a file or folder name may hold at most {1} bytes.",
                                   NAME_MAX);
        from = to + 1;
    }
    return std::nullopt;
}

}  // namespace Presenter
}  // namespace CorvaneDesktop
