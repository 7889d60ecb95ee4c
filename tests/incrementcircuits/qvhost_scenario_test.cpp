// qv_elec-incrementCircuits as a script of the LISP layer uses it in qvhost: the spare text is a
// defun of the script, the dialog answers are queued with qv:input, and the pairs come back.
#include "database/ProjectDatabase.h"
#include "platform/dao/daoengine.h"
#include "tests/qvhost/fixture.h"

namespace {

class IncrementCircuitsScript : public Qvhost {
  protected:
    void SetUp() override {
        Qvhost::SetUp();
        ASSERT_EQ(run("create-project .").status, 0);
        if (!qv::dao::engineRunning())
            AfxDaoInit();
        CProjectDatabase db;
        bool inUse = false;
        ASSERT_TRUE(db.Open((dir / "qv_elecProject.qv").c_str(), inUse));
        for (const char* sql : {
                 "insert into tblBreaker (ixBreaker, iAmps) values (1, 20)",
                 "insert into tblPanel (ixPanel, sDescription, iPanelType, iSubType) values (1, "
                 "'LP-A', 0, 0), (2, 'LP-B', 0, 0)",
                 "insert into tblCircuit (ixCircuit, ixPanel, iCirNum, iOddEven, iPoles, "
                 "ixBreaker, KVA_CON, CIR_DESC_1) values (10, 1, 1, 1, 1, 1, 1.5, 'Lights'), "
                 "(11, 1, 3, 1, 1, 1, 0, 'Spare'), (40000, 1, 5, 1, 3, 1, 4, 'AHU-1'), "
                 "(20, 2, 1, 1, 1, 1, 0, 'Spare'), (21, 2, 5, 1, 3, 1, 0, 'Spare')",
             })
            ASSERT_TRUE(db.Execute(sql)) << sql;
        db.Close();
    }
};

TEST_F(IncrementCircuitsScript, ReturnsThePairsTheUserChose) {
    write("job.lsp",
          "(defun circuit-spaceDescription () \"Spare\")\n"
          "(qv:input 'dialog \"grid-choose 1098 2 7 \\\"LP-B (Panel)\\\"\")\n"
          "(qv:input 'dialog \"grid-choose 1098 2 8 5,7,9\")\n"
          "(qv:input 'dialog \"click OK\")\n"
          "(princ \"\\nPAIRS=\") (prin1 (qv_elec-incrementCircuits 10 77 40000))\n"
          "(qv:input 'dialog \"grid-choose 1098 1 8 3\")\n"
          "(qv:input 'dialog \"click Cancel\")\n"
          "(princ \"\\nCANCEL=\") (prin1 (qv_elec-incrementCircuits 10))\n");
    const Outcome r = run("--drawing plan.qvd job.lsp");
    EXPECT_EQ(r.status, 0) << r.out;
    // 77 is no circuit: the second row is 40000's own.
    EXPECT_NE(r.out.find("PAIRS=((10 . 11) (40000 . 21))"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CANCEL=nil"), std::string::npos) << r.out;
}

}  // namespace
