#include "DirectorImpl.h"

#include "LocaleNames.h"
#include "Logger/Log.h"
#include "StringHelper/StringHelper.h"

#include <boost/locale/generator.hpp>
#include <boost/locale/gnu_gettext.hpp>

#include <algorithm>
#include <cctype>

namespace Localization {
namespace Detail {

namespace {

bool SameCode(const std::string& left, const std::string& right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

DirectorImpl::DirectorImpl(const boost::intrusive_ptr<IParameters>& parameters)
    : storage_(parameters->GetStorage()),
      componentName_(parameters->GetComponentName()),
      signals_(DllHelper::Create<SignalsImpl>()) {}

boost::intrusive_ptr<ISignals> DirectorImpl::Signals() { return signals_; }

boost::intrusive_ptr<ILocale> DirectorImpl::CurrentLocale() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_) return current_;
    if (!locales_.empty()) return locales_.front();
    return nullptr;
}

boost::intrusive_ptr<ILocale> DirectorImpl::FindLocale(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const boost::intrusive_ptr<LocaleImpl>& locale : locales_)
        if (SameCode(locale->Entry().code, code)) return locale;
    return nullptr;
}

std::vector<boost::intrusive_ptr<ILocale>> DirectorImpl::Locales() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<boost::intrusive_ptr<ILocale>>(locales_.begin(), locales_.end());
}

void DirectorImpl::SetLanguages(const LanguageTable& languages) {
    std::vector<boost::intrusive_ptr<LocaleImpl>> locales;
    locales.reserve(languages.size());
    for (const LanguageEntry& entry : languages)
        locales.push_back(DllHelper::Create<LocaleImpl>(entry, Available(entry)));

    std::lock_guard<std::mutex> selection(selectionMutex_);
    std::lock_guard<std::mutex> lock(mutex_);
    // The installed locale stays what it is whatever the table says, so the current language does too: a table
    // that lacks it (or gives its id another language) leaves the language in use as the current one.
    boost::intrusive_ptr<LocaleImpl> current = current_;
    if (current_) {
        for (const boost::intrusive_ptr<LocaleImpl>& locale : locales)
            if (locale->Entry().id == current_->Entry().id && SameCode(locale->Entry().code, current_->Entry().code)) {
                current = locale;
                break;
            }
    }
    locales_.swap(locales);
    current_ = current;
}

bool DirectorImpl::SetCurrentLocale(std::uint64_t id) {
    boost::intrusive_ptr<LocaleImpl> chosen;
    {
        std::lock_guard<std::mutex> selection(selectionMutex_);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The first entry with the id wins, as a lookup in the program's own table would.
            for (const boost::intrusive_ptr<LocaleImpl>& locale : locales_)
                if (locale->Entry().id == id) {
                    chosen = locale;
                    break;
                }
            if (chosen && current_ && current_->Entry().id == id) return true;
        }
        if (!chosen) {
            CORVANE_LOG(L"Localization", Logger::LevelError, L"Unknown locale id " << id);
            return false;
        }
        try {
            std::locale::global(MakeLocale(chosen->Entry()));
        } catch (const std::exception& error) {
            CORVANE_LOG(L"Localization", Logger::LevelError,
                        L"Couldn't make the locale of " << StringHelper::ToWide(chosen->Entry().code) << L": "
                                                        << StringHelper::ToWide(error.what()));
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = chosen;
    }
    CORVANE_LOG(L"Localization", Logger::LevelInfo,
                L"Locale changed to " << StringHelper::ToWide(chosen->Entry().code) << L" (id " << id << L")");
    signals_->localeChanged(chosen);
    return true;
}

std::locale DirectorImpl::MakeLocale(const LanguageEntry& entry) const {
    boost::locale::generator generator;
    const std::locale base = generator(LocaleName(entry.code));
    if (componentName_.empty()) return base;

    boost::locale::gnu_gettext::messages_info info;
    // The catalogue folder is the table's own code, so every language of the table has one folder of its own.
    info.language = entry.code;
    info.encoding = "UTF-8";
    info.paths.push_back("locale");
    info.domains.push_back(boost::locale::gnu_gettext::messages_info::domain(componentName_));
    const boost::intrusive_ptr<StorageCommon::IStorage> storage = storage_;
    info.callback = [storage](const std::string& file, const std::string&) -> std::vector<char> {
        if (!storage) return {};
        const std::wstring path = StringHelper::ToWide(file);
        if (!storage->Exists(path)) return {};
        const std::string bytes = storage->Read(path);
        return std::vector<char>(bytes.begin(), bytes.end());
    };
    std::locale result(base, boost::locale::gnu_gettext::create_messages_facet<char>(info));
    return std::locale(result, boost::locale::gnu_gettext::create_messages_facet<wchar_t>(info));
}

bool DirectorImpl::Available(const LanguageEntry& entry) const {
    if (SameCode(entry.code, "en")) return true;
    if (!storage_ || componentName_.empty()) return false;
    try {
        return storage_->Exists(StringHelper::ToWide(CataloguePath(entry.code, componentName_)));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Detail
}  // namespace Localization
