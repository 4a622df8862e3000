#pragma once

#include <string>

namespace CorvaneNotice {
namespace Detail {

// An announced item as the programs receive it, for the item interface `Interface` of either module (four
// getter and setter pairs: Id, Title, Short, DetailUrl).
template <class Interface>
class PlainItem : public Interface {
  public:
    const std::wstring& Id() const override { return id_; }
    void Id(const std::wstring& value) override { id_ = value; }
    const std::wstring& Title() const override { return title_; }
    void Title(const std::wstring& value) override { title_ = value; }
    const std::wstring& Short() const override { return short_; }
    void Short(const std::wstring& value) override { short_ = value; }
    const std::wstring& DetailUrl() const override { return detailUrl_; }
    void DetailUrl(const std::wstring& value) override { detailUrl_ = value; }

  private:
    std::wstring id_;
    std::wstring title_;
    std::wstring short_;
    std::wstring detailUrl_;
};

}  // namespace Detail
}  // namespace CorvaneNotice
