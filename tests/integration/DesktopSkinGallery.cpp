// A window of the tests' own skin that shows every page file of the installed desktop skin in turn, through the
// browser view, so the browser test can load each one as the desktop would and hear what the browser says of it.
//
//   DesktopSkinGallery <install folder> [<part>/<parts>]
//
// The install folder holds the storage and page libraries and the product skin ("CorvaneDesktopDefaultSkin"). The
// window's page names the page file shown in "#gallery-file" ("2/61 Home.htm"), shows it in "#gallery-holder",
// and its button "#gallery-next" shows the next one; after the last, "#gallery-file" reads "end". With a part
// ("2/3"), it shows that share of the page files in their sorted order (the second third), numbered within the
// share, so each of a test's parts loads its share and together they load every page once. The view's Close ends
// the program with 0; a wrong command line or a library that cannot be used ends it with 2. The browser view's
// setting (CORVANE_BROWSER_VIEW) comes from the environment, as for the desktop.

#include "DllHelper/Dll.h"
#include "MarkupFrame/Exports.h"
#include "MarkupFrame/IElement.h"
#include "MarkupFrame/IFrame.h"
#include "MarkupFrame/IGuiLoop.h"
#include "MarkupFrame/IResources.h"
#include "MarkupFrame/IViewEvent.h"
#include "MarkupFrame/IWindow.h"
#include "StorageCommon/IStorage.h"
#include "StringHelper/StringHelper.h"

#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef boost::intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);

const wchar_t* const GalleryPage = L"DesktopSkinGallery.htm";

const char* const GalleryMarkup = R"(<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml">
<head><title>Skin gallery</title><link rel="stylesheet" type="text/css" href="Desktop.css"/></head>
<body>
  <div id="gallery">
    <p><span id="gallery-file"></span> <button id="gallery-next">Next</button></p>
    <div id="gallery-holder"></div>
  </div>
</body>
</html>)";

// The tests' skin: its one page over the product skin, which serves every other file (the pages' stylesheet
// among them).
class GalleryStorage : public StorageCommon::IStorage {
  public:
    void Wrap(boost::intrusive_ptr<StorageCommon::IStorage> skin) { skin_ = std::move(skin); }

    std::wstring Name() override { return L"DesktopSkinGallery.dll"; }
    bool Exists(const std::wstring& path) override { return path == GalleryPage || skin_->Exists(path); }
    std::string Read(const std::wstring& path) override {
        return path == GalleryPage ? GalleryMarkup : skin_->Read(path);
    }

  private:
    boost::intrusive_ptr<StorageCommon::IStorage> skin_;
};

class Gallery final : public MarkupFrame::IViewEvent {
  public:
    Gallery(boost::intrusive_ptr<MarkupFrame::IFactory> factory, std::vector<std::wstring> pages)
        : factory_(std::move(factory)), pages_(std::move(pages)) {}

    void Open() {
        window_ = factory_->CreateWindow();
        window_->LoadPage(GalleryPage);
        window_->SetEventSink(this);
        const boost::intrusive_ptr<MarkupFrame::IGuiLoop> loop = factory_->GetGuiLoop();
        close_ = window_->ConnectCloseRequest([loop] { loop->Quit(); });
        ShowNext();
        window_->Show();
    }

    void ButtonClick(boost::intrusive_ptr<MarkupFrame::IElement> element) override {
        if (element->GetAttribute("id") == L"gallery-next") ShowNext();
    }

  private:
    // Each page file in a frame of its own, as the desktop loads its pages.
    void ShowNext() {
        const boost::intrusive_ptr<MarkupFrame::IElement> file = window_->FindElement(L"#gallery-file");
        if (next_ >= pages_.size()) {
            file->SetText(L"end");
            return;
        }
        const boost::intrusive_ptr<MarkupFrame::IFrame> frame = factory_->CreateFrame();
        frame->LoadPage(pages_[next_]);
        window_->FindElement(L"#gallery-holder")->ShowFrame(frame);
        ++next_;
        file->SetText(std::to_wstring(next_) + L"/" + std::to_wstring(pages_.size()) + L" " + pages_[next_ - 1]);
    }

    const boost::intrusive_ptr<MarkupFrame::IFactory> factory_;
    const std::vector<std::wstring> pages_;
    boost::intrusive_ptr<MarkupFrame::IWindow> window_;
    boost::signals2::scoped_connection close_;
    std::size_t next_ = 0;
};

}  // namespace

namespace {

// The part and the count of parts of "<part>/<parts>", 1 <= part <= parts; nullopt for anything else.
std::optional<std::pair<std::size_t, std::size_t>> ParsePart(const std::string& text) {
    std::size_t part = 0, parts = 0;
    char slash = 0, rest = 0;
    std::istringstream in(text);
    if (!(in >> part >> slash >> parts) || slash != '/' || in >> rest || part < 1 || part > parts) return std::nullopt;
    return std::make_pair(part, parts);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<std::pair<std::size_t, std::size_t>> part =
        argc == 3 ? ParsePart(argv[2]) : std::make_optional(std::make_pair(std::size_t{1}, std::size_t{1}));
    if ((argc != 2 && argc != 3) || !part) {
        std::cerr << "usage: DesktopSkinGallery <install folder> [<part>/<parts>]\n";
        return 2;
    }
    try {
        const boost::filesystem::path install(argv[1]);
        std::vector<std::wstring> pages;
        for (const auto& entry : boost::filesystem::directory_iterator(install / "CorvaneDesktopDefaultSkin"))
            if (entry.path().extension() == ".htm")
                pages.push_back(StringHelper::ToWide(entry.path().filename().string()));
        std::sort(pages.begin(), pages.end());
        if (pages.empty()) throw std::runtime_error("the skin holds no page file");
        // Shares as even as the count allows, in order: the first `pages % parts` shares hold one page more.
        const std::size_t all = pages.size(), parts = part->second, index = part->first - 1;
        const std::size_t begin = index * (all / parts) + std::min(index, all % parts);
        const std::size_t end = begin + all / parts + (index < all % parts ? 1 : 0);
        if (begin == end) throw std::runtime_error("the skin holds fewer page files than the parts");
        pages = std::vector<std::wstring>(pages.begin() + static_cast<std::ptrdiff_t>(begin),
                                          pages.begin() + static_cast<std::ptrdiff_t>(end));

        const auto vaultrix = boost::make_shared<DllHelper::Dll>(install / "Vaultrix.dll");
        const auto markupFrame = boost::make_shared<DllHelper::Dll>(install / "MarkupFrame.dll");
        const DllHelper::Detail::DllFunction<GetStorageFunction> getStorage(vaultrix, "GetStorage");
        const DllHelper::Detail::DllFunction<MarkupFrame::GetFactoryFunction> getFactory(markupFrame, "GetFactory");

        const boost::intrusive_ptr<GalleryStorage> storage = DllHelper::Create<GalleryStorage>();
        storage->Wrap(getStorage(L"CorvaneDesktopDefaultSkin.dll"));
        {
            const boost::intrusive_ptr<MarkupFrame::IFactory> factory = getFactory();
            factory->GetResources()->SetStorage(storage);
            Gallery gallery(factory, pages);
            gallery.Open();
            factory->GetGuiLoop()->Run();
            factory->GetResources()->SetStorage(nullptr);
        }
        storage->Wrap(nullptr);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "DesktopSkinGallery: " << error.what() << "\n";
        return 2;
    }
}
