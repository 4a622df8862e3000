#include "CorvaneDesktop/Shell/Placeholders.h"

#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneClient/MarkupFrame/StackHelper.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <utility>

namespace CorvaneDesktop {
namespace View {

namespace {

// A local static is built on first use, so the journal exists whichever file's statics are
// initialised first. No lock guards it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// A page with no operations of its own.
class Plain : public MarkupFrame::FrameView {
  public:
    explicit Plain(std::wstring name) : name_(std::move(name)) {}

    std::wstring GetPageFile() override { return name_ + L".htm"; }

  protected:
    void Record(const std::string& call) { Placeholders::Record(name_, call); }

  private:
    const std::wstring name_;
};

// A light box still to come: records its Close and asks whoever holds it to remove it.
class LightBox : public Plain, public PlaceholderLightBox {
  public:
    explicit LightBox(std::wstring name) : Plain(std::move(name)) {}

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override {
        // Clicks without an element, or on any other element of the page, are ignored and leave no
        // record.
        if (!element || !element->Matches(L"#placeholder-close")) return;
        // Recorded before the signal, because a slot may release the box and name_ is read here.
        Record("Close");
        close_();
    }
    boost::signals2::connection ConnectClose(const boost::function<void()>& slot) override {
        return close_.connect(slot);
    }

  private:
    boost::signals2::signal<void()> close_;
};

typedef std::function<boost::shared_ptr<MarkupFrame::IClientFactoryObject>()> Creator;

// The creator keeps the pointer, not a copy of the text, so the name must outlive it, as the
// table's string literals do.
Creator MakeLightBox(const wchar_t* name) {
    return [name] { return boost::make_shared<LightBox>(name); };
}

const std::vector<std::pair<std::wstring, Creator>>& PlaceholdersTable() {
    static const std::vector<std::pair<std::wstring, Creator>> table = [] {
        std::vector<std::pair<std::wstring, Creator>> pages;
        // The main window's light boxes.
        for (const wchar_t* name : {L"HomeCheckEmail"}) pages.emplace_back(name, MakeLightBox(name));
        return pages;
    }();
    return table;
}

// The constant exists for its initialiser, which registers every row of the table; a new row needs
// no other change here.
const bool PlaceholdersRegistered = [] {
    for (const auto& page : PlaceholdersTable()) {
        const Creator creator = page.second;
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(page.first, [creator] { return creator(); });
    }
    return true;
}();

}  // namespace

const std::vector<std::wstring>& Placeholders::Names() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> list;
        for (const auto& page : PlaceholdersTable()) list.push_back(page.first);
        return list;
    }();
    return names;
}

std::vector<std::string> Placeholders::Take() {
    std::vector<std::string> calls;
    // The swap leaves the journal empty, so a second Take straight after returns nothing.
    calls.swap(Journal());
    return calls;
}

void Placeholders::Record(const std::wstring& page, const std::string& call) {
    // Page HomeCheckEmail with call Close becomes "HomeCheckEmail Close".
    Journal().push_back(StringHelper::ToNarrow(page) + " " + call);
}

}  // namespace View
}  // namespace CorvaneDesktop
