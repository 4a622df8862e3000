/*
 * Offers the factory interface as a thin front over one shared FactoryState, which is made in the
 * constructor and never swapped. The state sits behind a shared pointer because it may outlive
 * this object.
 */
#pragma once

#include "FactoryState.h"
#include "MarkupFrame/IFactory.h"

#include <memory>

namespace MarkupFrame {
namespace Detail {

class FactoryImpl : public IFactory {
  public:
    // makeViews runs during this construction, so what it throws leaves no factory behind.
    explicit FactoryImpl(const FactoryState::ViewMaker& makeViews = nullptr)
        : state_(FactoryState::Create(makeViews)) {}

    boost::intrusive_ptr<IWindow> CreateWindow() override;
    boost::intrusive_ptr<IScreen> GetScreen() override;
    boost::intrusive_ptr<IFrame> CreateFrame() override;
    void SetDialogResponder(boost::intrusive_ptr<IDialogResponder> responder) override;
    boost::intrusive_ptr<IGuiLoop> GetGuiLoop() override;
    boost::intrusive_ptr<IResources> GetResources() override;
    boost::intrusive_ptr<ITray> CreateTray() override;
    void SetScreen(boost::intrusive_ptr<IScreen> screen) override;
    boost::intrusive_ptr<IDialogResponder> GetDialogResponder() override;

    const std::shared_ptr<FactoryState>& State() const { return state_; }

  private:
    const std::shared_ptr<FactoryState> state_;
};

}  // namespace Detail
}  // namespace MarkupFrame
