/*
 * Both directions meet in two raw primitives: one appends to the output string, the other copies
 * from the input and advances the position. Bools, doubles, counts and texts are reduced to
 * integers or bytes before they get there. Texts and lists rely on the count check, which runs
 * before their memory is taken.
 */
#include "SF/Archive.h"

#include "RCF/Exception.h"
#include "StringHelper/StringHelper.h"

#include <limits>

namespace SF {

Archive::Archive(std::string& out) : out_(&out) {}

Archive::Archive(const char* data, std::size_t size) : position_(data), end_(data + size) {}

void Archive::WriteRaw(const void* data, std::size_t size) { out_->append(static_cast<const char*>(data), size); }

void Archive::ReadRaw(void* data, std::size_t size) {
    // Checked before copying, so a failed read leaves the position where it was.
    if (remaining() < size) Fail("the data ends inside a value");
    std::memcpy(data, position_, size);
    position_ += size;
}

// The const overload casts constness away; this check keeps a reader from overwriting the caller's
// constant.
void Archive::RequireWrite() const {
    if (!isWrite()) Fail("a constant value cannot be read into");
}

void Archive::Fail(const std::string& what) const {
    throw RCF::Exception(RCF::RcfError_Deserialization, "decoding failure: " + what);
}

Archive& Archive::operator&(bool& value) {
    std::uint8_t byte = value ? 1 : 0;
    *this & byte;
    // Any nonzero byte reads as true, so 2 is accepted.
    if (isRead()) value = byte != 0;
    return *this;
}

Archive& Archive::operator&(double& value) {
    static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8, "doubles travel as IEEE 754");
    std::uint64_t bits = 0;
    if (isWrite()) std::memcpy(&bits, &value, sizeof bits);
    *this & bits;
    if (isRead()) std::memcpy(&value, &bits, sizeof bits);
    return *this;
}

void Archive::WriteCount(std::size_t count) {
    if (count > std::numeric_limits<std::uint32_t>::max())
        throw RCF::Exception(RCF::RcfError_Serialization, "encoding failure: a list is too long to send");
    std::uint32_t count32 = static_cast<std::uint32_t>(count);
    *this & count32;
}

std::uint32_t Archive::ReadCount(std::size_t minimumElementSize) {
    std::uint32_t count = 0;
    *this & count;
    // Dividing avoids the overflow a multiplication could have: with 10 bytes left and a minimum
    // of 4, a count of 3 exceeds 2 and fails.
    if (minimumElementSize != 0 && count > remaining() / minimumElementSize)
        Fail("a count promises more than the data holds");
    return count;
}

Archive& Archive::operator&(std::string& value) {
    if (isWrite()) {
        WriteCount(value.size());
        WriteRaw(value.data(), value.size());
        return *this;
    }
    const std::uint32_t size = ReadCount(1);
    Charge(size);
    // ReadCount(1) has already proved that these bytes are present, so no second bounds check is
    // needed.
    value.assign(position_, size);
    position_ += size;
    return *this;
}

Archive& Archive::operator&(std::wstring& value) {
    if (isWrite()) {
        std::string utf8 = StringHelper::ToNarrow(value, StringHelper::CodePageUtf8);
        return *this & utf8;
    }
    std::string utf8;
    *this & utf8;
    // UTF-8 never takes fewer bytes than the characters it makes.
    Charge(utf8.size() * sizeof(wchar_t));
    value = StringHelper::ToWide(utf8);
    return *this;
}

}  // namespace SF
