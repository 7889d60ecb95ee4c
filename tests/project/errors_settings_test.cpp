// The database error report, option texts and the settings store.
#include "database/tables/tblGlobal.h"
#include "platform/dao/dao.h"
#include "project_fixture.h"

namespace {

class Errors : public ProjectTest {};

TEST_F(Errors, ReportPrintsByCodeAndSetsNil) {
    // The cases cover three outcomes: 3021 prints nothing, 3043 has a text of its own, and the
    // other codes print the description after "Database Error: ". The description with a percent
    // sign must come out unchanged, so it can't be used as a format string.
    struct Case {
        long code;
        const char* description;
        const char* printed;
    } cases[] = {
        {3021, "No current record.", ""},
        {3043, "Disk or network error.",
         "\nA disk or network error occurred while trying to access the database."
         "Try the command again. If it continues to not work, try restarting AutoCAD. If that "
         "does not fix the error, try restarting your computer."},
        {3027, "Cannot update. Database or object is read-only.",
         "\nDatabase Error: Cannot update. Database or object is read-only."},
        {3000, "100% done", "\nDatabase Error: 100% done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        qv::cmdline::clear();
        // A new database object for each case, so no error is pending from the case before.
        CProjectDatabase db;
        acedRetT();
        EXPECT_FALSE(reportDatabaseError(&db)) << "nothing pending yet";
        EXPECT_EQ(qv::cmdline::text(), "");
        db.RecordDaoError(CDaoException(c.code, c.description));
        DatabaseError noted;
        // Recording hands over the code without printing or using up the error: the report that
        // follows still finds it and prints it.
        EXPECT_TRUE(recordDatabaseError(&db, &noted));
        EXPECT_EQ(noted.code, c.code);
        EXPECT_EQ(qv::cmdline::text(), "") << "recording reports nothing";
        acedRetT();
        EXPECT_TRUE(reportDatabaseError(&db));
        EXPECT_EQ(qv::cmdline::text(), c.printed);
        EXPECT_TRUE(db.HasError()) << "the error stays pending";
    }
    EXPECT_FALSE(reportDatabaseError(nullptr));
}

TEST_F(Errors, ReportSetsTheLispResultToNil) {
    // Through a registered function whose worker set T before reporting.
    createApplication();
    open("plan.qvd");
    registerMainLispTable();
    // Static because the worker below captures nothing, which is what lets + turn it into the
    // plain function pointer acedRegFunc takes. It points at the local db, so it is good only
    // during this test.
    static CProjectDatabase* pending;
    CProjectDatabase db;
    db.RecordDaoError(CDaoException(3021, "No current record."));
    pending = &db;
    acedDefun("qvtest-report", 900);
    acedRegFunc(+[]() {
        // The order is the point: T is set first, so the nil read back can only come from the
        // report. Code 3021 prints nothing, yet it still changes the result.
        acedRetT();
        reportDatabaseError(pending);
        return RSRSLT;
    }, 900);
    qv::lisp::Interpreter lisp;
    EXPECT_EQ(qv::lisp::prin1Text(lisp.evaluate("(qvtest-report)")), "nil");
}

TEST_F(Errors, GlobalTextOfAnOption) {
    std::string file = createDatabase("qv_elec.qv");
    // Units has trailing spaces, to show that the text is trimmed; Scale has a number but NULL
    // text.
    exec(file, {"INSERT INTO tblGlobal (sKey, bNumeric, sText, dNumber) VALUES ('Units', 0, 'Feet  ', NULL)",
                "INSERT INTO tblGlobal (sKey, bNumeric, sText, dNumber) VALUES ('Scale', -1, NULL, 48)"});
    CProjectDatabase db;
    ASSERT_EQ(db.OpenChecked(file.c_str(), false, false), file.c_str());
    {
        // The inner scope destroys the table object before db is closed, as it works through a
        // pointer to db.
        tblGlobal options(&db);
        EXPECT_EQ(getGlobalText(&options, "Units"), "Feet");
        EXPECT_EQ(getGlobalText(&options, "units"), "Feet") << "keys compare without case";
        EXPECT_EQ(getGlobalText(&options, "Scale"), "") << "NULL text";
        double number = 0;
        // Reads the number from the row the Scale lookup stopped at, so it has to come before the
        // next lookup moves the table.
        EXPECT_TRUE(options.GetDNumber(number)) << "the row is left on the key";
        EXPECT_EQ(number, 48);
        EXPECT_EQ(getGlobalText(&options, "Missing"), "");
        EXPECT_EQ(getGlobalText(nullptr, "Units"), "");
    }
    db.Close();
}

TEST_F(HostTest, SettingsStoreKeepsWrittenStrings) {
    const CString section = "Project Explorer";
    // The write returns a Windows status, where 0 is success. Before the section's key exists it
    // must fail and leave nothing to read.
    EXPECT_NE(writeRegistryString(section, "LastQuery", "Panels"), 0) << "no key, no write";
    EXPECT_EQ(readRegistryString(section, "LastQuery"), "");

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quorvane Software\\Project Explorer", &key),
              ERROR_SUCCESS);
    // Closing the handle doesn't remove the key, so the writes below find it by its path.
    RegCloseKey(key);
    EXPECT_EQ(writeRegistryString(section, "LastQuery", "Panels"), 0);
    EXPECT_EQ(writeRegistryString(section, "Empty", ""), 0);
    // Quotes, an equals sign and backslashes are characters a text file of settings could take for
    // its own syntax, so they must survive the reload.
    EXPECT_EQ(writeRegistryString(section, "Text", "a \"quoted\" = value\\with\\backslashes"), 0);

    qv::win::reloadSettings();  // read back from the store's file
    EXPECT_EQ(readRegistryString(section, "LastQuery"), "Panels");
    // An empty value reads the same as a missing one, so a caller can't tell the two apart by the
    // result.
    EXPECT_EQ(readRegistryString(section, "Empty"), "");
    EXPECT_EQ(readRegistryString(section, "Text"), "a \"quoted\" = value\\with\\backslashes");
    EXPECT_EQ(readRegistryString(section, "Missing"), "");
    EXPECT_EQ(readRegistryString("Other", "LastQuery"), "");
    EXPECT_EQ(writeRegistryString(section, "LastQuery", "Circuits"), 0);
    EXPECT_EQ(readRegistryString(section, "LastQuery"), "Circuits");
}

}  // namespace
