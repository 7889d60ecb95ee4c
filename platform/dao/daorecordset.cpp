// CDaoRecordset over SQLite. A table-type recordset keeps its position as the current index's key
// values and the rowid of the current record; every seek and move is one short statement that is
// reset before the call returns. A walk reads the rows ahead of it in pages (see Impl::stepTable).
// A snapshot reads all its rows when it opens.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <ctime>
#include <map>
#include <cctype>
#include <optional>
#include <unordered_map>

#include "platform/dao/dao_internal.h"
#include "platform/ui/text_bytes.h"

using namespace qv::dao;

namespace {
enum class Pos { Bof, Eof, Row, None, Deleted };

struct Part {
    std::string col;  // quoted column, or rowid
    bool desc = false;
    int field = -1;   // -1 for the rowid
};

std::string text(LPCTSTR s) { return s ? std::string(s) : std::string(); }

bool isNull(const VARIANT& v) { return v.vt == VT_NULL || v.vt == VT_EMPTY; }

// Copies a value into an existing one, reusing its text buffer (inline: a walk copies every value
// of every record it hands out).
[[gnu::always_inline]] inline void assignValue(VARIANT& to, const VARIANT& from) {
    if (from.parray) {
        to = from;
        return;
    }
    if (to.parray) to.clear();
    to.vt = from.vt;
    to.llVal = from.llVal;
    // Only texts carry characters: the others just empty the text (no call).
    if (from.bstrVal.IsEmpty())
        to.bstrVal.Empty();
    else
        qv::copyBytes(to.bstrVal.str(), from.bstrVal.str().data(), from.bstrVal.str().size());
}

// One value of a snapshot, kept small (a snapshot holds every value of its rows): the VARIANT type
// and the bits of its number, or for a text its place in the snapshot's text store.
struct Cell {
    std::int64_t bits = 0;
    std::uint32_t length = 0;
    VARTYPE vt = VT_EMPTY;
};
}  // namespace

struct CDaoRecordset::Impl {
    std::shared_ptr<Connection> conn;
    int type = 0;
    bool open = false;
    bool readOnly = false;
    bool pessimistic = true;

    // table-type
    std::shared_ptr<TableSchema> t;
    std::vector<short> fieldTypes;  // t's field types side by side, read for every row fetched
    int index = -1;
    std::vector<Part> parts;  // the current index's parts, then the rowid
    std::string select;       // "SELECT rowid, "f1", ... FROM ref", or without the rowid (below)
    // The field that SQLite keeps as the rowid (a counter: AUTOINCREMENT is allowed on that
    // column only), read as the rowid instead of a column of its own; -1 when there is none.
    int rowidField = -1;
    Pos pos = Pos::None;
    sqlite3_int64 rowid = 0;
    // The page: the rows one statement read, in the order of the walk that read it. slots[at] is
    // the current record (ids[at] its rowid); slots at + 1 .. len - 1 are the rows after it in
    // the page's direction. Slots keep their text buffers from page to page.
    std::vector<std::vector<VARIANT>> slots;
    std::vector<sqlite3_int64> ids;
    std::size_t len = 0;
    std::size_t at = 0;
    bool pageForward = true;
    // The current record's values came from the page, not from a statement of the call that
    // made it current.
    bool served = false;
    long long pageTime = 0;  // ms, by pageClock()
    unsigned long long pageWrites = 0;
    sqlite3_int64 pageChanges = 0;
    std::size_t pageSize = 1;  // rows the next page asks for
    int editMode = dbEditNone;
    std::vector<std::optional<VARIANT>> buffer;
    std::optional<sqlite3_int64> lastModified;
    // The id of the list of fields (see VisitRecord), new whenever the list is set.
    std::uint64_t fieldList = 0;
    static std::uint64_t newFieldList() {
        static std::atomic<std::uint64_t> lists{0};
        return ++lists;
    }

    // snapshot
    std::vector<CDaoFieldInfo> cols;
    std::vector<Cell> cells;  // row after row, cols.size() values each
    std::string texts;        // the texts of the cells, one after another
    std::size_t rowCount = 0;
    long cur = 0;
    std::string sql;
    std::string openedName;  // the table name as the caller gave it

    Connection& c() const {
        if (!open) raise(daoerrors::kObjectInvalid);
        if (!conn || !conn->db) raise(daoerrors::kObjectInvalid);
        return *conn;
    }
    bool table() const { return type == dbOpenTable; }
    std::size_t fieldCount() const { return table() ? t->fields.size() : cols.size(); }
    const CDaoFieldInfo& fieldAt(int i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= fieldCount()) raise(daoerrors::kItemNotFound);
        return table() ? t->fields[static_cast<std::size_t>(i)] : cols[static_cast<std::size_t>(i)];
    }
    // A table-type recordset's fields by their names without case (the first of a name wins, as
    // in a walk of the fields), made at the first look-up by name. A name is looked up as it is
    // given, folded while it is hashed and compared.
    static char foldedChar(char ch) {
        return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            std::size_t h = 14695981039346656037ull;
            for (char ch : name)
                h = (h ^ static_cast<unsigned char>(foldedChar(ch))) * 1099511628211ull;
            return h;
        }
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return sameName(a, b); }
    };
    mutable std::unordered_map<std::string, int, FoldedHash, FoldedEqual> fieldsByName;
    // The last names found, spelled as they were asked for (readers ask for the same few names
    // again and again), with their fields; a field of -1 is an empty place.
    struct RecentName {
        std::string name;
        int field = -1;
    };
    mutable std::array<RecentName, 8> recentNames;
    mutable std::size_t nextRecent = 0;
    void forgetNames() {
        fieldsByName.clear();
        for (RecentName& recent : recentNames) recent.field = -1;
    }
    int fieldByName(std::string_view name) const {
        if (table()) {
            for (const RecentName& recent : recentNames)
                if (recent.field >= 0 && recent.name == name) return recent.field;
            if (fieldsByName.empty())
                for (std::size_t i = 0; i < t->fields.size(); ++i)
                    fieldsByName.emplace(t->fields[i].m_strName.str(), static_cast<int>(i));
            auto found = fieldsByName.find(name);
            if (found != fieldsByName.end()) {
                RecentName& slot = recentNames[nextRecent++ % recentNames.size()];
                slot.name.assign(name);
                slot.field = found->second;
                return found->second;
            }
        } else {
            for (std::size_t i = 0; i < fieldCount(); ++i)
                if (sameName(fieldAt(static_cast<int>(i)).m_strName.str(), name)) return static_cast<int>(i);
        }
        raise(daoerrors::kItemNotFound, "Item not found in this collection ('" + std::string(name) + "').");
    }

    // The table's fields and indexes; the statements and buffers follow them.
    void useSchema(std::shared_ptr<TableSchema> schema) {
        dropStatements();
        t = std::move(schema);
        forgetNames();
        fieldList = newFieldList();
        fieldTypes.clear();
        for (const CDaoFieldInfo& f : t->fields) fieldTypes.push_back(f.m_nType);
        rowidField = -1;
        if (t->counterField >= 0 && fieldTypes[static_cast<std::size_t>(t->counterField)] == dbLong) {
            int autoincrement = 0;
            const std::string& name = t->fields[static_cast<std::size_t>(t->counterField)].m_strName.str();
            if (sqlite3_table_column_metadata(conn->db, t->schema.c_str(), t->sqlName.c_str(), name.c_str(),
                                              nullptr, nullptr, nullptr, nullptr, &autoincrement) == SQLITE_OK &&
                autoincrement)
                rowidField = t->counterField;
        }
        std::string list;
        if (rowidField < 0) list = "rowid";
        for (const CDaoFieldInfo& f : t->fields) list += (list.empty() ? "" : ", ") + quoteIdent(f.m_strName.str());
        select = "SELECT " + list + " FROM " + t->ref();
        slots.assign(1, std::vector<VARIANT>(t->fields.size()));
        ids.assign(1, 0);
        len = 0;
        at = 0;
        buffer.assign(t->fields.size(), std::nullopt);
    }

    // Makes index i current. An index whose fields the catalog lacks (a damaged catalog) is
    // refused before anything changes, so the recordset never holds a half-set index.
    void setIndex(int i) {
        std::vector<Part> next;
        if (i >= 0) {
            const IndexDef& d = t->indexes[static_cast<std::size_t>(i)];
            for (std::size_t k = 0; k < d.fieldPos.size(); ++k) {
                int f = d.fieldPos[k];
                if (f < 0)
                    raise(daoerrors::kItemNotFound,
                          "The index '" + d.info.m_strName.str() + "' names a field that is not in the table '" +
                              t->name + "'.");
                next.push_back({quoteIdent(t->fields[static_cast<std::size_t>(f)].m_strName.str()),
                                d.info.m_pFieldInfos[k].m_bDescending != 0, f});
            }
        }
        next.push_back({"rowid", false, -1});
        dropStatements();
        index = i;
        parts = std::move(next);
    }

    VARIANT partValue(const Part& p) const {
        if (p.field < 0) {
            VARIANT v;
            v.vt = VT_I8;
            v.llVal = rowid;
            return v;
        }
        return currentRow()[static_cast<std::size_t>(p.field)];
    }
    std::vector<VARIANT>& currentRow() { return slots[at]; }
    const std::vector<VARIANT>& currentRow() const { return slots[at]; }

    std::string orderBy(std::size_t from, bool forward) const {
        std::string o;
        for (std::size_t k = from; k < parts.size(); ++k) {
            bool desc = parts[k].desc != !forward;
            o += (o.empty() ? " ORDER BY " : ", ") + parts[k].col + (desc ? " DESC" : "");
        }
        return o;
    }

    // The positioning statements of this recordset, by shape (they depend on the current index).
    std::map<std::string, sqlite3_stmt*> statements;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { dropStatements(); }
    void dropStatements() {
        for (auto& [key, stmt] : statements) sqlite3_finalize(stmt);
        statements.clear();
    }

    // Runs one positioning statement (select + tail + LIMIT ?), prepared once per shape key, for at
    // most limit rows; they become the page, and the first of them the current record. With from
    // > 0 they follow the page's first from rows instead (the current record stays). Nothing
    // changes when no row matches. ranOut tells whether the statement came to its end (no row was
    // left unread). The statement is reset before returning.
    bool ranOut = false;
    template <typename Tail>
    bool fetch(const std::string& key, Tail tail, const std::vector<VARIANT>& binds,
               std::size_t limit = 1, std::size_t from = 0) {
        Connection& cn = c();
        sqlite3_stmt*& stmt = statements[key];
        if (!stmt) {
            std::string sql = select + tail() + " LIMIT ?";
            cn.waitOp = Op::Read;
            int rc = sqlite3_prepare_v3(cn.db, sql.c_str(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(stmt);
                stmt = nullptr;
                statements.erase(key);
                cn.fail(rc, Op::Read);
            }
        }
        ResetOnExit reset{stmt};
        for (std::size_t i = 0; i < binds.size(); ++i)
            bindValue(cn, stmt, static_cast<int>(i + 1), binds[i]);
        sqlite3_bind_int64(stmt, static_cast<int>(binds.size() + 1), static_cast<sqlite3_int64>(limit));
        cn.waitOp = Op::Read;
        const std::size_t fields = t->fields.size();
        std::size_t n = from;
        ranOut = false;
        for (; n < from + limit; ++n) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) {
                ranOut = true;
                break;
            }
            if (rc != SQLITE_ROW) cn.fail(rc, Op::Read);
            if (slots.size() <= n) slots.emplace_back(fields);
            if (ids.size() <= n) ids.push_back(0);
            std::vector<VARIANT>& values = slots[n];
            const int first = rowidField < 0 ? 1 : 0;  // the column of the first field
            try {
                for (std::size_t i = 0; i < fields; ++i)
                    readValueInto(values[i], fieldTypes[i], stmt, static_cast<int>(i) + first);
            } catch (...) {
                // A row that cannot be read ends the page before it: the rows ahead of it are
                // served, and the step that reaches it reads it alone and reports the error.
                if (n == 0) throw;
                break;
            }
            ids[n] = rowidField < 0 ? sqlite3_column_int64(stmt, 0) : values[static_cast<std::size_t>(rowidField)].lVal;
        }
        if (n == from) return false;
        len = n;
        if (from > 0) return true;
        at = 0;
        rowid = ids[0];
        pos = Pos::Row;
        served = false;
        pageForward = true;
        pageTime = pageClock();
        pageWrites = writeGeneration();
        pageChanges = sqlite3_total_changes64(cn.db);
        if (limit == 1) pageSize = 1;
        return true;
    }

    // A page stands while no write of this process has ended (this connection's own changes, any
    // connection's commit or rollback) and for a short while against other processes' writes.
    static constexpr long long kPageLife = 250;  // ms
    // The coarse monotonic clock: its ticks of a few milliseconds are nothing against the page's
    // life, and a reading costs a few nanoseconds where the fine clock costs about 30 (every step
    // served from the page reads it).
    static long long pageClock() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }
    // A page holds up to 32 rows, or as many short rows as hold 2,048 values (each page begins a
    // read of the file, which costs more than a short row does), rounded down to a power of two:
    // the pages of a walk double up to it, and a walk that stops reads at most that many rows
    // it does not use.
    static constexpr std::size_t kMaxPage = 32;
    static constexpr std::size_t kMaxPageValues = 2048;
    std::size_t maxPage() const {
        return std::max(kMaxPage, std::bit_floor(kMaxPageValues / std::max<std::size_t>(t->fields.size(), 1)));
    }
    bool pageCurrent() const {
        return pageWrites == writeGeneration() && pageChanges == sqlite3_total_changes64(conn->db) &&
               pageClock() - pageTime < kPageLife;
    }

    // Serves one step from the page when it holds the next row and still stands. Otherwise sizes
    // the next page by how this one was used: twice as large when it was used up while it stood,
    // else as many rows as were used (a walk that writes as it goes reads one row at a time).
    bool stepInPage(bool forward) {
        const bool standing = forward == pageForward && pageCurrent();
        if (standing && at + 1 < len) {
            ++at;
            rowid = ids[at];
            served = true;
            return true;
        }
        pageSize = standing && at + 1 >= len ? std::min(pageSize * 2, maxPage())
                                             : std::min(std::max<std::size_t>(at + 1, 1), maxPage());
        return false;
    }

    // Reads the current record again by its rowid when its values came from the page, so that an
    // edit or delete never starts from values another user has changed since. A record that is
    // gone leaves the recordset on a deleted record (3167).
    void rereadServed() {
        if (!served || pos != Pos::Row) return;
        std::swap(slots[0], slots[at]);
        std::swap(ids[0], ids[at]);
        at = 0;
        len = 1;
        VARIANT id;
        id.vt = VT_I8;
        id.llVal = rowid;
        if (!fetch("bookmark", [] { return std::string(" WHERE rowid = ?"); }, {id})) {
            served = false;
            pos = Pos::Deleted;
            raise(daoerrors::kRecordDeleted);
        }
    }

    void edge(bool first) {
        if (!fetch(first ? "first" : "last", [&] { return orderBy(0, first); }, {}))
            pos = first ? Pos::Eof : Pos::Bof;
        if (pos != Pos::Row) {
            // An empty table is at both ends.
            pos = Pos::Eof;
            emptyBoth = true;
        } else {
            emptyBoth = false;
        }
    }
    bool emptyBoth = false;
    // MoveFirst or MoveLast of a table: a read that fails leaves the recordset where a walk from
    // that end ends (EOF for a walk forward, BOF backward), as a failed Move does, never on a row
    // it was on before.
    void moveToEdge(bool first) {
        try {
            edge(first);
        } catch (const CDaoException&) {
            pos = first ? Pos::Eof : Pos::Bof;
            emptyBoth = false;
            throw;
        }
        if (emptyBoth) raise(daoerrors::kNoCurrentRecord);
    }

    // Makes the statements of one page one read transaction of the file (one lock round rather
    // than one per statement) when no transaction is open already.
    struct ReadTogether {
        Connection& cn;
        sqlite3_stmt* end = nullptr;
        ReadTogether(Connection& c, bool wanted) : cn(c) {
            if (!wanted || !sqlite3_get_autocommit(c.db)) return;
            sqlite3_stmt* commit = cn.prepare("COMMIT", Op::Read);
            cn.run("BEGIN", Op::Read);
            end = commit;
        }
        ~ReadTogether() {
            if (!end) return;
            // Ending a read does not fail; should it, the rollback still leaves no transaction open.
            if (sqlite3_step(end) != SQLITE_DONE && !sqlite3_get_autocommit(cn.db))
                sqlite3_exec(cn.db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_reset(end);
        }
        ReadTogether(const ReadTogether&) = delete;
        ReadTogether& operator=(const ReadTogether&) = delete;
    };

    // The record after (or before) the remembered position in index order.
    bool successor(bool forward) {
        const std::size_t n = parts.size() - 1;  // index parts before the rowid
        std::vector<VARIANT> vals;
        bool anyNull = false;
        for (const Part& p : parts) {
            vals.push_back(partValue(p));
            if (isNull(vals.back())) anyNull = true;
        }
        // Level by level from the last key part: the same prefix and a later value of the next
        // part. Each level is an equality prefix plus one range, which SQLite answers from the
        // index directly (a row-value comparison would scan the ties of its first part). The
        // levels follow one another in index order, so a page that one level leaves short goes
        // on with the next (the rest of a group, then the groups after it), all of it inside one
        // read of the file.
        ReadTogether together(c(), pageSize > 1);
        std::size_t filled = 0;
        bool unique = index >= 0 && t->indexes[static_cast<std::size_t>(index)].info.m_bUnique;
        for (std::size_t level = n + 1; level-- > 0;) {
            if (level == n && unique && !anyNull && n > 0) continue;
            std::vector<VARIANT> binds;
            std::string shape = "L" + std::to_string(level) + (forward ? "f" : "b");
            for (std::size_t j = 0; j <= level; ++j) {
                shape += isNull(vals[j]) ? 'n' : 'v';
                if (j < level && !isNull(vals[j])) binds.push_back(vals[j]);
            }
            auto equalities = [&] {
                std::string eq;
                for (std::size_t j = 0; j < level; ++j) {
                    eq += eq.empty() ? " WHERE " : " AND ";
                    eq += parts[j].col + (isNull(vals[j]) ? " IS NULL" : " = ?");
                }
                return eq;
            };
            const Part& p = parts[level];
            bool desc = p.desc != !forward;
            std::vector<std::pair<std::string, bool>> alternatives;  // condition, binds the value
            if (!desc) {
                if (isNull(vals[level]))
                    alternatives.push_back({p.col + " IS NOT NULL", false});
                else
                    alternatives.push_back({p.col + " > ?", true});
            } else if (!isNull(vals[level])) {
                alternatives.push_back({p.col + " < ?", true});
                if (p.field >= 0) alternatives.push_back({p.col + " IS NULL", false});
            }
            for (std::size_t a = 0; a < alternatives.size(); ++a) {
                const std::string& cond = alternatives[a].first;
                const bool bindsValue = alternatives[a].second;
                std::vector<VARIANT> b = binds;
                if (bindsValue) b.push_back(vals[level]);
                auto tail = [&] {
                    std::string eq = equalities();
                    return (eq.empty() ? " WHERE " : eq + " AND ") + cond + orderBy(level, forward);
                };
                if (fetch(shape + std::to_string(a), tail, b, pageSize - filled, filled)) {
                    pageForward = forward;
                    filled = len;
                }
                if (filled > 0 && (filled == pageSize || !ranOut)) return true;
            }
        }
        return filled > 0;
    }

    void stepTable(bool forward) {
        if (editMode != dbEditNone) cancel();
        switch (pos) {
            case Pos::None:
                raise(daoerrors::kNoCurrentRecord);
            case Pos::Bof:
                if (!forward) raise(daoerrors::kNoCurrentRecord);
                edge(true);
                return;
            case Pos::Eof:
                if (forward || emptyBoth) raise(daoerrors::kNoCurrentRecord);
                edge(false);
                return;
            case Pos::Row:
            case Pos::Deleted:
                if (pos == Pos::Row && stepInPage(forward)) return;
                if (!successor(forward)) {
                    pos = forward ? Pos::Eof : Pos::Bof;
                    emptyBoth = false;
                }
                return;
        }
    }

    void cancel() {
        editMode = dbEditNone;
        buffer.assign(fieldCount(), std::nullopt);
    }

    void requireWritable() const {
        if (!table()) raise(daoerrors::kReadOnly, "Cannot update. Database or object is read-only.");
        if (readOnly || c().readOnly) raise(daoerrors::kReadOnly);
    }

    // The value of field i into out; out is left as it was when the value cannot be read.
    void currentValue(int i, VARIANT& out) const {
        if (editMode != dbEditNone) {
            const auto& b = buffer[static_cast<std::size_t>(i)];
            if (b) return assignValue(out, *b);
            if (editMode == dbEditAdd) {
                out.clear();
                out.vt = VT_NULL;
                return;
            }
        }
        if (table()) {
            if (pos == Pos::Deleted) raise(daoerrors::kRecordDeleted);
            if (pos != Pos::Row) raise(daoerrors::kNoCurrentRecord);
            return assignValue(out, currentRow()[static_cast<std::size_t>(i)]);
        }
        if (cur < 0 || static_cast<std::size_t>(cur) >= rowCount) raise(daoerrors::kNoCurrentRecord);
        const Cell& cell = cells[static_cast<std::size_t>(cur) * cols.size() + static_cast<std::size_t>(i)];
        if (out.parray) out.clear();
        out.vt = cell.vt;
        if (cell.vt == VT_BSTR) {
            out.llVal = 0;
            out.bstrVal.str().assign(texts, static_cast<std::size_t>(cell.bits), cell.length);
        } else {
            out.llVal = cell.bits;
            out.bstrVal.Empty();
        }
    }

    // Every value of the current record into values[0], values[stride] ...
    void currentValues(VARIANT* values, std::size_t stride) const {
        const std::size_t n = fieldCount();
        if (table() && editMode == dbEditNone && pos == Pos::Row) {
            // The current record's values as they stand, checked once rather than per field.
            const std::vector<VARIANT>& row = currentRow();
            for (std::size_t i = 0; i < n; ++i) assignValue(values[i * stride], row[i]);
            return;
        }
        for (std::size_t i = 0; i < n; ++i) currentValue(static_cast<int>(i), values[i * stride]);
    }

    void addCell(const VARIANT& v) {
        Cell cell;
        cell.vt = v.vt;
        if (v.vt == VT_BSTR) {
            const std::string& t = v.bstrVal.str();
            cell.bits = static_cast<std::int64_t>(texts.size());
            cell.length = static_cast<std::uint32_t>(t.size());
            texts += t;
        } else {
            cell.bits = v.llVal;
        }
        cells.push_back(cell);
    }

    // Reads every row of stmt; a statement the snapshot owns is finalized, one kept by a query
    // definition is reset for its next run.
    void loadSnapshot(sqlite3_stmt* stmt, bool owned) {
        struct Release {
            sqlite3_stmt* s;
            bool owned;
            ~Release() {
                if (owned) {
                    sqlite3_finalize(s);
                } else {
                    sqlite3_reset(s);
                    sqlite3_clear_bindings(s);
                }
            }
        } release{stmt, owned};
        Connection& cn = *conn;
        int n = sqlite3_column_count(stmt);
        cols.assign(static_cast<std::size_t>(n), CDaoFieldInfo());
        fieldList = newFieldList();
        std::vector<short> types(static_cast<std::size_t>(n), 0);  // 0: no declared field
        // The first row is read before the field look-ups, so that they run inside the
        // statement's read transaction rather than each taking the file's lock again.
        cn.waitOp = Op::Read;
        int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) cn.fail(rc, Op::Read);
        for (int i = 0; i < n; ++i) {
            CDaoFieldInfo& f = cols[static_cast<std::size_t>(i)];
            const char* name = sqlite3_column_name(stmt, i);
            f.m_strName = name ? name : "";
            f.m_nOrdinalPosition = static_cast<short>(i);
            const char* dbName = sqlite3_column_database_name(stmt, i);
            const char* tbl = sqlite3_column_table_name(stmt, i);
            const char* origin = sqlite3_column_origin_name(stmt, i);
            if (dbName && tbl && origin && std::string(tbl).compare(0, 4, "MSys") != 0) {
                StmtGuard q(cn, "SELECT type, size, attributes, required, allowZeroLength FROM " +
                                    quoteIdent(dbName) + ".MSysFields WHERE tbl = ? AND name = ?",
                            Op::Read);
                q.bindText(1, tbl);
                q.bindText(2, origin);
                if (q.step()) {
                    types[static_cast<std::size_t>(i)] = static_cast<short>(sqlite3_column_int(q.get(), 0));
                    f.m_nType = types[static_cast<std::size_t>(i)];
                    f.m_lSize = sqlite3_column_int(q.get(), 1);
                    f.m_lAttributes = sqlite3_column_int(q.get(), 2);
                    f.m_bRequired = sqlite3_column_int(q.get(), 3) != 0;
                    f.m_bAllowZeroLength = sqlite3_column_int(q.get(), 4) != 0;
                    f.m_strSourceTable = tbl;
                    f.m_strSourceField = origin;
                }
            }
        }
        VARIANT value;
        for (; rc != SQLITE_DONE; rc = sqlite3_step(stmt)) {
            if (rc != SQLITE_ROW) cn.fail(rc, Op::Read);
            for (int i = 0; i < n; ++i) {
                short ty = types[static_cast<std::size_t>(i)];
                if (ty)
                    readValueInto(value, ty, stmt, i);
                else
                    readUntypedInto(value, stmt, i);
                addCell(value);
                if (!ty && cols[static_cast<std::size_t>(i)].m_nType == 0) {
                    VARTYPE vt = value.vt;
                    cols[static_cast<std::size_t>(i)].m_nType = vt == VT_I4 ? dbLong
                                                              : vt == VT_R8 ? dbDouble
                                                              : vt == VT_BSTR ? dbText : 0;
                }
            }
            ++rowCount;
        }
        cur = 0;
    }
};

CDaoRecordset::CDaoRecordset(CDaoDatabase* database)
    : m_pDatabase(database), impl_(std::make_unique<Impl>()) {}

CDaoRecordset::~CDaoRecordset() = default;

void CDaoRecordset::Open(int openType, LPCTSTR sql, int options) {
    if (!m_pDatabase || !m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    Close();
    Impl& m = *impl_;
    m.conn = m_pDatabase->conn_;
    std::string source = text(sql);
    if (openType == AFX_DAO_USE_DEFAULT_TYPE) openType = dbOpenDynaset;
    m.readOnly = (options & dbReadOnly) != 0 || m.conn->readOnly;
    if (openType == dbOpenTable) {
        m.useSchema(loadTable(*m.conn, source));
        m.type = dbOpenTable;
        m.openedName = source;
        m.open = true;
        m.setIndex(-1);
        m.edge(true);
        return;
    }
    // A snapshot (a dynaset is read as one too): a bare table name reads the whole table.
    if (source.find_first_of(" \t\r\n") == std::string::npos) source = "SELECT * FROM [" + source + "]";
    m.type = dbOpenSnapshot;
    m.readOnly = true;
    m.sql = source;
    m.open = true;
    try {
        m.loadSnapshot(prepareQuery(*m.conn, source, {}, Op::Read), true);
    } catch (...) {
        Close();
        throw;
    }
    m.buffer.assign(m.cols.size(), std::nullopt);
}

void CDaoRecordset::Open(CDaoQueryDef* queryDef, int, int) {
    if (!queryDef || !queryDef->IsOpen()) raise(daoerrors::kObjectInvalid);
    m_pDatabase = queryDef->m_pDatabase;
    if (!m_pDatabase || !m_pDatabase->IsOpen()) raise(daoerrors::kObjectInvalid);
    Close();
    Impl& m = *impl_;
    m.conn = m_pDatabase->conn_;
    m.type = dbOpenSnapshot;
    m.readOnly = true;
    m.sql = queryDef->sql_.str();
    m.open = true;
    try {
        m.loadSnapshot(compiledQuery(queryDef->compiled_, m.conn, m.sql, queryDef->params_, Op::Read), false);
    } catch (...) {
        Close();
        throw;
    }
    m.buffer.assign(m.cols.size(), std::nullopt);
}

void CDaoRecordset::Close() { impl_ = std::make_unique<Impl>(); }

BOOL CDaoRecordset::IsOpen() const { return impl_->open && impl_->conn && impl_->conn->db; }

BOOL CDaoRecordset::CanUpdate() const {
    return IsOpen() && impl_->table() && !impl_->readOnly && !impl_->conn->readOnly;
}

CString CDaoRecordset::GetName() const {
    impl_->c();
    return impl_->table() ? CString(impl_->openedName) : CString(impl_->sql);
}

bool CDaoRecordset::IsTableNamed(const char* table) const {
    const Impl& m = *impl_;
    return IsOpen() && m.table() && m.openedName == table;
}

bool CDaoRecordset::IsCurrentIndex(const char* index) const {
    const Impl& m = *impl_;
    return IsOpen() && m.table() && m.index >= 0 &&
           m.t->indexes[static_cast<std::size_t>(m.index)].info.m_strName.str() == index;
}

int CDaoRecordset::GetType() const { return impl_->type; }

void CDaoRecordset::SetLockingMode(BOOL pessimistic) { impl_->pessimistic = pessimistic != 0; }

BOOL CDaoRecordset::GetLockingMode() const { return impl_->pessimistic; }

CString CDaoRecordset::GetCurrentIndex() const {
    const Impl& m = *impl_;
    m.c();
    if (!m.table()) raise(3251, describe(3251));
    return m.index < 0 ? CString() : m.t->indexes[static_cast<std::size_t>(m.index)].info.m_strName;
}

void CDaoRecordset::SetCurrentIndex(LPCTSTR index) {
    Impl& m = *impl_;
    m.c();
    if (!m.table()) raise(3251, describe(3251));
    int i = m.t->indexIndex(text(index));
    if (i < 0) {
        // The index may have been made since this recordset opened.
        auto fresh = loadTable(*m.conn, m.t->name);
        i = fresh->indexIndex(text(index));
        if (i < 0)
            raise(daoerrors::kItemNotFound, "'" + text(index) + "' is not an index in this table.");
        m.useSchema(fresh);
    }
    if (m.editMode != dbEditNone) m.cancel();
    m.setIndex(i);
    m.edge(true);
}

BOOL CDaoRecordset::Seek(LPCTSTR comparison, COleVariant* key1, COleVariant* key2,
                         COleVariant* key3) {
    COleVariant keys[3];
    WORD n = 0;
    for (COleVariant* k : {key1, key2, key3}) {
        if (!k) break;
        keys[n++] = *k;
    }
    return Seek(comparison, keys, n);
}

BOOL CDaoRecordset::Seek(LPCTSTR comparison, COleVariant* keys, WORD count) {
    Impl& m = *impl_;
    m.c();
    if (!m.table()) raise(3251, describe(3251));
    if (m.index < 0) raise(daoerrors::kNoCurrentIndex);
    if (text(comparison) != "=") raise(daoerrors::kInvalidArgument);
    std::size_t parts = m.parts.size() - 1;
    if (count == 0 || count > parts || count > 10 || !keys) raise(daoerrors::kInvalidArgument);
    if (m.editMode != dbEditNone) m.cancel();
    std::string shape = "seek";
    std::vector<VARIANT> binds;
    for (std::size_t j = 0; j < count; ++j) {
        const Part& p = m.parts[j];
        const VARIANT& key = keys[j];
        // An empty key part matches NULL.
        bool null = isNull(key) || (key.vt == VT_BSTR && key.bstrVal.IsEmpty());
        shape += null ? 'n' : 'v';
        if (null) continue;
        try {
            binds.push_back(toFieldValue(m.t->fields[static_cast<std::size_t>(p.field)].m_nType, key));
        } catch (const CDaoException&) {
            raise(3464, describe(3464));
        }
    }
    auto tail = [&] {
        std::string where;
        for (std::size_t j = 0; j < count; ++j) {
            where += where.empty() ? " WHERE " : " AND ";
            where += m.parts[j].col + (shape[4 + j] == 'n' ? " IS NULL" : " = ?");
        }
        return where + m.orderBy(0, true);
    };
    if (m.fetch(shape, tail, binds)) return TRUE;
    m.pos = Pos::None;
    return FALSE;
}

void CDaoRecordset::MoveFirst() {
    Impl& m = *impl_;
    m.c();
    if (m.editMode != dbEditNone) m.cancel();
    if (m.table()) {
        m.moveToEdge(true);
        return;
    }
    if (m.rowCount == 0) raise(daoerrors::kNoCurrentRecord);
    m.cur = 0;
}

void CDaoRecordset::MoveLast() {
    Impl& m = *impl_;
    m.c();
    if (m.editMode != dbEditNone) m.cancel();
    if (m.table()) {
        m.moveToEdge(false);
        return;
    }
    if (m.rowCount == 0) raise(daoerrors::kNoCurrentRecord);
    m.cur = static_cast<long>(m.rowCount) - 1;
}

void CDaoRecordset::MoveNext() { Move(1); }

void CDaoRecordset::MovePrev() { Move(-1); }

void CDaoRecordset::Move(long rows) {
    Impl& m = *impl_;
    m.c();
    if (rows == 0) return;
    if (m.table()) {
        bool forward = rows > 0;
        try {
            for (long k = forward ? rows : -rows; k > 0; --k) {
                m.stepTable(forward);
                if (m.pos == Pos::Eof || m.pos == Pos::Bof) break;
            }
        } catch (const CDaoException&) {
            // A read that failed (a lock held past the grace period) leaves the recordset where
            // a walk ends, never on a row the walk has already seen.
            if (m.pos == Pos::Row || m.pos == Pos::Deleted) m.pos = forward ? Pos::Eof : Pos::Bof;
            throw;
        }
        return;
    }
    long size = static_cast<long>(m.rowCount);
    if ((rows > 0 && m.cur >= size) || (rows < 0 && m.cur < 0) || size == 0)
        raise(daoerrors::kNoCurrentRecord);
    m.cur = std::clamp(m.cur + rows, -1L, size);
}

BOOL CDaoRecordset::IsEOF() const {
    const Impl& m = *impl_;
    m.c();
    if (m.table()) return m.pos == Pos::Eof;
    return m.cur >= static_cast<long>(m.rowCount);
}

BOOL CDaoRecordset::IsBOF() const {
    const Impl& m = *impl_;
    m.c();
    if (m.table()) return m.pos == Pos::Bof || (m.pos == Pos::Eof && m.emptyBoth);
    return m.cur < 0 || m.rowCount == 0;
}

long CDaoRecordset::GetRecordCount() {
    Impl& m = *impl_;
    Connection& c = m.c();
    if (!m.table()) return static_cast<long>(m.rowCount);
    StmtGuard q(c, "SELECT count(*) FROM " + m.t->ref(), Op::Read);
    return q.step() ? static_cast<long>(sqlite3_column_int64(q.get(), 0)) : 0;
}

short CDaoRecordset::GetFieldCount() const {
    impl_->c();
    return static_cast<short>(impl_->fieldCount());
}

void CDaoRecordset::GetFieldInfo(int index, CDaoFieldInfo& info, DWORD options) const {
    impl_->c();
    const CDaoFieldInfo& f = impl_->fieldAt(index);
    // Primary information is the name, type, size and attributes; secondary adds the position,
    // the required and zero-length flags, the collating order and the sources; all adds the
    // default value and the validation texts. What is not asked for is left as it was.
    info.m_strName = f.m_strName;
    info.m_nType = f.m_nType;
    info.m_lSize = f.m_lSize;
    info.m_lAttributes = f.m_lAttributes;
    if (options & AFX_DAO_SECONDARY_INFO) {
        info.m_nOrdinalPosition = static_cast<short>(index);
        info.m_bRequired = f.m_bRequired;
        info.m_bAllowZeroLength = f.m_bAllowZeroLength;
        info.m_lCollatingOrder = f.m_lCollatingOrder;
        info.m_strForeignName = f.m_strForeignName;
        info.m_strSourceField = f.m_strSourceField;
        info.m_strSourceTable = f.m_strSourceTable;
    }
    if ((options & AFX_DAO_ALL_INFO) == AFX_DAO_ALL_INFO) {
        info.m_strDefaultValue = f.m_strDefaultValue;
        info.m_strValidationRule = f.m_strValidationRule;
        info.m_strValidationText = f.m_strValidationText;
    }
}

const CString& CDaoRecordset::GetFieldName(int index) const {
    impl_->c();
    return impl_->fieldAt(index).m_strName;
}

void CDaoRecordset::GetFieldInfo(LPCTSTR name, CDaoFieldInfo& info, DWORD options) const {
    impl_->c();
    GetFieldInfo(impl_->fieldByName(text(name)), info, options);
}

short CDaoRecordset::GetIndexCount() const {
    const Impl& m = *impl_;
    m.c();
    return m.table() ? static_cast<short>(m.t->indexes.size()) : 0;
}

void CDaoRecordset::GetIndexInfo(int index, CDaoIndexInfo& info, DWORD) const {
    const Impl& m = *impl_;
    m.c();
    if (!m.table() || index < 0 || static_cast<std::size_t>(index) >= m.t->indexes.size())
        raise(daoerrors::kItemNotFound);
    info = m.t->indexes[static_cast<std::size_t>(index)].info;
}

void CDaoRecordset::GetIndexInfo(LPCTSTR name, CDaoIndexInfo& info, DWORD options) const {
    const Impl& m = *impl_;
    m.c();
    int i = m.table() ? m.t->indexIndex(text(name)) : -1;
    if (i < 0) raise(daoerrors::kItemNotFound);
    GetIndexInfo(i, info, options);
}

COleVariant CDaoRecordset::GetFieldValue(LPCTSTR name) {
    COleVariant value;
    GetFieldValue(name, value);
    return value;
}

COleVariant CDaoRecordset::GetFieldValue(int index) {
    COleVariant value;
    GetFieldValue(index, static_cast<VARIANT&>(value));
    return value;
}

void CDaoRecordset::GetFieldValue(LPCTSTR name, COleVariant& value) {
    GetFieldValue(name, static_cast<VARIANT&>(value));
}

void CDaoRecordset::GetFieldValue(LPCTSTR name, VARIANT& value) {
    impl_->c();
    const std::string_view field = name ? std::string_view(name) : std::string_view();
    impl_->currentValue(impl_->fieldByName(field), value);
}

void CDaoRecordset::GetFieldValue(int index, COleVariant& value) {
    GetFieldValue(index, static_cast<VARIANT&>(value));
}

void CDaoRecordset::GetFieldValue(int index, VARIANT& value) {
    impl_->c();
    impl_->fieldAt(index);
    impl_->currentValue(index, value);
}

void CDaoRecordset::GetFieldValues(VARIANT* values, std::size_t stride) {
    impl_->c();
    impl_->currentValues(values, stride);
}

bool CDaoRecordset::GetNamedFieldValues(VARIANT* pairs, std::size_t count) {
    const Impl& m = *impl_;
    m.c();
    const std::vector<CDaoFieldInfo>& fields = m.table() ? m.t->fields : m.cols;
    if (count != fields.size()) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const VARIANT& name = pairs[i * 2];
        if (name.vt != VT_BSTR || !qv::sameBytes(name.bstrVal.str(), fields[i].m_strName.str())) return false;
    }
    m.currentValues(pairs + 1, 2);
    return true;
}

void CDaoRecordset::VisitRecord(RecordVisitor visit, void* context) {
    const Impl& m = *impl_;
    m.c();
    const int n = static_cast<int>(m.fieldCount());
    if (m.table() && m.editMode == dbEditNone) {
        if (m.pos == Pos::Deleted) raise(daoerrors::kRecordDeleted);
        if (m.pos != Pos::Row) raise(daoerrors::kNoCurrentRecord);
        visit(context, *this, m.fieldList, m.currentRow().data(), n);
        return;
    }
    std::vector<VARIANT> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) m.currentValue(i, values[static_cast<std::size_t>(i)]);
    visit(context, *this, m.fieldList, values.data(), n);
}

void CDaoRecordset::SetFieldValue(int index, const COleVariant& value) {
    Impl& m = *impl_;
    m.c();
    if (m.editMode == dbEditNone) raise(daoerrors::kUpdateWithoutEdit);
    const CDaoFieldInfo& f = m.fieldAt(index);
    if (f.m_lAttributes & dbAutoIncrField) raise(3164, describe(3164));
    VARIANT v = toFieldValue(f.m_nType, value);
    if (v.vt == VT_BSTR && f.m_nType == dbText && utf8Length(v.bstrVal.str()) > static_cast<std::size_t>(f.m_lSize))
        raise(daoerrors::kFieldTooSmall);
    m.buffer[static_cast<std::size_t>(index)] = std::move(v);
}

void CDaoRecordset::SetFieldValue(LPCTSTR name, const COleVariant& value) {
    impl_->c();
    SetFieldValue(impl_->fieldByName(text(name)), value);
}

void CDaoRecordset::SetFieldValue(LPCTSTR name, LPCTSTR value) {
    SetFieldValue(name, value ? COleVariant(value) : COleVariant(VARIANT()));
}

void CDaoRecordset::SetFieldValueNull(LPCTSTR name) {
    VARIANT null;
    null.vt = VT_NULL;
    SetFieldValue(name, COleVariant(null));
}

void CDaoRecordset::AddNew() {
    Impl& m = *impl_;
    m.c();
    m.requireWritable();
    m.cancel();
    m.editMode = dbEditAdd;
}

void CDaoRecordset::Edit() {
    Impl& m = *impl_;
    m.c();
    m.requireWritable();
    if (m.editMode != dbEditNone) m.cancel();
    if (m.pos == Pos::Deleted) raise(daoerrors::kRecordDeleted);
    if (m.pos != Pos::Row) raise(daoerrors::kNoCurrentRecord);
    m.rereadServed();
    m.editMode = dbEditInProgress;
}

void CDaoRecordset::Update() {
    Impl& m = *impl_;
    Connection& c = m.c();
    if (m.editMode == dbEditNone) raise(daoerrors::kUpdateWithoutEdit);
    m.requireWritable();
    const auto& fields = m.t->fields;
    // The rules SQLite does not keep: required fields and zero-length texts.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const CDaoFieldInfo& f = fields[i];
        if (f.m_lAttributes & dbAutoIncrField) continue;
        const std::optional<VARIANT>& b = m.buffer[i];
        bool null;
        if (b) {
            null = isNull(*b);
        } else if (m.editMode == dbEditAdd) {
            null = f.m_strDefaultValue.IsEmpty();
        } else {
            null = isNull(m.currentRow()[i]);
        }
        if (f.m_bRequired && null)
            raise(daoerrors::kRequiredNull, "The field '" + m.t->name + "." + f.m_strName.str() +
                                                "' cannot contain a Null value because the Required "
                                                "property for this field is set to True.");
        if (b && b->vt == VT_BSTR && b->bstrVal.IsEmpty() && !f.m_bAllowZeroLength)
            raise(daoerrors::kZeroLength,
                  "Field '" + m.t->name + "." + f.m_strName.str() + "' cannot be a zero-length string.");
    }
    std::string cols, marks;
    std::vector<const VARIANT*> binds;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!m.buffer[i]) continue;
        if (m.editMode == dbEditAdd) {
            cols += (cols.empty() ? "" : ", ") + quoteIdent(fields[i].m_strName.str());
            marks += marks.empty() ? "?" : ", ?";
        } else {
            cols += (cols.empty() ? "" : ", ") + quoteIdent(fields[i].m_strName.str()) + " = ?";
        }
        binds.push_back(&*m.buffer[i]);
    }
    WriteTransaction tx(c);
    if (m.editMode == dbEditAdd) {
        std::string sql = "INSERT INTO " + m.t->ref() +
                          (cols.empty() ? " DEFAULT VALUES" : " (" + cols + ") VALUES (" + marks + ")");
        StmtGuard q(c, sql, Op::Write);
        for (std::size_t i = 0; i < binds.size(); ++i)
            bindValue(c, q.get(), static_cast<int>(i + 1), *binds[i]);
        q.step();
        sqlite3_int64 id = sqlite3_last_insert_rowid(c.db);
        tx.commit();
        m.lastModified = id;
    } else {
        if (!cols.empty()) {
            StmtGuard q(c, "UPDATE " + m.t->ref() + " SET " + cols + " WHERE rowid = ?", Op::Write);
            for (std::size_t i = 0; i < binds.size(); ++i)
                bindValue(c, q.get(), static_cast<int>(i + 1), *binds[i]);
            sqlite3_bind_int64(q.get(), static_cast<int>(binds.size() + 1), m.rowid);
            q.step();
            if (sqlite3_changes(c.db) == 0) raise(daoerrors::kRecordDeleted);
        }
        tx.commit();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (m.buffer[i]) m.currentRow()[i] = *m.buffer[i];
        m.lastModified = m.rowid;
    }
    m.cancel();
}

void CDaoRecordset::CancelUpdate() {
    Impl& m = *impl_;
    m.c();
    if (m.editMode == dbEditNone) raise(daoerrors::kUpdateWithoutEdit);
    m.cancel();
}

void CDaoRecordset::Delete() {
    Impl& m = *impl_;
    Connection& c = m.c();
    m.requireWritable();
    if (m.editMode != dbEditNone) m.cancel();
    if (m.pos == Pos::Deleted) raise(daoerrors::kRecordDeleted);
    if (m.pos != Pos::Row) raise(daoerrors::kNoCurrentRecord);
    m.rereadServed();
    WriteTransaction tx(c);
    {
        StmtGuard q(c, "DELETE FROM " + m.t->ref() + " WHERE rowid = ?", Op::Write);
        q.bindInt(1, m.rowid);
        q.step();
        if (sqlite3_changes(c.db) == 0) raise(daoerrors::kRecordDeleted);
    }
    tx.commit();
    m.pos = Pos::Deleted;
}

int CDaoRecordset::GetEditMode() const { return impl_->editMode; }

namespace {
COleVariant bookmarkOf(sqlite3_int64 id) {
    VARIANT v;
    v.vt = VT_I8;
    v.llVal = id;
    return COleVariant(v);
}
}  // namespace

COleVariant CDaoRecordset::GetBookmark() {
    Impl& m = *impl_;
    m.c();
    if (m.table()) {
        if (m.pos != Pos::Row) raise(daoerrors::kNoCurrentRecord);
        return bookmarkOf(m.rowid);
    }
    if (m.cur < 0 || static_cast<std::size_t>(m.cur) >= m.rowCount) raise(daoerrors::kNoCurrentRecord);
    return bookmarkOf(m.cur);
}

void CDaoRecordset::SetBookmark(COleVariant bookmark) {
    Impl& m = *impl_;
    m.c();
    if (bookmark.vt != VT_I8) raise(3159, describe(3159));
    if (m.editMode != dbEditNone) m.cancel();
    if (!m.table()) {
        if (bookmark.llVal < 0 || static_cast<std::size_t>(bookmark.llVal) >= m.rowCount)
            raise(3159, describe(3159));
        m.cur = static_cast<long>(bookmark.llVal);
        return;
    }
    VARIANT id;
    id.vt = VT_I8;
    id.llVal = bookmark.llVal;
    if (!m.fetch("bookmark", [] { return std::string(" WHERE rowid = ?"); }, {id}))
        raise(3159, describe(3159));
}

COleVariant CDaoRecordset::GetLastModifiedBookmark() {
    Impl& m = *impl_;
    m.c();
    if (!m.lastModified) raise(daoerrors::kNoCurrentRecord);
    return bookmarkOf(*m.lastModified);
}
