// The installed skin, found as the desktop finds it: "CorvaneDesktopDefaultSkin.dll" through the storage library of
// the install folder, its pages loaded by the page library of the same folder.

#include "DllHelper/Dll.h"
#include "MarkupFrame/Exports.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

namespace {

typedef boost::intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);

TEST(DefaultSkinTest, TheInstalledSkinServesItsPagesToThePageLibrary) {
    const boost::filesystem::path install(CORVANE_INSTALL_DIR);
    const auto vaultrix = boost::make_shared<DllHelper::Dll>(install / "Vaultrix.dll");
    const auto markupFrame = boost::make_shared<DllHelper::Dll>(install / "MarkupFrame.dll");
    const DllHelper::Detail::DllFunction<GetStorageFunction> getStorage(vaultrix, "GetStorage");
    const DllHelper::Detail::DllFunction<MarkupFrame::GetFactoryFunction> getFactory(markupFrame, "GetFactory");
    const DllHelper::Detail::DllFunction<MarkupFrame::GetTestDriverFunction> getDriver(markupFrame, "GetTestDriver");

    boost::intrusive_ptr<StorageCommon::IStorage> skin = getStorage(L"CorvaneDesktopDefaultSkin.dll");
    EXPECT_TRUE(skin->Exists(L"Application.htm"));
    // Test pages live in the tests' own skins, never in the product's.
    EXPECT_FALSE(skin->Exists(L"Fixture.htm"));
    boost::intrusive_ptr<MarkupFrame::IFactory> factory = getFactory();
    boost::intrusive_ptr<MarkupFrame::ITestDriver> driver = getDriver(factory);
    factory->GetResources()->SetStorage(skin);

    boost::intrusive_ptr<MarkupFrame::IWindow> window = factory->CreateWindow();
    window->LoadPage(L"Application.htm");
    driver->RunUntilIdle();
    EXPECT_EQ(driver->Find(window->GetDocument(), L"#application-title")->GetText(), L"Corvane Antivirus");
    EXPECT_TRUE(driver->TakeProblems().empty());

    // The storage goes back before its library may be unloaded.
    factory->GetResources()->SetStorage(nullptr);
}

}  // namespace
