// The scan pages' container, with a placeholder page under each of its twelve child names.

#include "CorvaneClient/MarkupFrame/FrameView.h"
#include "CorvaneClient/MarkupFrame/MarkupFrameFactory.h"
#include "CorvaneDesktop/Scan/ScanCoordinatorView.h"
#include "CorvaneDesktopTest/PageTestSupport.h"
#include "StringHelper/StringHelper.h"

#include <boost/make_shared.hpp>

namespace CorvaneDesktopTests {
namespace {

using boost::shared_ptr;
using CorvaneDesktop::View::ScanCoordinator;

// Creations and hook runs in the order they happen. It is global because the factory's creators
// build the objects that write to it, and they get no reference to the test. It outlives a test,
// so SetUp() empties it.
std::vector<std::string> journal;

// Stands in for a real scan page: it writes down its creation and loads the small page that
// SetUp() stored under its name. The line is written in the constructor, so the journal shows the
// order in which the coordinator makes its children.
class Placeholder : public MarkupFrame::FrameView {
  public:
    explicit Placeholder(std::wstring name) : name_(std::move(name)) {
        journal.push_back("create " + StringHelper::ToNarrow(name_));
    }
    // Must match the key that SetUp() uses, the child's name plus ".htm", or the placeholder has
    // no page to load.
    std::wstring GetPageFile() override { return name_ + L".htm"; }

  private:
    std::wstring name_;
};

// The coordinator with its hooks written down, and whether the child was shown when its hook ran.
class RecordingCoordinator : public ScanCoordinator {
  protected:
    // Replaces the base class's hook without calling it. Showing ScanCustom writes "hook
    // ScanCustom".
    void BeforeShow(Child child) override { journal.push_back("hook " + StringHelper::ToNarrow(ChildName(child))); }
};

class ScanCoordinatorTest : public CorvaneDesktopTest::PageTest {
  protected:
    void SetUp() override {
        // Skin() hands out this storage, so it is made and filled before PageTest::SetUp() runs.
        storage_ = DllHelper::Create<CorvaneDesktopTest::MemoryStorage>();
        // The container's page is copied from the default skin, so the tests cover the markup that
        // holds the children as well as the code.
        storage_->Put(L"ScanCoordinator.htm", CorvaneDesktopTest::DefaultSkin()->Read(L"ScanCoordinator.htm"));
        for (std::size_t child = 0; child < ScanCoordinator::ChildCount; ++child) {
            const std::wstring name = ScanCoordinator::ChildName(static_cast<ScanCoordinator::Child>(child));
            storage_->Put(name + L".htm", "<html><body><div id=\"placeholder\">" + StringHelper::ToNarrow(name) +
                                              "</div></body></html>");
            RegisterPlaceholder(name);
        }
        // Registered under a name of its own, which Create() asks for, beside the twelve child
        // names.
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
            L"RecordingScanCoordinator", [] { return boost::make_shared<RecordingCoordinator>(); });
        PageTest::SetUp();
        journal.clear();
    }

    boost::intrusive_ptr<StorageCommon::IStorage> Skin() override { return storage_; }

    static void RegisterPlaceholder(const std::wstring& name) {
        // Registering a name again replaces its view, which the test of a missing child relies on.
        // The lambda keeps a copy of the name, because it runs after the caller's string may be
        // gone.
        MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(
            name, [name] { return boost::make_shared<Placeholder>(name); });
    }

    shared_ptr<ScanCoordinator> Create() {
        shared_ptr<MarkupFrame::IClientFactoryObject> page =
            MarkupFrame::MarkupFrameFactory::Instance()->Create(L"RecordingScanCoordinator");
        // The pages load through the event loop; before it has run, the children and their
        // documents cannot be relied on.
        RunUntilIdle();
        return boost::dynamic_pointer_cast<ScanCoordinator>(page);
    }

    // The children whose placeholder a user sees.
    std::vector<std::string> Shown(const shared_ptr<ScanCoordinator>& coordinator) {
        std::vector<std::string> shown;
        for (std::size_t child = 0; child < ScanCoordinator::ChildCount; ++child) {
            // A child without a view is null and is skipped. The rest count when their placeholder
            // is visible, and since all twelve are looked at, a result of one name also proves
            // that the others are hidden.
            const auto page = coordinator->GetChild(static_cast<ScanCoordinator::Child>(child));
            if (page && driver_->IsShown(driver_->Find(page->GetFrame()->GetDocument(), L"#placeholder")))
                shown.push_back(
                    StringHelper::ToNarrow(ScanCoordinator::ChildName(static_cast<ScanCoordinator::Child>(child))));
        }
        return shown;
    }

    boost::intrusive_ptr<CorvaneDesktopTest::MemoryStorage> storage_;
};

TEST_F(ScanCoordinatorTest, TheChildrenAreCreatedAndAddedToTheHolderInTheTablesOrder) {
    const shared_ptr<ScanCoordinator> coordinator = Create();
    ASSERT_TRUE(coordinator);
    std::vector<std::string> expected;
    for (std::size_t child = 0; child < ScanCoordinator::ChildCount; ++child)
        expected.push_back(
            "create " + StringHelper::ToNarrow(ScanCoordinator::ChildName(static_cast<ScanCoordinator::Child>(child))));
    EXPECT_EQ(journal, expected);
    // The expected list is built from the same table as the coordinator's children, so a reordered
    // table would still match. The two ends are therefore written out.
    EXPECT_EQ(expected.front(), "create ScanSummary");
    EXPECT_EQ(expected.back(), "create ScanCustom");

    const std::string dump = driver_->Dump(coordinator->GetFrame()->GetDocument());
    std::size_t position = 0;
    for (std::size_t child = 0; child < ScanCoordinator::ChildCount; ++child) {
        const std::string frame =
            "page=\"" + StringHelper::ToNarrow(ScanCoordinator::ChildName(static_cast<ScanCoordinator::Child>(child))) +
            ".htm\"";
        // Each search starts where the last frame was found, so a frame that stands before its
        // predecessor in the document is not found. Existence alone would not prove the order.
        const std::size_t found = dump.find(frame, position);
        ASSERT_NE(found, std::string::npos) << frame << " after " << position << " in " << dump;
        position = found;
    }
    // The first child added is the one shown until another is asked for.
    EXPECT_EQ(Shown(coordinator), std::vector<std::string>{"ScanSummary"});
}

TEST_F(ScanCoordinatorTest, ShowingAChildRunsItsHookThenShowsItAlone) {
    const shared_ptr<ScanCoordinator> coordinator = Create();
    journal.clear();
    coordinator->ShowScanReportList();
    EXPECT_EQ(journal, std::vector<std::string>{"hook ScanReportList"});
    EXPECT_EQ(Shown(coordinator), std::vector<std::string>{"ScanReportList"});

    coordinator->ShowScanCustom();
    // Asking for the page already in front runs its hook again, which is why ScanCustom appears
    // twice in the journal below.
    coordinator->ShowScanCustom();
    EXPECT_EQ(Shown(coordinator), std::vector<std::string>{"ScanCustom"});
    // Two pages are asked for with no check between them, to show that the later one replaces the
    // earlier.
    coordinator->ShowScanScanning();
    coordinator->ShowScanComputerDefinitions();
    EXPECT_EQ(Shown(coordinator), std::vector<std::string>{"ScanComputerDefinitions"});
    EXPECT_EQ(journal, (std::vector<std::string>{"hook ScanReportList", "hook ScanCustom", "hook ScanCustom",
                                                 "hook ScanScanning", "hook ScanComputerDefinitions"}));
}

TEST_F(ScanCoordinatorTest, AChildNameWithoutAViewLeavesAnEmptyPlaceThatShowsNothing) {
    // An empty creator function takes the placeholder's place, so the factory has nothing to build
    // for this one child.
    MarkupFrame::MarkupFrameFactory::Instance()->RegisterView(L"ScanComplete",
                                                              MarkupFrame::MarkupFrameFactory::ViewCreator());
    const shared_ptr<ScanCoordinator> coordinator = Create();
    // The factory is shared, so the placeholder is put back as soon as the page has been built
    // without it.
    RegisterPlaceholder(L"ScanComplete");
    EXPECT_FALSE(coordinator->GetChild(ScanCoordinator::ScanComplete));
    coordinator->ShowScanCleaning();
    // The empty place cannot come to the front, and asking for it must not hide the page already
    // there.
    coordinator->ShowScanComplete();
    EXPECT_EQ(Shown(coordinator), std::vector<std::string>{"ScanCleaning"});
}

}  // namespace
}  // namespace CorvaneDesktopTests
