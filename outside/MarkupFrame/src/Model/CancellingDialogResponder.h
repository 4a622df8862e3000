#pragma once

#include "Logger/Log.h"
#include "MarkupFrame/IDialogResponder.h"

namespace MarkupFrame {
namespace Detail {

// The factory's own responder: with no one to ask, every dialog is cancelled.
class CancellingDialogResponder : public IDialogResponder {
  public:
    boost::filesystem::path ChooseFolder(bool) override {
        CORVANE_LOG(L"MarkupFrame", Logger::LevelInfo, L"No one answers the folder dialog: cancelled");
        return {};
    }
    boost::filesystem::path ChooseFileToOpen(const std::vector<FileFilter>&, std::uint32_t) override {
        CORVANE_LOG(L"MarkupFrame", Logger::LevelInfo, L"No one answers the open-file dialog: cancelled");
        return {};
    }
    boost::filesystem::path ChooseFileToSave(const std::vector<FileFilter>&, const std::wstring&, const std::wstring&,
                                             std::uint32_t) override {
        CORVANE_LOG(L"MarkupFrame", Logger::LevelInfo, L"No one answers the save-file dialog: cancelled");
        return {};
    }
};

}  // namespace Detail
}  // namespace MarkupFrame
