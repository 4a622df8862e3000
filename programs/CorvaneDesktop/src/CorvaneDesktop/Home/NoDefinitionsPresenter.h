#pragma once

#include "CorvaneClient/MarkupFrame/Presenter.h"
#include "CorvaneDesktop/Home/INoDefinitions.h"
#include "CorvaneDesktop/Shell/IApplication.h"
#include "CorvaneServiceKernel/DefinitionsUpdaterProgress.h"

#include <boost/signals2/connection.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace CorvaneDesktop {
namespace Presenter {

// The definitions download light box follows the service's definitions updater: checking, downloading with its
// line in megabytes, applying, success and failure; on a new connection and a language change it shows the
// updater's present state. For the user-interface loop's thread only; its subscriptions end with it.
class NoDefinitions : public MarkupFrame::Presenter<NoDefinitions, View::INoDefinitions> {
  public:
    void OnApplication(const boost::shared_ptr<View::IApplication>& application) { application_ = application; }

    void Close();
    void Retry();
    void Refresh();
    void Checking(View::INoDefinitions& view);
    void Downloading(View::INoDefinitions& view, const CorvaneServiceKernel::DefinitionsUpdaterProgress& progress);
    void Applying(View::INoDefinitions& view);

    // Bytes as decimal megabytes with two decimals, computed in single precision.
    static std::wstring Megabytes(std::uint64_t bytes);

  protected:
    void AttachEvents(const boost::shared_ptr<View::INoDefinitions>& view) override;

  private:
    // Runs the operation on the page while it lives.
    template <class Operation>
    auto OnView(Operation operation) {
        return Guard([this, operation](auto&&... arguments) {
            if (const boost::shared_ptr<View::INoDefinitions> view = GetView()) operation(*view, arguments...);
        });
    }

    boost::weak_ptr<View::IApplication> application_;
    std::vector<boost::signals2::scoped_connection> subscriptions_;
};

}  // namespace Presenter
}  // namespace CorvaneDesktop
