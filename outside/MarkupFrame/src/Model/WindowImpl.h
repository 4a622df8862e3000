#pragma once

#include "DocumentImpl.h"
#include "FactoryState.h"
#include "MarkupFrame/IWindow.h"
#include "WindowData.h"

#include <atomic>
#include <memory>

namespace MarkupFrame {
namespace Detail {

struct PageState;

// A top-level window: its page and its geometry (WindowData, whose mutex makes the geometry calls safe from any
// thread). The window counts its own references so that the test driver can hand out a live window again
// without ever reviving one that is being destroyed.
class WindowImpl : public IWindow {
  public:
    static boost::intrusive_ptr<WindowImpl> Create(const std::shared_ptr<FactoryState>& factory);
    ~WindowImpl() override;

    void AddRef() override;
    void Release() override;
    // Adds a reference unless the last one is already gone.
    bool TryAddRef();

    void LoadPage(const std::wstring& pageFile) override;
    void SetEventSink(IViewEvent* sink) override;
    boost::intrusive_ptr<IDocument> GetDocument() override;
    boost::intrusive_ptr<IElement> FindElement(const std::wstring& selector) override;
    void Refresh() override;
    void SetPosition(std::intptr_t insertAfter, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     std::uint32_t flags) override;
    void Close() override;
    void Hide() override;
    void GetRect(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom) override;
    void ModifyStyle(bool set, std::uint32_t bits) override;
    void ModifyExStyle(bool set, std::uint32_t bits) override;
    void Show() override;
    bool Create() override;
    void Center() override;
    void Restore() override;
    void Minimize() override;
    void BringToFront() override;
    boost::filesystem::path ChooseFolder(bool allowNewFolder) override;
    boost::filesystem::path ChooseFileToOpen(const wchar_t* filter, std::uint32_t flags) override;
    boost::filesystem::path ChooseFileToSave(const wchar_t* filter, const wchar_t* proposedName,
                                             const wchar_t* defaultExtension, std::uint32_t flags) override;
    void SetIcon(void* module, std::uint32_t resourceId) override;
    boost::signals2::connection ConnectCloseRequest(const boost::function<void()>& slot) override;

    const std::shared_ptr<PageState>& Page() const { return page_; }
    const std::shared_ptr<WindowData>& Data() const { return data_; }
    // The user asks to close the window (the test driver): the slots decide, or with none the window closes.
    void RequestClose();
    WindowState State();

  private:
    explicit WindowImpl(const std::shared_ptr<FactoryState>& factory);

    std::atomic<std::uint32_t> count_{0};
    const std::shared_ptr<FactoryState> factory_;
    const std::shared_ptr<PageState> page_;
    const std::shared_ptr<WindowData> data_;
    const boost::intrusive_ptr<DocumentImpl> document_;
};

// The description and pattern pairs of a dialog filter list ("A\0*.a\0B\0*.b\0\0"); at most 64 Ki characters are
// read, so a list without its closing zero cannot run away.
std::vector<FileFilter> ReadFilterList(const wchar_t* filter);

}  // namespace Detail
}  // namespace MarkupFrame
