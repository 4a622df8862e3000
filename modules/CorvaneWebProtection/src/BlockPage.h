#pragma once

#include <cstdint>
#include <string>

namespace CorvaneWebProtection {

// The page sent in place of a dangerous one: self-contained XHTML in the user-interface language that names the
// blocked address. The banners and the year go in once per language change (Prepare); each blocked request then
// costs two formatting passes (Render). Takes no lock: its owner serialises Prepare against Render.
class BlockPage {
  public:
    BlockPage();

    // Builds the page for the locale (English for an index outside the language list), with "%1%" left where the
    // body goes.
    void Prepare(std::int32_t locale);
    // The finished page for the address. The address is shown as text: its bytes are kept, the characters that
    // mark up XHTML are escaped, and a "%" in it is copied as it is. Throws boost::io::too_many_args before the
    // first Prepare.
    std::string Render(const std::wstring& address) const;

    const std::string& PreparedPageForTesting() const { return prepared_; }

  private:
    const std::string template_;
    std::string prepared_;
    std::int32_t locale_ = 0;
};

}  // namespace CorvaneWebProtection
