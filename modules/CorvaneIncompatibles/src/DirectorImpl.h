#pragma once

#include "CorvaneIncompatibles/IDirector.h"
#include "CorvaneIncompatibles/IIncompatible.h"
#include "CorvaneIncompatibles/IParameters.h"
#include "DllHelper/Dll.h"
#include "VendorSdk/OemUninstall.h"

#include <boost/filesystem/path.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneIncompatibles {
namespace Detail {

// The one product name the suite never lists as conflicting: compared exactly, case and length included.
extern const wchar_t* const ExcludedProductName;

// A walk of the vendor's enumeration stops after this many products.
constexpr std::size_t MaxProducts = 10000;

class IncompatibleImpl : public IIncompatible {
  public:
    IncompatibleImpl(std::wstring text1, std::wstring text2, std::wstring text3, std::int32_t number);

    std::wstring Text1() const override { return text1_; }
    std::wstring Text2() const override { return text2_; }
    std::wstring Text3() const override { return text3_; }
    std::int32_t Number() const override { return number_; }

  private:
    const std::wstring text1_;
    const std::wstring text2_;
    const std::wstring text3_;
    const std::int32_t number_;
};

// The installed products that conflict with the suite, as the engine vendor's OEM uninstall library reports them
// from the description file beside it. The list is made once, by the constructor, from the first candidate folder
// whose library and description file work; a candidate that fails is logged and the next one tried. The director
// is always built, with an empty list when no candidate works.
//
// Threads: built on the kernel's start-up thread; afterwards only read (Count, Item), from any thread, without
// a lock. The vendor library is called only by the constructor.
class DirectorImpl : public IDirector {
  public:
    // The service program's folder, then the anti-malware engine folder two levels up from it.
    static std::vector<boost::filesystem::path> DefaultCandidates();

    explicit DirectorImpl(boost::intrusive_ptr<IParameters> parameters,
                          const std::vector<boost::filesystem::path>& candidates = DefaultCandidates());
    ~DirectorImpl() override;

    std::uint64_t Count() const override;
    boost::intrusive_ptr<IIncompatible> Item(std::uint64_t index) const override;

  private:
    void InitIncompatibles(const std::vector<boost::filesystem::path>& candidates);
    void InitBdOemLibrary(const boost::filesystem::path& folder);
    void LoadIncompatibles(const boost::filesystem::path& folder);

    const boost::intrusive_ptr<IParameters> parameters_;
    boost::shared_ptr<DllHelper::Dll> library_;
    OemUninstallApi api_{};
    std::vector<boost::intrusive_ptr<IIncompatible>> list_;
};

}  // namespace Detail
}  // namespace CorvaneIncompatibles
