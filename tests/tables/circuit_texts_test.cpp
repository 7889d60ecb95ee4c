// The circuit number text, full name and breaker text, and the feed tree of the panels.
#include <gtest/gtest.h>

#include "database/tables/tblBreaker.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblPanel.h"
#include "table_fixture.h"

namespace qv::tabletest {
namespace {

// Stands for a NULL pole count in the cases. It differs from every real count used here, so
// addCircuit can tell it apart and store NULL.
constexpr long kNullPoles = -99;

// One stored circuit and the three texts expected from it. The numeric members become the row
// through addCircuit; the text members are compared as they stand.
struct CircuitCase {
    long number;
    long poles;  // kNullPoles: NULL
    bool tap;
    long breaker;  // 0: no breaker row
    const char* numberText;
    const char* fullName;
    const char* breakerText;
};

// Pole numbers go up by two from the circuit's own number: 5 with 3 poles gives 5,7,9. A tap shows
// its own number alone, whatever its poles. NULL or 6 poles still list three numbers, while the
// breaker text keeps the stored count, 0 for NULL and 6 for 6. Numbers -1 and 0 are named lugs,
// joined to the panel name by a comma and blank instead of a hyphen; -2 has no text but keeps that
// separator.
const CircuitCase kCircuits[] = {
    {5, 1, false, 1, "5", "LP1-5", "20/1"},
    {5, 2, false, 1, "5,7", "LP1-5,7", "20/2"},
    {5, 3, false, 2, "5,7,9", "LP1-5,7,9", "100/3"},
    {5, 3, true, 1, "5", "LP1-5", "20/3"},
    {5, kNullPoles, false, 1, "5,7,9", "LP1-5,7,9", "20/0"},
    {5, 6, false, 1, "5,7,9", "LP1-5,7,9", "20/6"},
    {1, 2, true, 1, "1", "LP1-1", "20/2"},
    {-1, 3, false, 2, "Top Lugs", "LP1, Top Lugs", "100/3"},
    {0, 3, false, 2, "Feed Through", "LP1, Feed Through", "100/3"},
    {-2, 1, false, 0, "", "LP1, ", ""},
    {7, 1, false, 99, "7", "LP1-7", ""},  // breaker row missing
};

class CircuitTexts : public ProjectDatabaseTest {
protected:
    void SetUp() override {
        ProjectDatabaseTest::SetUp();
        // The description is stored with trailing blanks, so the expected "LP1-5" also shows that
        // the full name trims it.
        exec("insert into tblPanel (ixPanel, sDescription, iPanelType) values (1, 'LP1  ', 0)");
        exec("insert into tblBreaker (ixBreaker, iAmps) values (1, 20)");
        exec("insert into tblBreaker (ixBreaker, iAmps) values (2, 100)");
    }

    // Stores the case as a row under the given key. The panel is a separate argument so that a
    // test can point the circuit at a panel that does not exist. Yes/no values are stored as -1
    // and 0.
    void addCircuit(long key, long panel, const CircuitCase& c) {
        const std::string poles = c.poles == kNullPoles ? "NULL" : std::to_string(c.poles);
        const std::string breaker = c.breaker == 0 ? "NULL" : std::to_string(c.breaker);
        exec("insert into tblCircuit (ixCircuit, ixPanel, iCirNum, iPoles, bIsTap, ixBreaker) "
             "values (" + std::to_string(key) + ", " + std::to_string(panel) + ", " +
             std::to_string(c.number) + ", " + poles + ", " + (c.tap ? "-1" : "0") + ", " +
             breaker + ")");
    }
};

TEST_F(CircuitTexts, NumberFullNameAndBreakerOfEachCase) {
    tblPanel panels(&db);
    // One panel and one breaker object serve all the cases. A failed look-up must therefore give
    // an empty text and not the amps of an earlier case, as breaker 99 in the last case shows.
    tblBreaker breakers(false, &db);
    long key = 1;
    for (const CircuitCase& c : kCircuits) {
        SCOPED_TRACE("circuit " + std::to_string(c.number) + " poles " + std::to_string(c.poles));
        addCircuit(key, 1, c);
        tblCircuit circuit(&db);
        ASSERT_TRUE(circuit.FindByIx(key));
        EXPECT_EQ(circuit.GetCircuitNumberText().str(), c.numberText);
        EXPECT_EQ(circuit.GetFullCircuitName(&panels).str(), c.fullName);
        EXPECT_EQ(circuit.GetBreakerText(&breakers).str(), c.breakerText);
        ++key;
    }
}

TEST_F(CircuitTexts, MissingPanelOrSharedObjectsGiveEmptyTexts) {
    // This case has breaker 1, which exists, so the empty breaker text below comes from the null
    // pointer and not from a missing row.
    addCircuit(1, 42, kCircuits[0]);  // panel 42 does not exist
    tblCircuit circuit(&db);
    ASSERT_TRUE(circuit.FindByIx(1));
    tblPanel panels(&db);
    EXPECT_EQ(circuit.GetFullCircuitName(&panels).str(), "");
    EXPECT_EQ(circuit.GetFullCircuitName(nullptr).str(), "");
    EXPECT_EQ(circuit.GetBreakerText(nullptr).str(), "");
    // The number text takes neither a panel nor a breaker, so it survives when the other two are
    // empty.
    EXPECT_EQ(circuit.GetCircuitNumberText().str(), "5");
}

// The subtype decides the name for types 4 and 6. An unlisted transfer switch subtype, such as 7,
// falls back to the general name, and codes outside the known types give an empty name.
TEST(PanelTypeNames, DeviceTypeCodesAndSubTypes) {
    struct Case {
        long type, subType;
        const char* name;
    } cases[] = {
        {0, 0, "Panel"},
        {1, 0, "Transformer"},
        {2, 0, "Wireway"},
        {3, 0, "Bus Gutter"},
        {4, 1, "Disconnect"},
        {4, 2, "Fused Disconnect"},
        {4, 0, "Breaker"},
        {5, 0, "UPS"},
        {6, 0, "Automatic Transfer Switch"},
        {6, 1, "Manual Transfer Switch"},
        {6, 7, "Transfer Switch"},
        {7, 0, "Generator"},
        {8, 0, "Motor Control Center"},
        {9, 0, "Switchboard"},
        {10, 0, "Low Voltage Panel"},
        {100, 0, ""},
        {-1, 0, ""},
        {11, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tblPanel::GetPanelTypeName(c.type, c.subType).str(), c.name) << c.type;
}

// A small feed tree:
//   MAIN (top: first feeder present, fed from no circuit)
//     circuit 10 feeds A, circuit 11 feeds B
//   A: circuit 20 feeds C
//   LV (type 10) is always a top; ORPHAN's feeding circuit 99 is gone; NOFEED has no first
//   feeder and no circuit, and stays out.
class FedPanels : public ProjectDatabaseTest {
protected:
    // A-PANEL has key 3 and B-PANEL key 2, so an order by key and an order by description give
    // different lists. Circuit 99 is never inserted, which leaves ORPHAN with a dangling feeder.
    void SetUp() override {
        ProjectDatabaseTest::SetUp();
        panel(1, "MAIN", 0, true, "NULL");
        panel(2, "B-PANEL", 0, true, "11");
        panel(3, "A-PANEL", 0, true, "10");
        panel(4, "C-PANEL", 1, true, "20");
        panel(5, "LV", 10, false, "NULL");
        panel(6, "ORPHAN", 0, true, "99");
        panel(7, "NOFEED", 0, false, "NULL");
        circuit(10, 1);
        circuit(11, 1);
        circuit(20, 3);
    }
    // The feeding circuit is put into the statement as text, so "NULL" stores a real NULL and "11"
    // a key.
    void panel(long key, const char* name, long type, bool feeder, const char* upCircuit) {
        exec("insert into tblPanel (ixPanel, sDescription, iPanelType, bFeeder1, ixUpCircuit1) "
             "values (" + std::to_string(key) + ", '" + name + "', " + std::to_string(type) +
             ", " + (feeder ? "-1" : "0") + ", " + upCircuit + ")");
    }
    void circuit(long key, long panel) {
        exec("insert into tblCircuit (ixCircuit, ixPanel, iCirNum) values (" +
             std::to_string(key) + ", " + std::to_string(panel) + ", 1)");
    }
    // The list must report success even when it is empty, so a panel that feeds nothing is an
    // answer and not a failure.
    std::vector<long> fed(long panel) {
        std::vector<long> out{999};  // entries passed in are dropped
        EXPECT_TRUE(tblPanel::GetFedPanelList(&db, panel, out));
        return out;
    }
};

TEST_F(FedPanels, TopsChildrenAndPanelsWhoseFeederIsGone) {
    EXPECT_EQ(fed(0), (std::vector<long>{5, 1, 6}));  // LV, MAIN, ORPHAN by description
    // A negative key asks for the tops just as 0 does.
    EXPECT_EQ(fed(-3), fed(0));
    EXPECT_EQ(fed(1), (std::vector<long>{3, 2}));  // A-PANEL, B-PANEL
    EXPECT_EQ(fed(3), (std::vector<long>{4}));
    EXPECT_TRUE(fed(4).empty());
    EXPECT_TRUE(fed(77).empty());
    // Without a database the call still succeeds, and it still has to clear the entry passed in.
    std::vector<long> none{1};
    EXPECT_TRUE(tblPanel::GetFedPanelList(nullptr, 0, none));
    EXPECT_TRUE(none.empty());
}

TEST_F(FedPanels, AFeederWhosePanelIsGoneMakesATop) {
    // C-PANEL's feeding circuit 20 still exists but its panel does not. ORPHAN covers the other
    // break in the chain, where the circuit itself is gone.
    exec("delete from tblPanel where ixPanel = 3");  // A-PANEL goes; circuit 20 stays
    EXPECT_EQ(fed(0), (std::vector<long>{4, 5, 1, 6}));  // C-PANEL joins the tops
}

}  // namespace
}  // namespace qv::tabletest
