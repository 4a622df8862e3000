/*
 * Turns texts and numbers into typed registry bytes and back, and passes each store operation on
 * to the StoreImpl that a Store owns. The builders fix both the type and the byte layout, and
 * Texts undoes the layout of the text types. Open and OpenUser end in the same call and differ in
 * the flag that picks root's rules or the calling user's. One of them must succeed before the key
 * and value operations do any work.
 */
#include "PlatformRegistry/Registry.h"

#include "CorvaneCommon/ProductName.h"
#include "PlatformSystem/System.h"
#include "StoreImpl.h"
#include "StringHelper/StringHelper.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace Platform::Registry {

namespace {

// Appends the low byte of each unit first, then a NUL even for an empty text, so "" gives the two
// bytes 0, 0.
void AppendUtf16(std::vector<std::uint8_t>& data, const std::wstring& text) {
    for (const char16_t unit : StringHelper::ToUtf16(text)) {
        data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        data.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
}

}  // namespace

Value Value::String(const std::wstring& text) {
    Value value;
    value.type = ValueType::String;
    AppendUtf16(value.data, text);
    return value;
}

Value Value::Dword(std::uint32_t number) {
    Value value;
    value.type = ValueType::Dword;
    // Shifting makes the order independent of the machine's own: 0x01020304 gives 4, 3, 2, 1.
    for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<std::uint8_t>(number >> shift));
    return value;
}

Value Value::MultiString(const std::vector<std::wstring>& texts) {
    Value value;
    value.type = ValueType::MultiString;
    for (const std::wstring& text : texts) AppendUtf16(value.data, text);
    // The list's own closing NUL, after the one each text brought: {"a"} takes six bytes.
    value.data.push_back(0);
    value.data.push_back(0);
    return value;
}

Value Value::Binary(std::vector<std::uint8_t> bytes) {
    Value value;
    value.type = ValueType::Binary;
    value.data = std::move(bytes);
    return value;
}

std::vector<std::wstring> Value::Texts() const {
    std::vector<std::wstring> texts;
    std::u16string current;
    // Written as i + 1 < size, the test leaves out an odd last byte and holds for empty data too.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit != 0) {
            current.push_back(unit);
            continue;
        }
        // A String ends at its first NUL and is added after the loop, so it yields one text even
        // when it is empty.
        if (type == ValueType::String) break;
        // An empty text is the list's closing NUL.
        if (current.empty()) return texts;
        texts.push_back(StringHelper::FromUtf16(current.c_str()));
        current.clear();
    }
    // A list cut off before its NULs still gives up its last text.
    if (type == ValueType::String || !current.empty()) texts.push_back(StringHelper::FromUtf16(current.c_str()));
    return texts;
}

boost::filesystem::path Store::DefaultPath() {
    return CorvaneCommon::DataFolderIn(Platform::System::AllUsersDataFolder()) / "Registry.db";
}

Store::Store() : impl_(std::make_unique<Detail::StoreImpl>()) {}
// Defined here, where StoreImpl is a complete type, as unique_ptr needs to delete it.
Store::~Store() = default;

int Store::Open(const boost::filesystem::path& file) { return impl_->Open(file, false); }

boost::filesystem::path Store::UserPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    boost::filesystem::path base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        std::string folder = home && home[0] == '/' ? home : std::string();
        // The password entry is that of the effective user, the same id that Open demands as the
        // file's owner.
        if (folder.empty())
            if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir) folder = entry->pw_dir;
        // Open answers ENOENT for this empty path.
        if (folder.empty()) return {};
        base = boost::filesystem::path(folder) / ".config";
    }
    return base / "Tallomir" / "Corvane 11" / "Registry.db";
}

int Store::OpenUser(const boost::filesystem::path& file) { return impl_->Open(file, true); }
bool Store::IsOpen() const { return impl_->IsOpen(); }
int Store::CreateKey(const std::wstring& key) { return impl_->CreateKey(key); }
int Store::OpenKey(const std::wstring& key) { return impl_->OpenKey(key); }
int Store::SetValue(const std::wstring& key, const std::wstring& name, const Value& value) {
    return impl_->SetValue(key, name, value);
}
int Store::GetValue(const std::wstring& key, const std::wstring& name, Value& value) {
    return impl_->GetValue(key, name, value);
}
int Store::ListValues(const std::wstring& key, std::vector<std::wstring>& names) {
    return impl_->ListValues(key, names);
}
int Store::DeleteValue(const std::wstring& key, const std::wstring& name) { return impl_->DeleteValue(key, name); }

}  // namespace Platform::Registry
