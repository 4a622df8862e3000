#include "CorvaneShellExtension/MenuText.h"

#include "CorvaneClient/CorvaneCommon/LoadLocale.h"

#include <array>

namespace CorvaneShellExtension {

namespace {

const wchar_t* const DefaultText = L"Scan with Corvane";

// By locale id; the Polish and Hungarian texts are plain ASCII as the product writes them, and Serbian in Latin
// script shares its text with Croatian.
const std::array<const wchar_t*, 22> Texts = {
    L"Scan with Corvane",
    L"Scannen mit Corvane",
    L"Scanner avec Corvane",
    L"Escanear con Corvane",
    L"Scansiona con Corvane",
    L"用Corvane扫描",
    L"Corvane-ით შემოწმება",
    L"Проверить с помощью Corvane",
    L"Skanuj za pomoca Corvane",
    L"Escanear com Corvane",
    L"Перевірити за допомогою Corvane",
    L"Ellenorzes Corvane-rel",
    L"Scan met Corvane",
    L"Corvaneでスキャン",
    L"Ստուգել Corvane-ով",
    L"Skenirajte sa Corvane",
    L"Скенирај са Corvane",
    L"Skenirajte sa Corvane",
    L"Pindai dengan Corvane",
    L"Сканіраваць Corvane",
    L"Corvane ile tara",
    L"สแกนด้วย Corvane",
};

}  // namespace

std::wstring MenuText(std::uint64_t localeId) {
    return localeId < Texts.size() ? Texts[static_cast<std::size_t>(localeId)] : DefaultText;
}

std::wstring MenuText() { return MenuText(CorvaneCommon::LocalizationOptions::LoadLocale()); }

}  // namespace CorvaneShellExtension
