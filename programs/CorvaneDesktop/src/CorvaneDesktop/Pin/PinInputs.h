#pragma once

#include "MarkupFrame/IDocument.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace CorvaneDesktop {
namespace View {

// The PIN screens' groups of four inputs, named by a comma-separated selector list. Before the page has loaded
// there is no document: the values read are empty and nothing is written.
class PinInputs {
  public:
    // The values of every input of the group, joined in page order.
    static std::wstring Join(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs);
    // Empties every input of the group.
    static void Clear(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs);
    // Whether every input of the group holds exactly one decimal digit (a new PIN), or whether any holds something
    // (a PIN to check, which the service judges: one stored before the first set-up need not be four digits).
    static bool EachOneDigit(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs);
    static bool AnyFilled(const boost::intrusive_ptr<MarkupFrame::IDocument>& document, const wchar_t* inputs);
    // Whether an element belongs to the group.
    static bool Holds(const boost::intrusive_ptr<MarkupFrame::IElement>& element, const wchar_t* inputs);

    // Whether a text is a PIN the lock may be given: exactly four decimal digits.
    static bool IsNewPin(const std::wstring& pin);
};

}  // namespace View
}  // namespace CorvaneDesktop
