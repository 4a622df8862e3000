#pragma once

#include "CorvaneApplicationUpdater/IComponent.h"

namespace CorvaneApplicationUpdater {
namespace Detail {

// Made with its identifier; the check fills the rest before it shares the object, and nobody changes it after.
class ComponentImpl : public IComponent {
  public:
    explicit ComponentImpl(CorvaneUpdaterKernel::ComponentId::Enum id) : id_(id) {}

    CorvaneUpdaterKernel::ComponentId::Enum Id() const override { return id_; }
    boost::optional<MsiHelper::Version> InstalledVersion() const override { return installed_; }
    boost::optional<MsiHelper::Version> AvailableVersion() const override { return available_; }
    boost::optional<std::wstring> Notes() const override { return notes_; }

    void InstalledVersion(const MsiHelper::Version& version) { installed_ = version; }
    void AvailableVersion(const MsiHelper::Version& version) { available_ = version; }
    void Notes(const std::wstring& notes) { notes_ = notes; }

  private:
    const CorvaneUpdaterKernel::ComponentId::Enum id_;
    boost::optional<MsiHelper::Version> installed_;
    boost::optional<MsiHelper::Version> available_;
    boost::optional<std::wstring> notes_;
};

}  // namespace Detail
}  // namespace CorvaneApplicationUpdater
