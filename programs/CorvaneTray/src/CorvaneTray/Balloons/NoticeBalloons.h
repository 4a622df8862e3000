#pragma once

#include "CorvaneTray/Balloons/BalloonPresenter.h"
#include "CorvaneTray/Balloons/BalloonsView.h"

#include <atomic>
#include <string>

namespace CorvaneTray {
namespace Presenter {

// The notice balloon and the promotion balloon: the service's announcement shown once (the service keeps whether
// it was), never in gaming mode, for 5000 ms; the tray asks for a new check in its language on the service's
// schedule and after a language change while an announcement is known. Traits names the interface's calls and
// the log texts.
template <class Concrete, class View, class Traits>
class AnnouncementBalloon : public BalloonPresenter<Concrete, View> {
  public:
    void OnAvailable();
    void OnNoneAvailable();
    void OnCheckByScheduler();
    void OnLocaleChanged();
    void Check();

  protected:
    void AttachEvents(const boost::shared_ptr<View>& view) override;
    void AttachOwn(const boost::shared_ptr<View>& view) override;

  private:
    std::atomic<bool> available_{false};
};

struct NoticeTraits;
struct PromoTraits;

class NoticeBalloon : public AnnouncementBalloon<NoticeBalloon, View::INoticeBalloon, NoticeTraits> {
  public:
    static void RegisterPage();
};

class PromotionBalloon : public AnnouncementBalloon<PromotionBalloon, View::IPromotionBalloon, PromoTraits> {
  public:
    static void RegisterPage();
};

}  // namespace Presenter
}  // namespace CorvaneTray
