// The localization library: the program's languages, the selected one as the process's global locale with the
// skin's catalogues, the change signal, and pages that follow the language.

#include "MessageCatalogue.h"

#include "DllHelper/Dll.h"
#include "ExceptionHelper/Exception.h"
#include "Localization/IDirector.h"
#include "Localization/IParameters.h"
#include "MarkupFrame/Exports.h"

#include "CorvaneTestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <boost/locale/info.hpp>
#include <boost/locale/message.hpp>
#include <boost/make_shared.hpp>

#include <locale>

namespace {

namespace fs = boost::filesystem;
using boost::intrusive_ptr;
using CorvaneTestSupport::TemporaryFolder;
using CorvaneTestSupport::WriteFile;

// Function types, not pointers. The libraries' functions are looked up by name alone, so these
// signatures have to be kept equal to the exports by hand.
typedef intrusive_ptr<Localization::IParameters>(CreateParametersFunction)();
typedef intrusive_ptr<Localization::IDirector>(CreateDirectorFunction)(intrusive_ptr<Localization::IParameters>);
typedef intrusive_ptr<StorageCommon::IStorage>(GetStorageFunction)(const std::wstring& name);

// The desktop's table of interface languages.
Localization::LanguageTable DesktopLanguages() {
    // A row's position becomes its id, and the tests use those ids as plain numbers: 1 is German,
    // 7 Russian, 16 Serbian in Cyrillic, 20 Turkish. A row inserted before the end shifts them.
    const struct {
        const char* english;
        const wchar_t* native;
        const char* code;
    } rows[] = {
        {"English", L"English", "en"},
        {"German", L"Deutsch", "de"},
        {"French", L"Fran\u00e7ais", "fr"},
        {"Spanish", L"Espa\u00f1ol", "es"},
        {"Italian", L"Italiano", "it"},
        {"Chinese", L"Chinese", "ch"},
        {"Georgian", L"\u10e1\u10d0\u10e5\u10d0\u10e0\u10d7\u10d5\u10d4\u10da\u10dd\u10e1", "ge"},
        {"Russian", L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439", "ru"},
        {"Polish", L"Polski", "pl"},
        {"Portuguese", L"Portugu\u00eas", "pt"},
        {"Ukrainian", L"\u0423\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a\u0430", "uk"},
        {"Hungarian", L"Magyar", "hu"},
        {"Dutch", L"Dutch", "nl"},
        {"Japanese", L"\u65e5\u672c\u8a9e", "ja"},
        {"Armenian", L"\u0570\u0561\u0575\u0565\u0580\u0565\u0576", "hy"},
        {"Serbian (Latin)", L"Srpski (latinica)", "sr"},
        {"Serbian (Cyrillic)", L"\u0421\u0440\u043f\u0441\u043a\u0438", "src"},
        {"Croatian", L"Hrvatski", "hr"},
        {"Indonesian", L"Bahasa Indonesia", "id"},
        {"Belarusian", L"\u0411\u0435\u043b\u0430\u0440\u0443\u0441\u043a\u0430\u044f", "be"},
        {"Turkish", L"Tu\u0308rkc\u0327e", "tr"},
        {"Thai", L"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22", "th"},
    };
    Localization::LanguageTable table;
    std::uint64_t id = 0;
    // The first row gets id 0 and the last of the 22 gets id 21, which makes 22 the first id the
    // table does not hold.
    for (const auto& row : rows) table.push_back(Localization::LanguageEntry{id++, row.code, row.native, row.english});
    return table;
}

// A default-constructed std::locale is a copy of the current global one. use_facet throws
// std::bad_cast when that locale has no boost::locale::info facet, so this is for use after a
// language has been selected.
std::string GlobalLanguage() { return std::use_facet<boost::locale::info>(std::locale()).language(); }

// Drops every message but answers yes in IsEnabled, so code that asks first still goes on to call
// Write.
class TestLogger : public Logger::ILogger {
  public:
    void Write(const std::wstring&, const std::string&, std::uint64_t, std::uint32_t, const std::wstring&) override {}
    bool IsEnabled(std::uint32_t) override { return true; }
    void CloseFile() override {}
};

// The libraries as a program loads them, loaded once for the whole test program.
struct Libraries {
    // The function's static is built by the first fixture that asks and lives until the program
    // ends, so the libraries' code stays loaded while fixtures come and go.
    static Libraries& Instance() {
        static Libraries libraries;
        return libraries;
    }
    // The libraries are declared before the functions because members are initialised in
    // declaration order and the functions take these pointers. Destruction runs the other way
    // round, functions first.
    boost::shared_ptr<DllHelper::Dll> vaultrix = boost::make_shared<DllHelper::Dll>(CORVANE_VAULTRIX_LIBRARY);
    boost::shared_ptr<DllHelper::Dll> localization = boost::make_shared<DllHelper::Dll>(CORVANE_LOCALIZATION_LIBRARY);
    boost::shared_ptr<DllHelper::Dll> markupFrame = boost::make_shared<DllHelper::Dll>(CORVANE_MARKUPFRAME_LIBRARY);
    DllHelper::Detail::DllFunction<GetStorageFunction> getStorage{vaultrix, "GetStorage"};
    DllHelper::Detail::DllFunction<CreateParametersFunction> createParameters{localization, "CreateParameters"};
    DllHelper::Detail::DllFunction<CreateDirectorFunction> createDirector{localization, "CreateDirector"};
    DllHelper::Detail::DllFunction<MarkupFrame::GetFactoryFunction> getFactory{markupFrame, "GetFactory"};
    DllHelper::Detail::DllFunction<MarkupFrame::GetTestDriverFunction> getTestDriver{markupFrame, "GetTestDriver"};
};

// A skin folder of the test's own, a director over it, and the global locale put back after every test.
class LocalizationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The path is made of parts that must agree with the rest of the fixture: the folder under
        // "locale" is the table's code, and the file name is the component name set below.
        WriteFile(skin_.Path() / "TestSkin/locale/ru/LC_MESSAGES/CorvaneDesktop.mo",
                  ::LocalizationTest::MessageCatalogue(
                      {{"Quick Scan",
                        "\xd0\x91\xd1\x8b\xd1\x81\xd1\x82\xd1\x80\xd0\xb0\xd1\x8f \xd0\xbf\xd1\x80\xd0"
                        "\xbe\xd0\xb2\xd0\xb5\xd1\x80\xd0\xba\xd0\xb0"}}));
        // The folder is named by the table's code "src", although the locale itself reports "sr".
        // That keeps this catalogue apart from Serbian in Latin script, which has none here.
        WriteFile(skin_.Path() / "TestSkin/locale/src/LC_MESSAGES/CorvaneDesktop.mo",
                  ::LocalizationTest::MessageCatalogue({{"Quick Scan", "\xd0\x91\xd1\x80\xd0\xb7\xd0\xbe"}}));
        // No file of this name is written; the skin's files lie in the folder "TestSkin" beside
        // it.
        storage_ = getStorage_((skin_.Path() / "TestSkin.dll").wstring());
        parameters_ = createParameters_();
        // The parameters keep the logger weakly, so it is the fixture's logger_ that keeps it
        // alive during a test.
        parameters_->SetLogger(logger_);
        parameters_->SetStorage(storage_);
        parameters_->SetComponentName("CorvaneDesktop");
        parameters_->SetDatabasePath(skin_.Path() / "Language.db");
        // The parameters are complete by now, as the director is made from them.
        director_ = createDirector_(parameters_);
        director_->SetLanguages(DesktopLanguages());
        // Connected after the table is set, so changes_ records what the test does and not the
        // setup. The slot captures this, hence the disconnect in TearDown.
        connection_ = director_->Signals()->ConnectLocaleChanged(
            [this](intrusive_ptr<Localization::ILocale> locale) { changes_.push_back(locale->Id()); });
    }

    void TearDown() override {
        connection_.disconnect();
        director_.reset();
        parameters_.reset();
        storage_.reset();
        // Put back last, when the director that installs locales has been released, so the next
        // test starts from the locale this one found.
        std::locale::global(saved_);
    }

    // Swapping empties the record, so each check sees just the changes since the check before it.
    std::vector<std::uint64_t> TakeChanges() {
        std::vector<std::uint64_t> taken;
        taken.swap(changes_);
        return taken;
    }

    // Copies the global locale while the fixture is being constructed, which is before SetUp and
    // before any selection.
    const std::locale saved_;
    TemporaryFolder skin_;
    // Has to stay above the three references below, which are initialised through it.
    Libraries& libraries_ = Libraries::Instance();
    const DllHelper::Detail::DllFunction<GetStorageFunction>& getStorage_ = libraries_.getStorage;
    const DllHelper::Detail::DllFunction<CreateParametersFunction>& createParameters_ = libraries_.createParameters;
    const DllHelper::Detail::DllFunction<CreateDirectorFunction>& createDirector_ = libraries_.createDirector;
    boost::shared_ptr<Logger::ILogger> logger_ = boost::make_shared<TestLogger>();
    intrusive_ptr<StorageCommon::IStorage> storage_;
    intrusive_ptr<Localization::IParameters> parameters_;
    intrusive_ptr<Localization::IDirector> director_;
    boost::signals2::connection connection_;
    std::vector<std::uint64_t> changes_;
};

TEST_F(LocalizationTest, TheDirectorKeepsTheProgramsTable) {
    const std::vector<intrusive_ptr<Localization::ILocale>> locales = director_->Locales();
    ASSERT_EQ(locales.size(), 22u);
    // The list comes back in table order, so an id is also the index of its locale.
    for (std::uint64_t id = 0; id < locales.size(); ++id) EXPECT_EQ(locales[id]->Id(), id);
    EXPECT_EQ(locales[16]->Code(), "src");
    EXPECT_EQ(locales[16]->EnglishName(), "Serbian (Cyrillic)");
    // The name is spelled with combining marks (u followed by U+0308), and the comparison is by
    // code unit, so it also shows that the library does not compose the characters.
    EXPECT_EQ(locales[20]->NativeName(), L"Tu\u0308rkc\u0327e");
    // The lookup ignores case: the table holds "src".
    EXPECT_EQ(director_->FindLocale("SRC")->Id(), 16u);
    EXPECT_FALSE(director_->FindLocale("xx"));
    // Before any selection the current language is the table's first.
    EXPECT_EQ(director_->CurrentLocale()->Code(), "en");
    // English is what the pages are written in; another language needs its catalogue in the skin.
    EXPECT_TRUE(director_->FindLocale("en")->Available());
    EXPECT_TRUE(director_->FindLocale("ru")->Available());
    EXPECT_TRUE(director_->FindLocale("src")->Available());
    // SetUp wrote catalogues for "ru" and "src" only.
    EXPECT_FALSE(director_->FindLocale("de")->Available());
    // Setting up the table and looking things up is no change of language.
    EXPECT_TRUE(TakeChanges().empty());
}

TEST_F(LocalizationTest, ALocaleChangeRaisesTheSignalOnceAndSwitchesTheGlobalLocale) {
    // Filled from inside the slot, to tell what the global locale was at the moment the signal was
    // raised.
    std::string languageInSlot;
    director_->Signals()->ConnectLocaleChanged(
        [&](intrusive_ptr<Localization::ILocale>) { languageInSlot = GlobalLanguage(); });
    EXPECT_TRUE(director_->SetCurrentLocale(7));
    EXPECT_EQ(TakeChanges(), (std::vector<std::uint64_t>{7}));
    EXPECT_EQ(GlobalLanguage(), "ru");
    // Slots see the new global locale already.
    EXPECT_EQ(languageInSlot, "ru");
    EXPECT_EQ(director_->CurrentLocale()->Id(), 7u);
    EXPECT_EQ(
        boost::locale::translate("Quick Scan").str(),
        "\xd0\x91\xd1\x8b\xd1\x81\xd1\x82\xd1\x80\xd0\xb0\xd1\x8f \xd0\xbf\xd1\x80\xd0\xbe\xd0\xb2\xd0\xb5\xd1\x80"
        "\xd0\xba\xd0\xb0");
    // Narrow and wide texts both come from the one UTF-8 catalogue; the wide one is converted from
    // it.
    EXPECT_EQ(boost::locale::translate(L"Quick Scan").str(),
              L"\u0411\u044b\u0441\u0442\u0440\u0430\u044f \u043f\u0440\u043e\u0432\u0435\u0440\u043a\u0430");
    // A text the catalogue lacks comes back as its own key.
    EXPECT_EQ(boost::locale::translate("Not translated").str(), "Not translated");

    // The same language again changes nothing; an id the table does not hold changes nothing either.
    EXPECT_TRUE(director_->SetCurrentLocale(7));
    // Ids run from 0 to 21, so 22 is the nearest one outside.
    EXPECT_FALSE(director_->SetCurrentLocale(22));
    // The largest id there is; adding one to it would wrap round to 0, so a range check written
    // that way would let it through.
    EXPECT_FALSE(director_->SetCurrentLocale(~std::uint64_t(0)));
    EXPECT_TRUE(TakeChanges().empty());
    EXPECT_EQ(GlobalLanguage(), "ru");

    // A language without a catalogue shows the pages' own English texts.
    EXPECT_TRUE(director_->SetCurrentLocale(1));
    EXPECT_EQ(TakeChanges(), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(GlobalLanguage(), "de");
    EXPECT_EQ(boost::locale::translate("Quick Scan").str(), "Quick Scan");
}

TEST_F(LocalizationTest, EveryLanguageOfTheDesktopsTableBecomesALocale) {
    // Indexed by id, so it follows the order of the table's rows. The reported language can differ
    // from the table's code: "ch" gives "zh", "ge" gives "ka", and "sr" and "src" both give "sr".
    const char* languages[] = {"en", "de", "fr", "es", "it", "zh", "ka", "ru", "pl", "pt", "uk",
                               "hu", "nl", "ja", "hy", "sr", "sr", "hr", "id", "be", "tr", "th"};
    for (std::uint64_t id = 0; id < 22; ++id) {
        SCOPED_TRACE(id);
        // Round 0 selects the language that already counts as current before any selection, and
        // the global locale must still read "en" afterwards.
        EXPECT_TRUE(director_->SetCurrentLocale(id));
        EXPECT_EQ(GlobalLanguage(), languages[id]);
    }
    // Serbian in Cyrillic script has a catalogue of its own code, apart from Serbian in Latin script.
    EXPECT_EQ(boost::locale::translate("Quick Scan").str(), "Quick Scan");
    // The loop ended on id 21, Thai, which has no catalogue, so the English text above turns into
    // the catalogue's text only through this selection.
    EXPECT_TRUE(director_->SetCurrentLocale(16));
    EXPECT_EQ(boost::locale::translate("Quick Scan").str(), "\xd0\x91\xd1\x80\xd0\xb7\xd0\xbe");
}

TEST_F(LocalizationTest, ANewTableKeepsTheLanguageInUseAsTheCurrentOne) {
    EXPECT_TRUE(director_->SetCurrentLocale(7));
    Localization::LanguageTable table = DesktopLanguages();
    // Ids 0 to 9 remain, so 7 is still in the table.
    table.resize(10);
    director_->SetLanguages(table);
    EXPECT_EQ(director_->CurrentLocale()->Id(), 7u);
    // Compares pointers: the current locale is the object of the new table, not the one left over
    // from the old table.
    EXPECT_EQ(director_->Locales()[7], director_->CurrentLocale()) << "the new table's own entry";

    // A table that lacks it changes nothing of the installed locale, so it is still the current language.
    table.resize(3);
    director_->SetLanguages(table);
    EXPECT_EQ(GlobalLanguage(), "ru");
    // Stops the test on an empty pointer, which the next lines would dereference.
    ASSERT_TRUE(director_->CurrentLocale());
    EXPECT_EQ(director_->CurrentLocale()->Id(), 7u);
    EXPECT_EQ(director_->CurrentLocale()->Code(), "ru");
    EXPECT_FALSE(director_->SetCurrentLocale(7)) << "the table does not offer it";
    EXPECT_EQ(director_->CurrentLocale()->Code(), "ru");

    // Nor does one that gives its id another language.
    Localization::LanguageTable renumbered = DesktopLanguages();
    // Id 7 now has the code "pl" and no row has "ru" any more, so the installed language cannot be
    // matched to this table.
    renumbered[7].code = "pl";
    director_->SetLanguages(renumbered);
    EXPECT_EQ(director_->CurrentLocale()->Code(), "ru");

    EXPECT_TRUE(director_->SetCurrentLocale(2));
    // With an empty table even id 0 is refused, yet French, selected just before, stays current.
    director_->SetLanguages({});
    ASSERT_TRUE(director_->CurrentLocale());
    EXPECT_EQ(director_->CurrentLocale()->Code(), GlobalLanguage());
    EXPECT_FALSE(director_->SetCurrentLocale(0));
    // The two successful selections are the whole record: neither the new tables nor the refused
    // selections raised the signal.
    EXPECT_EQ(TakeChanges(), (std::vector<std::uint64_t>{7, 2}));
}

TEST_F(LocalizationTest, ParametersKeepWhatTheProgramGave) {
    EXPECT_EQ(parameters_->GetLogger(), logger_);
    EXPECT_EQ(parameters_->GetStorage(), storage_);
    EXPECT_EQ(parameters_->GetComponentName(), "CorvaneDesktop");
    EXPECT_EQ(parameters_->GetDatabasePath(), skin_.Path() / "Language.db");
    // The program owns its logger; the library only looks at it.
    logger_.reset();
    // Empty only if nobody the logger was handed to kept a strong reference, which covers the
    // library's logger holder as well as the parameters.
    EXPECT_FALSE(parameters_->GetLogger());
    // The exception is thrown inside the library and caught here by its type, so both sides must
    // agree on that type.
    EXPECT_THROW(createDirector_(nullptr), ExceptionHelper::Exception);

    // Without a skin every language but English lacks its catalogue, and selecting still works.
    const intrusive_ptr<Localization::IParameters> bare = createParameters_();
    // Logger, storage and database path stay unset; the component name is all this director gets.
    bare->SetComponentName("CorvaneTray");
    const intrusive_ptr<Localization::IDirector> director = createDirector_(bare);
    director->SetLanguages(DesktopLanguages());
    EXPECT_FALSE(director->FindLocale("ru")->Available());
    EXPECT_TRUE(director->SetCurrentLocale(7));
    EXPECT_EQ(GlobalLanguage(), "ru");
}

TEST_F(LocalizationTest, PagesFollowTheLanguageWhenTheirWindowRefreshes) {
    // The text between the tags doubles as the message key, so it has to match the catalogue's
    // "Quick Scan" exactly.
    WriteFile(skin_.Path() / "TestSkin/Page.htm",
              "<html><body><h1 id=\"title\" localize=\"localize\">Quick Scan</h1><div id=\"holder\"/></body></html>");
    WriteFile(skin_.Path() / "TestSkin/Child.htm",
              "<html><body><span id=\"label\" localize=\"localize\">Quick Scan</span></body></html>");
    intrusive_ptr<MarkupFrame::IFactory> factory = libraries_.getFactory();
    intrusive_ptr<MarkupFrame::ITestDriver> driver = libraries_.getTestDriver(factory);
    // The pages are read from the same skin storage the director takes its catalogues from.
    factory->GetResources()->SetStorage(storage_);
    intrusive_ptr<MarkupFrame::IWindow> window = factory->CreateWindow();
    intrusive_ptr<MarkupFrame::IFrame> child = factory->CreateFrame();
    window->LoadPage(L"Page.htm");
    child->LoadPage(L"Child.htm");
    // Puts the child page inside the window's page, so that refreshing the window has to reach a
    // nested frame too.
    window->FindElement(L"#holder")->AddFrame(child);
    // A document is empty until its page has loaded, so the loop has to run before the elements
    // are looked up.
    driver->RunUntilIdle();
    // These two elements are kept through all the changes below, so a refresh has to change their
    // texts in place and not build new elements.
    const intrusive_ptr<MarkupFrame::IElement> title = window->GetDocument()->QuerySelector(L"#title");
    const intrusive_ptr<MarkupFrame::IElement> label = child->GetDocument()->QuerySelector(L"#label");
    EXPECT_EQ(title->GetText(), L"Quick Scan");

    const std::wstring russian =
        L"\u0411\u044b\u0441\u0442\u0440\u0430\u044f \u043f\u0440\u043e\u0432\u0435\u0440\u043a\u0430";
    // Slots run after the global locale is switched and before SetCurrentLocale returns, so the
    // texts can be checked straight after the call without running the loop again.
    director_->Signals()->ConnectLocaleChanged([&](intrusive_ptr<Localization::ILocale>) { window->Refresh(); });
    EXPECT_TRUE(director_->SetCurrentLocale(7));
    EXPECT_EQ(title->GetText(), russian);
    EXPECT_EQ(label->GetText(), russian);
    // Going back to English works only if the page still knows its original text after showing the
    // Russian one.
    EXPECT_TRUE(director_->SetCurrentLocale(0));
    EXPECT_EQ(title->GetText(), L"Quick Scan");
    // A text the program set itself is no longer the page's own and stays.
    title->SetText(L"3 threats");
    EXPECT_TRUE(director_->SetCurrentLocale(7));
    EXPECT_EQ(title->GetText(), L"3 threats");
    // The text set by hand affects that element alone; the label goes on following the language.
    EXPECT_EQ(label->GetText(), russian);
    EXPECT_TRUE(driver->TakeProblems().empty());

    // Makes the factory let go of the skin before TearDown drops storage_ and the temporary folder
    // goes with the fixture.
    factory->GetResources()->SetStorage(nullptr);
}

}  // namespace
