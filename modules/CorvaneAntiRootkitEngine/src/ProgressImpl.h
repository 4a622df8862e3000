/*
 * Carries one path, moved in at construction, so a slot can keep the object after the poll that
 * made it.
 */
#pragma once

#include "CorvaneAntiRootkitEngine/IProgress.h"

namespace CorvaneAntiRootkitEngine {
namespace Detail {

template <class Interface>
class ProgressImpl : public Interface {
  public:
    explicit ProgressImpl(boost::filesystem::path path) : path_(std::move(path)) {}

    const boost::filesystem::path& Path() const override { return path_; }

  private:
    const boost::filesystem::path path_;
};

}  // namespace Detail
}  // namespace CorvaneAntiRootkitEngine
