// The interface of 56 operations: its layout, and each operation against its member on one
// fixture.
#include <cstring>

#include "fixture.h"

using namespace pdbtest;

namespace {
// The place of a virtual operation in the virtual table (Itanium C++ ABI: a pointer to a virtual
// member holds 1 + the byte offset of its entry).
template <typename F>
std::ptrdiff_t slotOf(F f) {
    std::ptrdiff_t words[2];
    // The copy below needs a pointer to member that is exactly two words, the first holding the
    // entry. With 8-byte pointers, the fourth operation has offset 24 and is stored as 25, and (25
    // - 1) / 8 gives slot 3.
    static_assert(sizeof(F) == sizeof(words));
    std::memcpy(words, &f, sizeof f);
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}
}  // namespace

TEST(ProjectDatabaseInterface, FiftySixOperationsInTheirOrder) {
    using I = IProjectDatabase;
    // The place in this list is the expected slot. An operation inserted or moved in the interface
    // shifts those behind it, and slot 0 for raw_IsOpen also means that no other virtual member
    // comes before it.
    const std::ptrdiff_t slots[] = {
        slotOf(&I::raw_IsOpen), slotOf(&I::raw_GetName), slotOf(&I::raw_IsStatusValid),
        slotOf(&I::raw_CloseTable), slotOf(&I::raw_GetCurrentRecord), slotOf(&I::raw_IsTableCacheEmpty),
        slotOf(&I::raw_CloseCurrentTable), slotOf(&I::raw_CloseAllTables), slotOf(&I::raw_Close),
        slotOf(&I::raw_CanUpdate), slotOf(&I::raw_OpenChecked), slotOf(&I::raw_Open), slotOf(&I::raw_HasError),
        slotOf(&I::raw_MoveFirst), slotOf(&I::raw_MoveLast), slotOf(&I::raw_Move), slotOf(&I::raw_GetRecordCount),
        slotOf(&I::raw_DeleteRecord), slotOf(&I::raw_TableExists), slotOf(&I::raw_AddNewRecord),
        slotOf(&I::raw_EditRecord), slotOf(&I::raw_GetBlankRecord), slotOf(&I::raw_GetIndexNames),
        slotOf(&I::raw_AddFields), slotOf(&I::raw_RenameTable), slotOf(&I::raw_GetCurrentIndex),
        slotOf(&I::raw_GetCurrentTableName), slotOf(&I::raw_Seek), slotOf(&I::raw_Seek2), slotOf(&I::raw_Seek3),
        slotOf(&I::raw_SeekN), slotOf(&I::raw_CreateDatabase), slotOf(&I::raw_CreateTable),
        slotOf(&I::raw_IsReadOnly), slotOf(&I::raw_IsEOF), slotOf(&I::raw_IsBOF), slotOf(&I::raw_DeleteTable),
        slotOf(&I::raw_GetTableNames), slotOf(&I::raw_QueryRows), slotOf(&I::raw_Execute),
        slotOf(&I::raw_ExecuteCount), slotOf(&I::raw_RelationExists), slotOf(&I::raw_DeleteRelations),
        slotOf(&I::raw_CompactDatabase), slotOf(&I::raw_AttachTable), slotOf(&I::raw_RunQueryDef),
        slotOf(&I::raw_CreateIndex), slotOf(&I::raw_SetQueryDefSQL), slotOf(&I::raw_IsFieldRequired),
        slotOf(&I::raw_GetFieldInfo), slotOf(&I::raw_GetFieldValue), slotOf(&I::raw_Ping),
        slotOf(&I::raw_GetFieldCount), slotOf(&I::raw_GetFieldName), slotOf(&I::raw_GetFieldValueAt),
        slotOf(&I::raw_GetLastError)};
    // An ASSERT, because the loop below runs to a fixed 56 and would read past a shorter list.
    ASSERT_EQ(std::size(slots), 56u);
    for (std::ptrdiff_t i = 0; i < 56; ++i) EXPECT_EQ(slots[i], i) << "operation " << i;
}

// One long scenario on a single object: the blocks build on the tables, records and position left
// by the earlier ones, so a call added or moved here can change the numbers expected further down.
TEST(ProjectDatabaseInterface, EachOperationAnswersAsItsMember) {
    TempDir dir;
    std::string path = dir.file("qv_elec.qv");
    CProjectDatabase db;
    // The raw calls go through the interface, while OpenTable, which is not among the 56
    // operations, is called on db. Both act on the same object and so share the current table.
    IProjectDatabase& i = db;
    VARIANT_BOOL ok = 0, flag = 0;
    VARIANT out;
    BSTR text;
    long n = 0;
    // Connection and creation.
    EXPECT_EQ(i.raw_CreateDatabase(path.c_str(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // -1 is VARIANT_TRUE, so the VARIANT_FALSE expected below must have been written by the call.
    VARIANT_BOOL inUse = -1;
    EXPECT_EQ(i.raw_Open(path.c_str(), &inUse, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(inUse, VARIANT_FALSE);
    i.raw_IsOpen(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    i.raw_IsStatusValid(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    i.raw_CanUpdate(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    i.raw_IsReadOnly(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    i.raw_GetName(&text);
    EXPECT_EQ(text.str(), path);
    i.raw_Ping(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    i.raw_OpenChecked(path.c_str(), 0, 0, &text);
    EXPECT_EQ(text.str(), path);
    // Schema.
    VARIANT defs = thingDefinitions();
    i.raw_CreateTable(BSTR("tblThing"), &defs, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Adds a ninth field to the eight of thingDefinitions; with the index created next, it
    // accounts for the field and index counts checked later.
    VARIANT more = arr({T("*RTLB*"), T("sMore"), T("TEXT"), L(10), B(false), E(), T("*RTLE*")});
    i.raw_AddFields(BSTR("tblThing"), &more, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    i.raw_CreateIndex(BSTR("tblThing"), BSTR("sMore"), -1, 0, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    i.raw_TableExists(BSTR("tblThing"), &flag, &ok);
    EXPECT_EQ(flag, VARIANT_TRUE);
    i.raw_GetTableNames(&out, &ok);
    EXPECT_EQ(elements(out).size(), 1u);
    i.raw_RelationExists(BSTR("relNone"), &flag, &ok);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(ok, VARIANT_TRUE);
    i.raw_DeleteRelations(BSTR("tblThing"), BSTR("tblOther"), &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // [g] is a parameter, given its value only when raw_RunQueryDef runs the query near the end.
    i.raw_SetQueryDefSQL(BSTR("qAll"), BSTR("SELECT sName FROM tblThing WHERE iGroup = [g]"), &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Records.
    i.raw_CloseTable(BSTR("tblNotOpen"));  // nothing open of it: no change
    // tblThing has been created and changed by now, but OpenTable has not been called, so the
    // cache is still empty.
    i.raw_IsTableCacheEmpty(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ASSERT_TRUE(db.OpenTable("tblThing", "ixThing"));
    VARIANT values = row({{"sName", T("first")}, {"iGroup", L(4)}});
    i.raw_AddNewRecord(&values, 0, &out, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(longOf(field(out, "ixThing")), 1);
    // Leaves out iGroup, so this record has no group until the UPDATE statements below set it.
    values = row({{"sName", T("second")}});
    i.raw_AddNewRecord(&values, VARIANT_TRUE, &out, &ok);
    VARIANT key = L(1);
    i.raw_Seek(&key, &out, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    EXPECT_EQ(textOf(field(out, "sName")), "first");
    VARIANT k2 = T("x"), k3 = L(0);
    i.raw_Seek2(&key, &k2, &out, &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);  // more parts than the index
    i.raw_Seek3(&key, &k2, &k3, &out, &ok);
    EXPECT_EQ(ok, VARIANT_FALSE);
    VARIANT e;
    // The 1 is the number of key parts in use, so the nine empty ones don't count as surplus parts
    // the way k2 and k3 did. The call also finds record 1 again, which the edit below changes.
    i.raw_SeekN(&key, &e, &e, &e, &e, &e, &e, &e, &e, &e, 1, &out, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Names sName only; iGroup keeps its 4, as the read by name shows a few steps on.
    values = row({{"sName", T("edited")}});
    i.raw_EditRecord(&values, &out, &ok);
    EXPECT_EQ(textOf(field(out, "sName")), "edited");
    i.raw_GetCurrentRecord(&out, &ok);
    EXPECT_EQ(textOf(field(out, "sName")), "edited");
    i.raw_GetFieldValue(BSTR("iGroup"), &out, &ok);
    EXPECT_EQ(longOf(out), 4);
    i.raw_GetCurrentTableName(&text);
    EXPECT_EQ(text.str(), "tblThing");
    i.raw_GetCurrentIndex(&text);
    EXPECT_EQ(text.str(), "ixThing");
    i.raw_MoveFirst(&out, &ok);
    EXPECT_EQ(longOf(field(out, "ixThing")), 1);
    // The move is relative to the current record: one step on from key 1 is key 2.
    i.raw_Move(1, &out, &ok);
    EXPECT_EQ(longOf(field(out, "ixThing")), 2);
    i.raw_MoveLast(&out, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Standing on the last record is not yet past the end, so both ends answer false.
    i.raw_IsEOF(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    i.raw_IsBOF(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    i.raw_GetRecordCount(&n, &ok);
    EXPECT_EQ(n, 2);
    i.raw_GetBlankRecord(&out, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    i.raw_GetIndexNames(&out, &ok);
    // Four indexes from thingDefinitions and the one on sMore.
    EXPECT_EQ(elements(out).size(), 5u);
    i.raw_GetFieldInfo(BSTR("sName"), &out, &ok);
    EXPECT_EQ(field(out, "lSize").lVal, 50);
    i.raw_IsFieldRequired(BSTR("tblThing"), BSTR("sName"), &flag, &ok);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Reads by position.
    short count = 0;
    EXPECT_EQ(i.raw_GetFieldCount(&count, &ok), S_OK);
    // Eight fields from thingDefinitions and sMore.
    EXPECT_EQ(count, 9);
    EXPECT_EQ(i.raw_GetFieldName(1, &text, &ok), S_OK);
    EXPECT_EQ(text.str(), "sName");
    // Position 0 is ixThing, and the record is still the one raw_MoveLast reached; the calls in
    // between, the blank record included, did not move it.
    EXPECT_EQ(i.raw_GetFieldValueAt(0, &out, &ok), S_OK);
    EXPECT_EQ(longOf(out), 2);
    // Neither value is one the call would produce, so finding both unchanged shows that a position
    // out of range (99 of 9 fields) writes no result.
    text = "unset";
    ok = 7;
    EXPECT_EQ(i.raw_GetFieldName(99, &text, &ok), S_FALSE);
    EXPECT_EQ(text.str(), "unset");
    EXPECT_EQ(ok, 7);
    // The failed read by position is an error like others and stays pending.
    i.raw_HasError(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // Queries and statements.
    i.raw_QueryRows(BSTR("SELECT sName FROM tblThing ORDER BY ixThing"), &out, &ok);
    // With one column the array holds just the values, so its size is the number of rows.
    EXPECT_EQ(elements(out).size(), 2u);
    i.raw_Execute(BSTR("UPDATE tblThing SET iGroup = 5"), &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Counts both records, as the statement before set the group of the second one too.
    i.raw_ExecuteCount(BSTR("UPDATE tblThing SET iGroup = 6 WHERE iGroup = 5"), &n, &ok);
    EXPECT_EQ(n, 2);
    // The parameter is named without its brackets. Both records are in group 6 by now, hence two
    // rows.
    VARIANT params = row({{"g", L(6)}});
    i.raw_RunQueryDef(BSTR("qAll"), &params, &out, &ok);
    EXPECT_EQ(elements(out).size(), 2u);
    // Deletes the current record of tblThing, not a row of the query just run.
    i.raw_DeleteRecord(&ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Errors: a failed OpenTable is pending; a later success clears the flag, not the record.
    EXPECT_FALSE(db.OpenTable("tblMissing", ""));
    i.raw_HasError(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    long errorCode = 0;
    i.raw_GetLastError(&errorCode, &text);
    EXPECT_EQ(errorCode, daoerrors::kInputTableNotFound);
    EXPECT_NE(text.str().find("tblMissing"), std::string::npos);
    ASSERT_TRUE(db.OpenTable("tblThing", ""));
    i.raw_HasError(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    i.raw_GetLastError(&errorCode, &text);
    EXPECT_EQ(errorCode, daoerrors::kInputTableNotFound);
    // Renames, compaction, links and closing.
    i.raw_RenameTable(BSTR("tblThing"), BSTR("tblRenamed"), &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    std::string copy = dir.file("copy.qv");
    i.raw_CompactDatabase(path.c_str(), copy.c_str(), &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Two results: attached tells whether the link was made, ok whether the call itself went
    // through.
    VARIANT_BOOL attached = 0;
    i.raw_AttachTable(BSTR("tblLinked"), copy.c_str(), BSTR("tblRenamed"), &attached, &ok);
    EXPECT_EQ(attached, VARIANT_TRUE);
    i.raw_DeleteTable(BSTR("tblLinked"), VARIANT_TRUE, &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Opened again so that raw_CloseCurrentTable has a table to close.
    ASSERT_TRUE(db.OpenTable("tblRenamed", ""));
    i.raw_CloseCurrentTable(&ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    i.raw_CloseAllTables(&ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    // Without a current table the reads by position answer 0 with ok false.
    EXPECT_EQ(i.raw_GetFieldCount(&count, &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_FALSE);
    i.raw_Close(&ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    i.raw_IsOpen(&flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
}
