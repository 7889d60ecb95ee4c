/*
 * Checks stored string settings, the search for a project's database file, the messages of a
 * failed connection and the offers to download a repair. Tests built on HostTest work with files
 * in configDir_ and judge the outcome by recorded message boxes, shell calls and command line
 * text. Answers must be queued before the call that asks for them. A setting can be written only
 * once its section exists, so createSection comes before such writes.
 */
#include <fstream>

#include "host/registry_settings.h"
#include "host_fixture.h"

namespace {

using qv::input::Answer;
using qv::input::AnswerKind;

// ASSERT_EQ returns from the function it stands in, which must therefore be void. On failure it
// leaves this helper, not the calling test.
void createSection(const char* section) {
    HKEY key = nullptr;
    std::string path = std::string("Software\\Quorvane Software\\") + section;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(HostTest, RegistryWriteNeedsAnExistingKey) {
    EXPECT_NE(writeRegistryString("Explorer", "LastFolder", "/p1"), 0);
    // An absent key and an absent value both read as an empty string, so the key itself is opened
    // below to show that it does not exist.
    EXPECT_EQ(readRegistryString("Explorer", "LastFolder"), "");
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quorvane Software\\Explorer", 0,
                           KEY_READ, &key),
              ERROR_SUCCESS)
        << "the failed write created no key";

    createSection("Explorer");
    EXPECT_EQ(writeRegistryString("Explorer", "LastFolder", "/p1/projects"), 0);
    EXPECT_EQ(readRegistryString("Explorer", "LastFolder"), "/p1/projects");
    EXPECT_EQ(readRegistryString("Explorer", "Missing"), "");
    // The reload makes the following read depend on what was stored, not on values still held in
    // memory.
    qv::win::reloadSettings();
    EXPECT_EQ(readRegistryString("Explorer", "LastFolder"), "/p1/projects") << "kept in the file";
}

// Slash and backslash both count, and the later one decides: a\b/c.qvd gives a\b. The separator is
// dropped unless it is the root, so /x.qvd gives /, and a name without a separator gives an empty
// folder.
TEST(PathFolder, CutsAtTheLastSeparatorAndKeepsTheRoot) {
    struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/u/p1/a.qvd", "/home/u/p1"}, {"C:\\Jobs\\P1\\a.dwg", "C:\\Jobs\\P1"},
        {"/x.qvd", "/"},                    {"a.qvd", ""},
        {"", ""},                           {"a\\b/c.qvd", "a\\b"},
        {"a/b\\c.qvd", "a/b"},              {"/p1/", "/p1"},
    };
    for (const auto& c : cases) EXPECT_EQ(getPathFolder(c.path), c.folder) << c.path;
}

class ProjectFile : public HostTest {
protected:
    void touch(const std::string& name) { std::ofstream(configDir_ / name) << "x"; }
    // This is a folder plus the beginning of a file name, not a complete file name. The searches
    // match files that start with it and have the wanted extension.
    CString base() { return CString((configDir_ / "qv_elec").string()); }
};

// One .qv match wins even beside two .mdb files, and other.qv does not count because it lacks the
// prefix. Adding Annex.QV makes two .qv matches, as case is ignored, so the search moves on to
// .mdb and finds two there as well. Once one .mdb is removed, the remaining one is the answer.
TEST_F(ProjectFile, QvBeforeMdbAndOnlyASingleMatch) {
    touch("qv_elec_Tower.qv");
    touch("qv_elec_a.mdb");
    touch("qv_elec_b.mdb");
    touch("other.qv");
    EXPECT_EQ(findProjectDatabaseFile(base()), (configDir_ / "qv_elec_Tower.qv").string().c_str());
    touch("qv_elec_Annex.QV");
    EXPECT_EQ(findProjectDatabaseFile(base()), "") << "two candidates of each extension";
    std::filesystem::remove(configDir_ / "qv_elec_b.mdb");
    EXPECT_EQ(findProjectDatabaseFile(base()), (configDir_ / "qv_elec_a.mdb").string().c_str());
}

// A missing folder gives an empty result, not an exception. The extension must match as a whole,
// so .qvx is no .qv, and nothing needs to follow the prefix in the name.
TEST_F(ProjectFile, NoMatchInAMissingFolder) {
    EXPECT_EQ(findSingleFile((configDir_ / "missing" / "qv_elec").string(), "qv"), "");
    touch("qv_elec.qvx");
    EXPECT_EQ(findSingleFile(base(), "qv"), "");
    touch("qv_elec.qv");
    EXPECT_EQ(findSingleFile(base(), "qv"), (configDir_ / "qv_elec.qv").string().c_str());
}

TEST_F(ProjectFile, ConnectionWithoutADatabaseFileSaysSo) {
    openDocument((configDir_ / "plan.qvd").string());
    createApplication();
    qv::cmdline::clear();
    // The argument decides whether the failure is printed: both calls return false, but the second
    // one below must leave the command line empty.
    EXPECT_FALSE(getApplication()->GetCurrentDrawing()->Connect(true));
    EXPECT_EQ(qv::cmdline::text(),
              "\nError finding the electrical database."
              "\nCannot connect to the electrical database (Connection Error Code 1).");
    EXPECT_EQ(getApplication()->GetProjectDatabase(), nullptr);
    // The project exists and knows its folder even though no database was opened.
    EXPECT_EQ(getApplication()->GetCurrentDrawing()->GetProject()->GetFolderKey(),
              configDir_.string().c_str());
    qv::cmdline::clear();
    EXPECT_FALSE(getApplication()->GetCurrentDrawing()->Connect(false));
    EXPECT_EQ(qv::cmdline::text(), "");
}

// The repair offers.
struct OfferCase {
    const char* name;
    const char* address;  // the configured download address
    // In the order they are used: first the reply to the offer, then the result of the shell call.
    std::vector<Answer> answers;
    std::size_t boxes;
    std::size_t shellCalls;
    const char* printed;
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

// HostTest already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class DriverFixOffer : public HostTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(DriverFixOffer, AsksOpensAndTells) {
    const OfferCase& c = GetParam();
    // Without an address the section is not created either, so the offer finds no setting at all.
    if (c.address) {
        createSection(qv::repair::kSection);
        writeRegistryString(qv::repair::kSection, qv::repair::kDriverAddress, c.address);
    }
    for (const Answer& a : c.answers) qv::input::push(a);
    offerDatabaseDriverFix();
    const auto& boxes = qv::ui::messageBoxes();
    EXPECT_EQ(boxes.size(), c.boxes);
    EXPECT_EQ(qv::win::shellCalls().size(), c.shellCalls);
    EXPECT_EQ(qv::cmdline::text(), c.printed);
    // Stops here when no box was shown, since the checks below read the first one.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, "Quorvane Error");
    EXPECT_EQ(boxes[0].icon, qv::ui::MessageBoxIcon::Error);
    if (c.address) {
        EXPECT_EQ(boxes[0].text,
                  "Error loading database drivers.\nWould you like to download a fix to this "
                  "error?");
        EXPECT_EQ(boxes[0].buttons, MB_YESNO);
    } else {
        EXPECT_EQ(boxes[0].buttons, MB_OK) << "nothing to download: only told whom to contact";
    }
    if (c.shellCalls) {
        EXPECT_EQ(qv::win::shellCalls()[0].operation, "OPEN");
        EXPECT_EQ(qv::win::shellCalls()[0].file, c.address);
    }
}

// The Shell answers play the return value of ShellExecute, where a value above 32 means success:
// 42 prints the download line and 2 the failure line. Both follow a second box, so boxes is 2.
// With no answer queued, the Yes/No box counts as declined and nothing is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverFixOffer,
    ::testing::Values(
        OfferCase{"NoAddressOffersNothingToOpen", nullptr, {Answer::messageBox(IDOK)}, 1, 0, ""},
        OfferCase{"DeclinedOpensNothing", "https://example.test/drivers",
                  {Answer::messageBox(IDNO)}, 1, 0, ""},
        OfferCase{"UnansweredOpensNothing", "https://example.test/drivers", {}, 1, 0, ""},
        OfferCase{"AcceptedDownloads", "https://example.test/drivers",
                  {Answer::messageBox(IDYES), Answer::of(AnswerKind::Shell, {42})}, 2, 1,
                  "\nDownloading https://example.test/drivers"},
        OfferCase{"FailedDownloadNamesTheAddress", "https://example.test/drivers",
                  {Answer::messageBox(IDYES), Answer::of(AnswerKind::Shell, {2})}, 2, 1,
                  "\nDownloading https://example.test/drivers failed."}),
    [](const auto& info) { return std::string(info.param.name); });

// The result is handed back unchanged in each case. The values 1 and 2, IDOK and IDCANCEL, are
// normal endings and show no box, while -1 and 3 lead to the offer.
TEST_F(HostTest, DialogResultOffersComponentsOnlyForFailedDialogs) {
    EXPECT_EQ(checkDialogResult(1), 1);
    EXPECT_EQ(checkDialogResult(2), 2);
    EXPECT_TRUE(qv::ui::messageBoxes().empty());
    createSection(qv::repair::kSection);
    writeRegistryString(qv::repair::kSection, qv::repair::kComponentsAddress, "https://x.test/c");
    qv::input::push(Answer::messageBox(IDNO));
    EXPECT_EQ(checkDialogResult(-1), -1);
    ASSERT_EQ(qv::ui::messageBoxes().size(), 1u);
    EXPECT_EQ(qv::ui::messageBoxes()[0].text,
              "Dialog box could not be created.\nComponents need to be installed.\nWould you "
              "like to download a fix to this error?");
    qv::input::push(Answer::messageBox(IDYES));
    // A shell result of 0 is a failure, so the accepted offer must end with the support message on
    // the command line.
    qv::input::push(Answer::of(AnswerKind::Shell, {0}));
    EXPECT_EQ(checkDialogResult(3), 3);
    EXPECT_NE(qv::cmdline::text().find("failed. Please contact Quorvane technical support"),
              std::string::npos)
        << qv::cmdline::text();
}

}  // namespace
