#pragma once

#include <boost/intrusive_ptr.hpp>

namespace MarkupFrame {

// A presenter: counted by the pages it is attached to, destroyed with the last of them.
class IPresenter {
  public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;

  protected:
    virtual ~IPresenter() = default;
};

inline void intrusive_ptr_add_ref(IPresenter* presenter) { presenter->AddRef(); }
inline void intrusive_ptr_release(IPresenter* presenter) { presenter->Release(); }

}  // namespace MarkupFrame
