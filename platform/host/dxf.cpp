// DXF export and import of a whole drawing.
//
// Export writes DXF R2000 (AC1015) text: header, the tables (linetypes, layers, text styles,
// applications, block records), the blocks and the model-space entities, and the root
// dictionary. The host's own entities are written as themselves; any other entity (custom
// entities, proxies) is written as the geometry its world draw produces: lines, lightweight
// polylines, circles and texts on the entity's layer. Saving as DXF (qvDxfSaveAs) writes the
// module's entities as their own records instead, with their classes in a CLASSES section
// (dxf_classes.cpp). Every text goes out encoded: control characters in caret form ("^J"), a
// caret as "^ ", and line breaks of MTEXT contents as \P.
//
// Import reads the tables' layers and text styles, the block definitions and the entities above
// (LINE, CIRCLE, LWPOLYLINE, POLYLINE with VERTEX, TEXT, MTEXT, INSERT with ATTRIB, ATTDEF,
// LEADER, those of dxf_ents.h, and the records of classes named in CLASSES that are registered)
// into an empty database; any other entity (a module's entity whose class is not registered
// too) is kept whole, with the objects of the OBJECTS section it points to (dbkept.h), and
// written back as it came, with its CLASS record when the file listed its type. A file that is
// not DXF, or is cut short, leaves the database empty.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

#include "platform/host/cmdline.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/dbents.h"
#include "platform/host/dbinternal.h"
#include "platform/host/dbsymtb.h"
#include "platform/host/dxf_ents.h"
#include "platform/host/dxf_records.h"
#include "platform/win/files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives null for an invalid id, for a slot without an object and for an object of another class.
// It does not look at the erased mark, so callers that walk live contents test isErased
// themselves.
template <class T>
T* objectAs(AcDbObjectId id) {
    return id.isValid() && id.slot()->object ? T::cast(id.slot()->object) : nullptr;
}

// An empty string stands for a null id or one that is not a symbol table record; writers test its
// first character to put a default name in its place.
const char* nameOf(AcDbObjectId id) {
    auto* rec = objectAs<AcDbSymbolTableRecord>(id);
    return rec ? rec->getName() : "";
}

// Collects the DXF text in memory, two lines to a group: the code, then the value. Nothing reaches
// the disk from here, so an export that fails halfway leaves no partial file behind.
class Writer {
public:
    explicit Writer(int precision) : precision_(precision) {}
    // Texts go out encoded (control characters in caret form), so that a value stays one line.
    void item(int code, const std::string& value) { out_ << code << "\n" << qv::dxf::encodeText(value) << "\n"; }
    void item(int code, const char* value) { item(code, std::string(value)); }
    void item(int code, int value) { item(code, std::to_string(value)); }
    // A number that is not finite is not written, only counted (nonFinite).
    void real(int code, double value) {
        // Leaving the group out makes the text incomplete, which is why the count matters:
        // writeDxf refuses the whole drawing when nonFinite is not zero.
        if (!std::isfinite(value)) {
            ++nonFinite_;
            return;
        }
        char buf[64];
        // The precision counts significant digits, not decimals: with 4, the value 1234.56 goes
        // out as 1235, and with 17 a double comes back exactly.
        std::snprintf(buf, sizeof buf, "%.*g", precision_, value);
        item(code, buf);
    }
    // The axes of a DXF point lie ten codes apart: code 11 writes x as 11, y as 21 and z as 31.
    // Record::point reads them back by the same rule.
    void point(int code, const AcGePoint3d& p) {
        real(code, p.x);
        real(code + 10, p.y);
        real(code + 20, p.z);
    }
    // Handles go out as upper case hexadecimal without leading zeros, so 255 becomes FF.
    // Importer::handleKey brings the handles of a file to the same form.
    void handle(int code, std::uint64_t h) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
        item(code, buf);
    }
    std::string text() const { return out_.str(); }
    int nonFinite() const { return nonFinite_; }

private:
    std::ostringstream out_;
    int precision_;
    int nonFinite_ = 0;
};

// The writer as the entity writers of dxf_ents.h see it.
class WriterOut : public qv::dxf::Out {
public:
    explicit WriterOut(Writer& w) : w_(w) {}
    void item(int code, const std::string& value) override { w_.item(code, value); }
    void integer(int code, int value) override { w_.item(code, value); }
    void real(int code, double value) override { w_.real(code, value); }
    void handle(int code, std::uint64_t handle) override { w_.handle(code, handle); }

private:
    // Not owned: the Writer has to outlive this adapter. In Exporter both are members, with the
    // Writer declared first.
    Writer& w_;
};

// One export of one database. run may be called once per object, since the writer keeps its text
// and the handle counter moves on; error and nonFinite tell something only after it.
class Exporter {
public:
    // asRecords: the module's entities as their own records (a drawing saved as DXF) instead of
    // the geometry they draw.
    Exporter(AcDbDatabase& db, int precision, bool asRecords = false)
        : db_(db), w_(precision), out_(w_), next_(db.handseed() + 16), asRecords_(asRecords) {}
    // Why the drawing could not be written; empty when it was.
    const std::string& error() const { return error_; }

    // Classes come before the tables and blocks that may need them, and the OBJECTS section comes
    // last. The handle seed in the header is not known until the last fresh handle is given out,
    // so a placeholder goes out first and is replaced at the end.
    std::string run() {
        w_.item(0, "SECTION");
        w_.item(2, "HEADER");
        w_.item(9, "$ACADVER");
        w_.item(1, "AC1015");
        w_.item(9, "$INSUNITS");
        w_.item(70, 1);
        w_.item(9, "$DIMSCALE");
        w_.real(40, db_.dimscale());
        w_.item(9, "$HANDSEED");
        // The offset is taken before the placeholder group is written, so it points at the group's
        // code line and not at its value.
        seedAt_ = w_.text().size();
        w_.item(5, "FFFFFFFF");
        w_.item(0, "ENDSEC");
        classes();
        tables();
        blocks();
        w_.item(0, "SECTION");
        w_.item(2, "ENTITIES");
        // The model space's entities go here; blocks writes the layout blocks without contents, so
        // none of these appears twice.
        if (auto* ms = objectAs<AcDbBlockTableRecord>(db_.modelSpaceId())) entities(*ms);
        w_.item(0, "ENDSEC");
        w_.item(0, "SECTION");
        w_.item(2, "OBJECTS");
        w_.item(0, "DICTIONARY");
        // The root dictionary has no object in the database and takes a fresh handle, which is
        // also handed to the kept objects that follow.
        const std::uint64_t root = next_++;
        w_.handle(5, root);
        w_.item(330, "0");
        w_.item(100, "AcDbDictionary");
        keptObjects(root);
        w_.item(0, "ENDSEC");
        w_.item(0, "EOF");
        std::string text = w_.text();
        char seed[32];
        std::snprintf(seed, sizeof seed, "%llX", static_cast<unsigned long long>(next_));
        // Must match, code line and line breaks included, the group written at seedAt_ above: the
        // replacement goes by offset and length and does not compare the text.
        std::string placeholder = "5\nFFFFFFFF\n";
        // next_ is now past the handles given out during the run. With next_ at 0x2A7 the group
        // becomes "5" and "2A7"; the text gets shorter, which does no harm as no other offset into
        // it is kept.
        text.replace(seedAt_, placeholder.size(), std::string("5\n") + seed + "\n");
        return text;
    }
    // After run: empty, or what holds a number that is not finite (the first entity met).
    std::string nonFinite() const {
        // The count can rise outside the entities too, through $DIMSCALE, a linetype, a text style
        // or a block's origin. No entity is named then, so the message speaks of the drawing as a
        // whole.
        return nonFiniteIn_.empty() && w_.nonFinite() != 0 ? std::string("the drawing") : nonFiniteIn_;
    }

private:
    // Kept objects are written under their own handles, so references to them from kept entities
    // still match. They have no entity or owner to pass on; the root dictionary's handle is given
    // instead.
    void keptObjects(std::uint64_t root) {
        for (const AcDbObjectId& id : db_.qvObjects()) {
            auto* o = id.isErased() ? nullptr : objectAs<AcDbKeptObject>(id);
            if (!o) continue;
            o->qvBeginRead();
            // The class records of kept records go to the CLASSES section (classes).
            if (qv::db::classRecordName(o->qvRecord()).empty())
                qv::dxf::writeKept(o->qvRecord(), id.handle(), nullptr, nullptr, db_, out_, root);
            o->qvEndRead();
        }
    }

    // The count goes out ahead of the records, so a caller gathers the table's live records first
    // and then writes exactly those.
    void tableStart(const char* name, AcDbObjectId tableId, int count) {
        w_.item(0, "TABLE");
        w_.item(2, name);
        w_.handle(5, tableId.handle());
        w_.item(330, "0");
        w_.item(100, "AcDbSymbolTable");
        w_.item(70, count);
    }
    // Serves the tables whose flags in group 70 are 0. Layers write their own head because their
    // flags carry the frozen and locked state.
    void recordStart(const char* type, const char* subclass, AcDbObjectId id, AcDbObjectId tableId) {
        w_.item(0, type);
        w_.handle(5, id.handle());
        w_.handle(330, tableId.handle());
        w_.item(100, "AcDbSymbolTableRecord");
        w_.item(100, subclass);
        w_.item(2, nameOf(id));
        w_.item(70, 0);
    }
    // Returns a copy of the ids without the erased ones. The count of a table and the loop over
    // its records both use this list, so they cannot differ; a missing table gives an empty list.
    std::vector<AcDbObjectId> live(AcDbObjectId tableId) {
        std::vector<AcDbObjectId> out;
        if (auto* t = objectAs<AcDbSymbolTable>(tableId)) {
            for (const auto& id : t->qvRecords()) {
                if (!id.isErased()) out.push_back(id);
            }
        }
        return out;
    }
    void tables() {
        w_.item(0, "SECTION");
        w_.item(2, "TABLES");
        auto ltypes = live(db_.linetypeTableId());
        tableStart("LTYPE", db_.linetypeTableId(), static_cast<int>(ltypes.size()));
        for (const auto& id : ltypes) {
            recordStart("LTYPE", "AcDbLinetypeTableRecord", id, db_.linetypeTableId());
            auto* lt = objectAs<AcDbLinetypeTableRecord>(id);
            w_.item(3, lt->comments());
            w_.item(72, 65);
            // The number of dashes precedes them. A linetype without dashes writes 0 here and no
            // 49 group at all.
            w_.item(73, static_cast<int>(lt->dashes().size()));
            w_.real(40, lt->patternLength());
            for (double d : lt->dashes()) {
                w_.real(49, d);
                w_.item(74, 0);
            }
        }
        w_.item(0, "ENDTAB");
        auto layers = live(db_.layerTableId());
        tableStart("LAYER", db_.layerTableId(), static_cast<int>(layers.size()));
        for (const auto& id : layers) {
            auto* layer = objectAs<AcDbLayerTableRecord>(id);
            w_.item(0, "LAYER");
            w_.handle(5, id.handle());
            w_.handle(330, db_.layerTableId().handle());
            w_.item(100, "AcDbSymbolTableRecord");
            w_.item(100, "AcDbLayerTableRecord");
            w_.item(2, layer->getName());
            // Frozen is bit 1 and locked is bit 4, so a layer that is both gets 5. Importer::layer
            // reads the same bits.
            w_.item(70, (layer->isFrozen() ? 1 : 0) | (layer->isLocked() ? 4 : 0));
            // An off layer is told by the sign of its colour: colour 3 switched off goes out as
            // -3. The importer takes the sign as the off state and the absolute value as the
            // colour.
            w_.item(62, layer->isOff() ? -layer->colorIndex() : layer->colorIndex());
            const char* lt = nameOf(layer->linetypeObjectId());
            // A layer whose linetype id is null would give an empty name here, which names no
            // linetype.
            w_.item(6, *lt ? lt : "Continuous");
            w_.item(290, layer->isPlottable() ? 1 : 0);
            w_.item(370, static_cast<int>(layer->lineWeight()));
        }
        w_.item(0, "ENDTAB");
        auto styles = live(db_.textStyleTableId());
        tableStart("STYLE", db_.textStyleTableId(), static_cast<int>(styles.size()));
        for (const auto& id : styles) {
            auto* style = objectAs<AcDbTextStyleTableRecord>(id);
            recordStart("STYLE", "AcDbTextStyleTableRecord", id, db_.textStyleTableId());
            w_.real(40, style->textSize());
            w_.real(41, style->xScale());
            w_.real(50, 0);
            w_.item(71, 0);
            w_.real(42, 0.2);
            w_.item(3, style->fileName());
            w_.item(4, "");
        }
        w_.item(0, "ENDTAB");
        auto apps = live(db_.regAppTableId());
        tableStart("APPID", db_.regAppTableId(), static_cast<int>(apps.size()));
        for (const auto& id : apps) recordStart("APPID", "AcDbRegAppTableRecord", id, db_.regAppTableId());
        w_.item(0, "ENDTAB");
        auto blocks = live(db_.blockTableId());
        tableStart("BLOCK_RECORD", db_.blockTableId(), static_cast<int>(blocks.size()));
        for (const auto& id : blocks) {
            w_.item(0, "BLOCK_RECORD");
            w_.handle(5, id.handle());
            w_.handle(330, db_.blockTableId().handle());
            w_.item(100, "AcDbSymbolTableRecord");
            w_.item(100, "AcDbBlockTableRecord");
            w_.item(2, nameOf(id));
        }
        w_.item(0, "ENDTAB");
        w_.item(0, "ENDSEC");
    }

    // Writes a BLOCK and ENDBLK pair for each live block record, layouts included. The pair has no
    // objects in the database, so both ends take fresh handles; group 330 ties them to the record
    // written in the BLOCK_RECORD table.
    void blocks() {
        w_.item(0, "SECTION");
        w_.item(2, "BLOCKS");
        for (const auto& id : live(db_.blockTableId())) {
            auto* rec = objectAs<AcDbBlockTableRecord>(id);
            w_.item(0, "BLOCK");
            w_.handle(5, next_++);
            w_.handle(330, id.handle());
            w_.item(100, "AcDbEntity");
            w_.item(8, "0");
            w_.item(100, "AcDbBlockBegin");
            w_.item(2, rec->getName());
            w_.item(70, 0);
            w_.point(10, rec->origin());
            w_.item(3, rec->getName());
            w_.item(1, "");
            // Layouts get an empty pair: the contents of the model space follow in the ENTITIES
            // section.
            if (!rec->isLayout()) entities(*rec);
            w_.item(0, "ENDBLK");
            w_.handle(5, next_++);
            w_.handle(330, id.handle());
            w_.item(100, "AcDbEntity");
            w_.item(8, "0");
            w_.item(100, "AcDbBlockEnd");
        }
        w_.item(0, "ENDSEC");
    }

    // Writes the live entities of one block in their stored order, each between qvBeginRead and
    // qvEndRead, and notes the first one that holds a number that is not finite.
    void entities(const AcDbBlockTableRecord& rec) {
        for (const auto& id : rec.qvEntities()) {
            if (id.isErased()) continue;
            auto* e = objectAs<AcDbEntity>(id);
            if (!e) continue;
            const int nonFinite = w_.nonFinite();
            e->qvBeginRead();
            entity(*e, id.handle(), rec.objectId());
            e->qvEndRead();
            // A count that moved since before the call means this entity had a number left out.
            // Later ones are not named, as one is enough to refuse the drawing.
            if (w_.nonFinite() != nonFinite && nonFiniteIn_.empty()) nonFiniteIn_ = "entity " + e->handleText();
        }
    }

    // Groups common to the host's entities and their followers. The subclass is null for SEQEND
    // and for the types that writeEntity completes.
    void head(const AcDbEntity& e, const char* type, std::uint64_t handle, AcDbObjectId owner, const char* subclass) {
        w_.item(0, type);
        w_.handle(5, handle);
        w_.handle(330, owner.handle());
        w_.item(100, "AcDbEntity");
        w_.item(8, e.layer());
        // 256 is colour by layer, which is also what a missing 62 group means, so it is left out.
        if (e.colorIndex() != 256) w_.item(62, e.colorIndex());
        if (subclass) w_.item(100, subclass);
    }

    // The part that TEXT, ATTDEF and ATTRIB have in common; the caller adds its own subclass and
    // groups after it.
    void text(const AcDbText& t, const char* type, std::uint64_t handle, AcDbObjectId owner) {
        head(t, type, handle, owner, "AcDbText");
        w_.point(10, t.position());
        w_.real(40, t.height());
        w_.item(1, t.textString());
        // The database holds radians and DXF text wants degrees: a quarter turn of pi/2 goes out
        // as 90. fillText turns it back.
        w_.real(50, t.rotation() * 180 / kPi);
        const char* style = nameOf(t.textStyle());
        w_.item(7, *style ? style : "Standard");
        // The alignment point has a meaning only for text that is not at its default alignment.
        // fillText likewise reads group 11 only when a mode is not zero.
        if (!t.isDefaultAlignment()) {
            w_.item(72, static_cast<int>(t.horizontalMode()));
            w_.point(11, t.alignmentPoint());
        }
    }

    // The order of the tests matters, as a cast also succeeds for a derived class: attribute
    // definitions are texts and have to be tried before AcDbText, or they would go out as plain
    // TEXT without tag and prompt. Drawing the entity is the last resort, for what no earlier
    // branch takes.
    void entity(const AcDbEntity& e, std::uint64_t handle, AcDbObjectId owner) {
        if (auto* l = AcDbLine::cast(&e)) {
            head(e, "LINE", handle, owner, "AcDbLine");
            w_.point(10, l->startPoint());
            w_.point(11, l->endPoint());
        } else if (auto* c = AcDbCircle::cast(&e)) {
            head(e, "CIRCLE", handle, owner, "AcDbCircle");
            w_.point(10, c->center());
            w_.real(40, c->radius());
        } else if (auto* p = AcDbPolyline::cast(&e)) {
            head(e, "LWPOLYLINE", handle, owner, "AcDbPolyline");
            w_.item(90, static_cast<int>(p->qvVertices().size()));
            w_.item(70, p->isClosed() ? 1 : 0);
            w_.real(38, p->elevation());
            // A vertex begins with its group 10, and its bulge follows before the next 10. The
            // importer relies on this to give a bulge to the right vertex; a missing 42 reads as
            // 0.
            for (const auto& v : p->qvVertices()) {
                w_.real(10, v.point.x);
                w_.real(20, v.point.y);
                if (v.bulge != 0) w_.real(42, v.bulge);
            }
        } else if (auto* p2 = AcDb2dPolyline::cast(&e)) {
            head(e, "POLYLINE", handle, owner, "AcDb2dPolyline");
            // Announces that records follow: the vertices are records of their own, up to the
            // SEQEND.
            w_.item(66, 1);
            // The point is a carrier for the elevation, which sits in its z (group 30); x and y
            // are 0.
            w_.point(10, AcGePoint3d(0, 0, p2->elevation()));
            bool spline = p2->polyType() == AcDb::k2dCubicSplinePoly || p2->polyType() == AcDb::k2dQuadSplinePoly;
            // Closed is bit 1 and spline is bit 4; group 75 then tells the kind. A closed cubic
            // spline gives 70 = 5 and 75 = 6, a closed quadratic one 70 = 5 and 75 = 5.
            w_.item(70, (p2->isClosed() ? 1 : 0) | (spline ? 4 : 0));
            if (spline) w_.item(75, p2->polyType() == AcDb::k2dCubicSplinePoly ? 6 : 5);
            for (auto* v : p2->qvVertices()) {
                // Vertices take fresh handles and name the polyline as their owner, not the block.
                head(*v, "VERTEX", next_++, e.objectId(), "AcDbVertex");
                w_.item(100, "AcDb2dVertex");
                w_.point(10, v->position());
                if (v->bulge() != 0) w_.real(42, v->bulge());
                // The same bits the importer tests: 16 for a control point of the spline, 8 for a
                // point of the fitted curve, 0 for an ordinary vertex.
                int flags = v->vertexType() == AcDb::k2dSplineCtlVertex ? 16 : v->vertexType() == AcDb::k2dSplineFitVertex ? 8 : 0;
                w_.item(70, flags);
            }
            // Ends the list of vertices. It takes the polyline's layer and colour and has no
            // subclass.
            head(e, "SEQEND", next_++, e.objectId(), nullptr);
        } else if (auto* def = AcDbAttributeDefinition::cast(&e)) {
            text(*def, "ATTDEF", handle, owner);
            w_.item(100, "AcDbAttributeDefinition");
            w_.item(3, def->prompt());
            w_.item(2, def->tag());
            w_.item(70, (def->isInvisible() ? 1 : 0) | (def->isConstant() ? 2 : 0));
        } else if (auto* t = AcDbText::cast(&e)) {
            text(*t, "TEXT", handle, owner);
            // The subclass marker is repeated, and the vertical mode belongs after this second
            // one; text wrote the horizontal mode after the first.
            w_.item(100, "AcDbText");
            if (!t->isDefaultAlignment()) w_.item(73, static_cast<int>(t->verticalMode()));
        } else if (auto* m = AcDbMText::cast(&e)) {
            head(e, "MTEXT", handle, owner, "AcDbMText");
            w_.point(10, m->location());
            w_.real(40, m->textHeight());
            w_.real(41, m->width());
            w_.item(71, static_cast<int>(m->attachment()));
            w_.item(72, 1);
            // Done before the cutting and before item encodes the text: line breaks left in would
            // go out in caret form instead of as \P.
            std::string contents = qv::dxf::mtextLineBreaks(m->contents());
            // Long contents are cut into 3 groups of 250 bytes, with the rest in group 1: 600
            // bytes give 250, 250 and 100, while exactly 250 stay whole in group 1. The importer
            // joins them in the same order.
            while (contents.size() > 250) {
                w_.item(3, contents.substr(0, 250));
                contents.erase(0, 250);
            }
            w_.item(1, contents);
            const char* style = nameOf(m->textStyle());
            w_.item(7, *style ? style : "Standard");
            // Written as it is held, without the change to degrees made for TEXT and INSERT. The
            // importer reads it without a change too, so both sides have to be altered together.
            w_.real(50, m->rotation());
        } else if (auto* ld = AcDbLeader::cast(&e)) {
            head(e, "LEADER", handle, owner, "AcDbLeader");
            w_.item(3, "Standard");
            w_.item(71, ld->hasArrowHead() ? 1 : 0);
            w_.item(76, ld->numVertices());
            // Each vertex goes out as 10, 20, 30 in a row. The importer takes the two groups after
            // a 10 as y and z, so nothing may come between them.
            for (int i = 0; i < ld->numVertices(); ++i) w_.point(10, ld->vertexAt(i));
        } else if (auto* r = AcDbBlockReference::cast(&e)) {
            head(e, "INSERT", handle, owner, "AcDbBlockReference");
            // One flag decides both the 66 group and the closing SEQEND, so the announcement and
            // the end of the list go together.
            bool attribs = !r->qvAttributes().empty();
            if (attribs) w_.item(66, 1);
            w_.item(2, nameOf(r->blockTableRecord()));
            w_.point(10, r->position());
            w_.real(41, r->scaleFactors().sx);
            w_.real(42, r->scaleFactors().sy);
            w_.real(43, r->scaleFactors().sz);
            w_.real(50, r->rotation() * 180 / kPi);
            for (auto* a : r->qvAttributes()) {
                if (a->isErased()) continue;
                // Attributes take fresh handles and name the block reference as their owner, in
                // the way vertices name their polyline.
                text(*a, "ATTRIB", next_++, e.objectId());
                w_.item(100, "AcDbAttribute");
                w_.item(2, a->tag());
                w_.item(70, a->isInvisible() ? 1 : 0);
            }
            if (attribs) head(e, "SEQEND", next_++, e.objectId(), nullptr);
        } else if (const char* type = qv::dxf::typeOf(e)) {
            head(e, type, handle, owner, nullptr);
            qv::dxf::writeEntity(e, out_);
        } else if (auto* kept = AcDbKeptEntity::cast(&e)) {
            const std::uint64_t ownerHandle = owner.handle();
            qv::dxf::writeKept(kept->qvRecord(), handle, &ownerHandle, &e, db_, out_);
        } else if (asRecords_ && qv::dxf::savedAsRecord(e)) {
            record(e, handle, owner);
        } else {
            drawn(e, owner);
        }
    }

    void classes();
    void record(const AcDbEntity& e, std::uint64_t handle, AcDbObjectId owner);

    // Custom entities and proxies: what they draw.
    void drawn(const AcDbEntity& e, AcDbObjectId owner) {
        // One entity may become several records or none. Each takes a fresh handle, as the
        // entity's own handle cannot stand for more than one of them.
        auto prims = qv::gi::record(const_cast<AcDbEntity*>(&e));
        for (const auto& p : prims) {
            if (p.filled) continue;  // a fill comes with its outline drawn too
            // A primitive may carry its own layer; without one it goes on the layer of the entity
            // that drew it.
            const char* layer = p.layerId.isNull() ? e.layer() : nameOf(p.layerId);
            // The counterpart of head for drawn pieces, whose layer and colour may differ from the
            // entity's. It is called once for each record, so that a path split into lines gets a
            // handle for every line.
            auto start = [&](const char* type, const char* subclass) {
                w_.item(0, type);
                w_.handle(5, next_++);
                w_.handle(330, owner.handle());
                w_.item(100, "AcDbEntity");
                w_.item(8, *layer ? layer : "0");
                // A primitive with colour 256 takes the entity's colour: on an entity with colour
                // 3 it goes out as 62 = 3. If the result is still 256, or is 0, no colour group is
                // written.
                int color = p.color == 256 ? e.colorIndex() : p.color;
                if (color != 256 && color > 0) w_.item(62, color);
                w_.item(100, subclass);
            };
            if (p.kind == qv::gi::Primitive::Kind::Circle) {
                start("CIRCLE", "AcDbCircle");
                w_.point(10, p.points[0]);
                w_.real(40, p.radius);
            } else if (p.kind == qv::gi::Primitive::Kind::Text) {
                start("TEXT", "AcDbText");
                w_.point(10, p.points[0]);
                // A height of zero or less would give a text that cannot be shown, so 0.2 takes
                // its place.
                w_.real(40, p.height > 0 ? p.height : 0.2);
                w_.item(1, p.text);
                // The direction vector becomes an angle in degrees: (0, 1) gives 90.
                w_.real(50, std::atan2(p.direction.y, p.direction.x) * 180 / kPi);
                w_.item(100, "AcDbText");
            } else if (p.points.size() >= 2) {
                // A lightweight polyline has a single elevation, so a path qualifies only if its
                // points have exactly the same z. A path of two points, or one that leaves the
                // plane, becomes lines between neighbours: four points give three lines. A path
                // with fewer than two points writes nothing.
                bool flat = true;
                for (const auto& q : p.points) flat = flat && q.z == p.points[0].z;
                if (p.points.size() == 2 || !flat) {
                    for (std::size_t i = 1; i < p.points.size(); ++i) {
                        start("LINE", "AcDbLine");
                        w_.point(10, p.points[i - 1]);
                        w_.point(11, p.points[i]);
                    }
                } else {
                    start("LWPOLYLINE", "AcDbPolyline");
                    w_.item(90, static_cast<int>(p.points.size()));
                    w_.item(70, 0);
                    w_.real(38, p.points[0].z);
                    for (const auto& q : p.points) {
                        w_.real(10, q.x);
                        w_.real(20, q.y);
                    }
                }
            }
        }
    }

    AcDbDatabase& db_;
    Writer w_;
    std::string nonFiniteIn_;
    // Declared after w_, which it refers to, since members are built in the order of their
    // declaration.
    WriterOut out_;
    // The next fresh handle, for records without an object in the database. It starts 16 above the
    // database's seed to stay clear of the handles in use, and the database's own seed is not
    // moved by an export.
    std::uint64_t next_;
    std::size_t seedAt_ = 0;
    bool asRecords_;
    // The first reason why recordGroups turned an entity down; later ones do not replace it.
    std::string error_;
};

// The classes of the entities written as their own records, each once, and those of the
// entities and objects kept whole, as the file they came from listed them. Saving as DXF always
// writes the section; an export, only when it has a class.
void Exporter::classes() {
    // Two kinds of class records are gathered: found for the module's classes written as their own
    // records, and the kept CLASS records of types kept whole. Names already taken are held in
    // names, so that no class is listed twice.
    std::vector<const AcRxClass*> found;
    std::vector<std::string> names;  // DXF names written or to write
    // The types of kept entities and kept objects. Whether a type has a class record is looked up
    // only after the objects have been walked.
    std::vector<std::string> keptTypes;
    for (const auto& blockId : live(db_.blockTableId())) {
        auto* rec = objectAs<AcDbBlockTableRecord>(blockId);
        for (const auto& id : rec->qvEntities()) {
            auto* e = id.isErased() ? nullptr : objectAs<AcDbEntity>(id);
            if (auto* kept = AcDbKeptEntity::cast(e)) {
                if (std::find(keptTypes.begin(), keptTypes.end(), kept->qvType()) == keptTypes.end())
                    keptTypes.push_back(kept->qvType());
            } else if (e && asRecords_ && qv::dxf::savedAsRecord(*e) &&
                       std::find(found.begin(), found.end(), e->isA()) == found.end()) {
                // Goes by the class object, so many entities of one class add it once.
                found.push_back(e->isA());
                names.push_back(e->isA()->dxfName());
            }
        }
    }
    // Holds copies of the groups, so they stay usable after the object's read is closed. With two
    // records of one name the first stays, as emplace does not replace.
    std::map<std::string, std::vector<qv::db::KeptGroup>> classRecords;  // by DXF name
    for (const AcDbObjectId& id : db_.qvObjects()) {
        auto* o = id.isErased() ? nullptr : objectAs<AcDbKeptObject>(id);
        if (!o) continue;
        o->qvBeginRead();
        const qv::db::KeptRecord& r = o->qvRecord();
        // A kept object is either a class record, filed under the name it describes, or an object
        // whose own type may need a class record.
        if (std::string name = qv::db::classRecordName(r); !name.empty()) classRecords.emplace(name, r.groups);
        else if (std::find(keptTypes.begin(), keptTypes.end(), r.type) == keptTypes.end()) keptTypes.push_back(r.type);
        o->qvEndRead();
    }
    // Pointers into classRecords, which must not lose entries until the section is written.
    std::vector<const std::vector<qv::db::KeptGroup>*> keptClasses;
    for (const auto& type : keptTypes) {
        auto it = classRecords.find(type);
        // A type without a kept class record is skipped. So is one whose name a registered class
        // has already taken, as that class writes its own record below.
        if (it == classRecords.end() || std::find(names.begin(), names.end(), type) != names.end()) continue;
        names.push_back(type);
        keptClasses.push_back(&it->second);
    }
    if (!asRecords_ && names.empty()) return;
    w_.item(0, "SECTION");
    w_.item(2, "CLASSES");
    for (const auto* groups : keptClasses) {
        w_.item(0, "CLASS");
        for (const auto& g : *groups) w_.item(g.code, g.value);
    }
    for (const AcRxClass* cls : found) {
        w_.item(0, "CLASS");
        w_.item(1, cls->dxfName());
        // Both names are needed on the way back: the importer files the record by the DXF name in
        // group 1 and looks up the registered class by the name in group 2.
        w_.item(2, cls->name());
        w_.item(3, cls->appName());
        w_.item(90, cls->proxyFlags());
        w_.item(280, 0);
        w_.item(281, 1);
    }
    w_.item(0, "ENDSEC");
}

// Writes an entity of the module under its own handle. The groups are gathered before the first
// line goes out, so one that fails leaves nothing in the text; the reason in error_ then makes
// writeDxf refuse the drawing.
void Exporter::record(const AcDbEntity& e, std::uint64_t handle, AcDbObjectId owner) {
    std::vector<qv::dxf::OutGroup> groups;
    std::string why;
    if (!qv::dxf::recordGroups(e, groups, why)) {
        if (error_.empty()) error_ = why;
        return;
    }
    w_.item(0, e.isA()->dxfName());
    w_.handle(5, handle);
    w_.handle(330, owner.handle());
    for (const auto& g : groups) {
        // Reals go through real, which gives them the export's precision and counts those that are
        // not finite; the other values are ready as text.
        if (g.isReal) w_.real(g.code, g.real);
        else w_.item(g.code, g.text);
    }
}

// --- import ------------------------------------------------------------------------------------------

using qv::dxf::Group;

// An entity's groups from its 0 group up to the next.
struct Record {
    std::string type;
    // Without the 0 group, whose value is held in type. The order is that of the file, which
    // matters where codes repeat.
    std::vector<Group> groups;
    // Gives the first group with the code. Where a code repeats, as 10 in LWPOLYLINE or 3 in
    // MTEXT, the reader has to walk groups itself.
    const Group* find(int code) const {
        for (const auto& g : groups) {
            if (g.code == code) return &g;
        }
        return nullptr;
    }
    double real(int code, double fallback = 0) const { auto* g = find(code); return g ? g->real() : fallback; }
    int integer(int code, int fallback = 0) const { auto* g = find(code); return g ? g->integer() : fallback; }
    std::string text(int code) const { auto* g = find(code); return g ? g->value : ""; }
    // Axes that are missing read as 0, so a point given without z lies in the plane z = 0.
    AcGePoint3d point(int code) const { return AcGePoint3d(real(code), real(code + 10), real(code + 20)); }
};

// Group codes whose values are reals (coordinates, distances, angles, scales).
bool isRealCode(int code) {
    // Used to turn down numbers that are not finite while reading: 40 and 1010 are in the ranges,
    // while 62 and 70 hold integers and are not.
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

// *Model_Space, *Paper_Space, *Paper_Space0 ... ($MODEL_SPACE in old files): the anonymous
// blocks of dimensions, groups of hatches and the like (*D1, *U2, *X3) are blocks as any other.
bool isLayoutBlock(const std::string& name) {
    // Compares a prefix without regard to case: "*PAPER_SPACE0" matches "*Paper_Space", while
    // "*D1" matches nothing. The casts are needed because toupper is not defined for negative
    // character values.
    auto starts = [&](const char* prefix) {
        std::size_t n = std::strlen(prefix);
        if (name.size() < n) return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
                return false;
        }
        return true;
    };
    return starts("*Model_Space") || starts("*Paper_Space") || starts("$Model_Space") || starts("$Paper_Space");
}

// Group codes are often padded with spaces on the left, and a carriage return stays at the end of
// lines from files with CR LF breaks. A line of nothing but blanks gives an empty string.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// A value line as its group holds it: a text keeps its spaces and is decoded; other values are
// trimmed.
std::string textValue(int code, std::string line) {
    // The value of a 0 group is compared with names such as SECTION, so it is trimmed even if its
    // code counts as text.
    if (code == 0 || !qv::dxf::isTextCode(code)) return trim(std::move(line));
    // Takes off one carriage return and nothing else, since trailing spaces belong to the text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return qv::dxf::decodeText(line);
}

// One import into one database. The file is first split into records; then the sections are walked
// in order, and what may point forward (block names, handles, fields of the module's entities) is
// set aside and resolved at the end.
class Importer {
public:
    explicit Importer(AcDbDatabase& db) : db_(db) {}

    // False comes with a reason in error. Up to the EOF check the database is untouched; after it
    // a failure leaves a partly built drawing, which dxfIn clears.
    bool run(std::istream& in, std::string& error) {
        std::vector<Record> records;
        std::string codeLine, valueLine;
        bool sawEof = false;
        while (std::getline(in, codeLine)) {
            if (!std::getline(in, valueLine)) {
                error = "the file is cut short";
                return false;
            }
            char* end = nullptr;
            std::string c = trim(codeLine);
            long code = std::strtol(c.c_str(), &end, 10);
            // The whole line must be a number: "12a" stops at the letter. The test for an empty
            // line is needed on its own, because strtol ends at the terminator there as well.
            if (c.empty() || *end != '\0') {
                error = "not a DXF file (bad group code \"" + qv::files::excerpt(c) + "\")";
                return false;
            }
            Group g{static_cast<int>(code), textValue(static_cast<int>(code), valueLine)};
            // Checked for every real of the file before anything is built, so the code below can
            // use the numbers without testing them again.
            if (isRealCode(g.code) && !std::isfinite(g.real())) {
                error = "a number that is not finite (\"" + qv::files::excerpt(g.value) + "\", group code " +
                        std::to_string(g.code) + ")";
                return false;
            }
            if (g.code == 0) {
                // Starts a new record; the groups that follow are added to it. Groups ahead of the
                // first 0 group belong to no record and are dropped.
                records.push_back(Record{g.value, {}});
                if (g.value == "EOF") sawEof = true;
            } else if (!records.empty()) {
                records.back().groups.push_back(g);
            }
        }
        if (!sawEof) {
            error = records.empty() ? "not a DXF file" : "the file is cut short (no EOF)";
            return false;
        }
        // Layers, styles and the model space are looked up in these tables, so they have to exist
        // first. Building them this late keeps the database empty for a file already turned down.
        db_.qvBuildTables(true);
        std::string section;
        AcDbObjectId block;  // the block being defined, null outside BLOCK/ENDBLK
        // entity may move i past the followers it has read, such as the vertices of a polyline,
        // and the loop goes on after the last one used.
        for (std::size_t i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            if (r.type == "SECTION") {
                section = r.text(2);
                continue;
            }
            if (r.type == "ENDSEC") {
                section.clear();
                continue;
            }
            if (section == "CLASSES") {
                // Keeps the index of the record under its DXF name; if a name comes twice, the
                // later record counts.
                if (r.type == "CLASS") classes_[r.text(1)] = i;
            } else if (section == "TABLES") {
                if (r.type == "LAYER") layer(r);
                else if (r.type == "STYLE") style(r);
            } else if (section == "BLOCKS") {
                // A null block, given for layouts and blocks without a name, makes the records up
                // to ENDBLK pass unread.
                if (r.type == "BLOCK") block = beginBlock(r);
                else if (r.type == "ENDBLK") block = AcDbObjectId::kNull;
                else if (!block.isNull()) i = entity(records, i, block);
            } else if (section == "ENTITIES") {
                i = entity(records, i, db_.modelSpaceId());
            } else if (section == "OBJECTS") {
                // Only noted for now: which objects are worth keeping depends on the kept
                // entities, known when the walk is over.
                objectRecords_.push_back(i);
            }
        }
        // Has to come before keepClasses, which uses the handles and the object types recorded
        // here.
        keepObjects(records);
        keepClasses(records);
        // A block may be inserted before its own definition appears in the file, so names are
        // looked up now. A name that no block has leaves the reference without one.
        for (auto& [ref, name] : pendingInserts_) {
            AcDbObjectId id;
            objectAs<AcDbBlockTable>(db_.blockTableId())->getAt(name.c_str(), id);
            if (!id.isNull()) ref->setBlockTableRecord(id);
        }
        // The module's entities read their fields once every object they may name exists.
        std::string fault;
        // Turns a handle of the file into the id of the object made from it; a handle that no
        // object came from gives a null id.
        auto toId = [this](std::uint64_t h) {
            auto it = byHandle_.find(qv::dxf::handleText(h));
            return it == byHandle_.end() ? AcDbObjectId::kNull : it->second;
        };
        // After the first fault the remaining entities are not read, but the loop still ends
        // normally so that the closing below is reached.
        for (auto& [e, at] : pendingRecords_) {
            if (fault.empty() && !qv::dxf::readRecord(*e, records[at].groups, toId, fault) && fault.empty())
                fault = "an entity could not be read";
            // The layer and colour of the groups hold: one kept whole meanwhile and given others
            // wrote them there only.
            if (fault.empty()) {
                common(e, records[at]);
                // common leaves the colour alone when there is no 62 group, so by layer is set
                // here explicitly.
                if (!records[at].find(62)) e->setColorIndex(256, false);
            }
        }
        // Comes after the pending inserts, since until then the references do not point to their
        // blocks.
        if (fault.empty()) fault = qv::db::blockNestingFault(db_);
        // Entities stay open from append until here because the steps above still change them.
        // They are closed on failure too.
        for (AcDbEntity* e : made_) e->close();
        if (!fault.empty()) {
            error = fault;
            return false;
        }
        return true;
    }

private:
    // Takes over rec: it either goes into the table or is deleted, and a caller must not touch it
    // afterwards. If the name is taken, the record already there stays as it is and its id is
    // returned; an empty name gives a null id.
    AcDbObjectId record(AcDbObjectId tableId, AcDbSymbolTableRecord* rec, const std::string& name) {
        auto* table = objectAs<AcDbSymbolTable>(tableId);
        AcDbObjectId id;
        if (name.empty() || rec->setName(name.c_str()) != Acad::eOk || table->has(name.c_str())) {
            delete rec;
            if (!name.empty()) table->getAt(name.c_str(), id);
            return id;
        }
        // The id comes from adding the record to the database; linking then enters that id in the
        // table.
        id = db_.qvAdd(rec, tableId);
        table->qvLink(id);
        return id;
    }
    // Remembers which object a handle of the file became.
    void mapHandle(const std::string& handle, AcDbObjectId id) {
        // The first object to claim a handle keeps it. Empty handles and null ids are passed over,
        // so callers need not test them.
        if (handle.empty() || id.isNull()) return;
        byHandle_.emplace(handleKey(handle), id);
    }
    void layer(const Record& r) {
        auto* rec = new AcDbLayerTableRecord();
        int color = r.integer(62, 7);
        // The sign tells only the off state, so the absolute value is used: -3 gives an off layer
        // with colour 3, 300 is brought down to 255 and 0 becomes 7.
        rec->setColorIndex(static_cast<Adesk::UInt16>(std::abs(color) ? std::min(255, std::abs(color)) : 7));
        rec->setIsOff(color < 0);
        rec->setIsLocked(r.integer(70) & 4);
        rec->setIsFrozen(r.integer(70) & 1);
        AcDbObjectId id = record(db_.layerTableId(), rec, r.text(2));
        mapHandle(r.text(5), id);
        // Reached through the id and not through rec, which record may have deleted.
        if (auto* o = objectAs<AcDbObject>(id)) o->close();
    }
    void style(const Record& r) {
        auto* rec = new AcDbTextStyleTableRecord();
        rec->setFileName(r.text(3).c_str());
        rec->setTextSize(std::max(0.0, r.real(40)));
        AcDbObjectId id = record(db_.textStyleTableId(), rec, r.text(2));
        mapHandle(r.text(5), id);
        if (auto* o = objectAs<AcDbObject>(id)) o->close();
    }
    // Returns the block the following entities go into, or null when they are to be passed over.
    AcDbObjectId beginBlock(const Record& r) {
        std::string name = r.text(2);
        if (name.empty() || isLayoutBlock(name)) {  // layouts have no contents here
            AcDbObjectId layout;
            if (!name.empty()) objectAs<AcDbBlockTable>(db_.blockTableId())->getAt(name.c_str(), layout);
            // Group 330 of a BLOCK is the handle of its block record. Mapping it to the layout
            // here lets references to the file's own layout record find it.
            mapHandle(r.text(330), layout);
            return AcDbObjectId::kNull;
        }
        auto* rec = new AcDbBlockTableRecord();
        rec->setOrigin(r.point(10));
        AcDbObjectId id = record(db_.blockTableId(), rec, name);
        mapHandle(r.text(330), id);
        if (auto* o = objectAs<AcDbObject>(id)) o->close();
        return id;
    }
    // An entity may name a layer the LAYER table did not list; such a layer is made with default
    // properties. Where no layer can be made of the name, as with an empty one, the entity goes on
    // layer 0.
    AcDbObjectId layerNamed(const std::string& name) {
        AcDbObjectId id;
        if (auto* t = objectAs<AcDbSymbolTable>(db_.layerTableId())) {
            if (t->getAt(name.c_str(), id) != Acad::eOk) {
                auto* rec = new AcDbLayerTableRecord();
                id = record(db_.layerTableId(), rec, name);
                if (auto* o = objectAs<AcDbObject>(id)) o->close();
            }
        }
        return id.isNull() ? db_.layerZero() : id;
    }
    // Gives a null id for an unknown style and does not make one; on export such a text is written
    // with the style Standard.
    AcDbObjectId styleNamed(const std::string& name) {
        AcDbObjectId id;
        if (auto* t = objectAs<AcDbSymbolTable>(db_.textStyleTableId())) t->getAt(name.c_str(), id);
        return id;
    }
    // Layer and colour, for entities and attributes alike. Without group 8 the layer is 0; a
    // colour outside 0 to 256 is brought to the nearer end, so 300 becomes 256.
    void common(AcDbEntity* e, const Record& r) {
        e->setLayer(layerNamed(r.find(8) ? r.text(8) : "0"), false);
        if (r.find(62)) e->setColorIndex(static_cast<Adesk::UInt16>(std::clamp(r.integer(62), 0, 256)), false);
    }
    void fillText(AcDbText* t, const Record& r) {
        t->setPosition(r.point(10));
        // A height of zero or less is ignored and the text keeps the height it was made with.
        if (r.real(40) > 0) t->setHeight(r.real(40));
        t->setTextString(r.text(1).c_str());
        t->setRotation(r.real(50) * kPi / 180);
        t->setTextStyle(styleNamed(r.text(7)));
        // The vertical mode stands in 74 for attributes and in 73 for TEXT, so 73 is read when
        // there is no 74. A TEXT with 72 = 1 and 73 = 2 gives h = 1 and v = 2.
        int h = r.integer(72), v = r.integer(74, r.integer(73));
        if (h || v) {
            // Clamped before the cast, so that a value from the file cannot become a mode the
            // enumeration does not have: 9 becomes 5.
            t->setHorizontalMode(static_cast<AcDb::TextHorzMode>(std::clamp(h, 0, 5)));
            t->setVerticalMode(static_cast<AcDb::TextVertMode>(std::clamp(v, 0, 3)));
            t->setAlignmentPoint(r.point(11));
        }
    }
    // Hands the entity to the database and links it at the end of the block. It is left open and
    // remembered in made_, to be closed at the end of run.
    void append(AcDbEntity* e, AcDbObjectId owner) {
        auto* rec = objectAs<AcDbBlockTableRecord>(owner);
        AcDbObjectId id = db_.qvAdd(e, owner);
        rec->qvLink(id);
        made_.push_back(e);
    }
    // Reads the entity at records[i] (with its VERTEX/ATTRIB followers); returns the last index
    // it used.
    std::size_t entity(const std::vector<Record>& records, std::size_t i, AcDbObjectId owner) {
        const Record& r = records[i];
        AcDbEntity* e = nullptr;
        if (r.type == "LINE") {
            e = new AcDbLine(r.point(10), r.point(11));
        } else if (r.type == "CIRCLE") {
            // A radius of zero, a negative one or a missing one becomes 1e-9, so the circle's
            // radius stays positive.
            e = new AcDbCircle(r.point(10), AcGeVector3d::kZAxis, std::max(1e-9, r.real(40)));
        } else if (r.type == "LWPOLYLINE") {
            auto* p = new AcDbPolyline();
            unsigned n = 0;
            for (std::size_t g = 0; g < r.groups.size(); ++g) {
                if (r.groups[g].code == 10) {
                    double x = r.groups[g].real(), y = 0, bulge = 0;
                    // Looks for y and bulge up to the next 10. Groups 10 1, 20 2, 42 0.5, 10 3, 20
                    // 4 give the vertex (1, 2) with bulge 0.5 and the vertex (3, 4) with bulge 0.
                    for (std::size_t k = g + 1; k < r.groups.size() && r.groups[k].code != 10; ++k) {
                        if (r.groups[k].code == 20) y = r.groups[k].real();
                        if (r.groups[k].code == 42) bulge = r.groups[k].real();
                    }
                    p->addVertexAt(n++, AcGePoint2d(x, y), bulge);
                }
            }
            p->setClosed(r.integer(70) & 1);
            p->setElevation(r.real(38));
            e = p;
        } else if (r.type == "POLYLINE") {
            auto* p = new AcDb2dPolyline();
            if (r.integer(70) & 1) p->makeClosed();
            p->setElevation(r.real(30));
            std::size_t k = i + 1;
            for (; k < records.size() && records[k].type == "VERTEX"; ++k) {
                auto* v = new AcDb2dVertex(records[k].point(10), records[k].real(42));
                int flags = records[k].integer(70);
                // If both bits are set, the control point wins.
                v->qvSetType(flags & 16 ? AcDb::k2dSplineCtlVertex : flags & 8 ? AcDb::k2dSplineFitVertex : AcDb::k2dVertex);
                p->appendVertex(v);
            }
            if (r.integer(70) & 4) p->qvSetPolyType(r.integer(75) == 5 ? AcDb::k2dQuadSplinePoly : AcDb::k2dCubicSplinePoly);
            // A SEQEND is used up with its polyline; without one the last vertex is the last
            // record used. A POLYLINE at 10 with two vertices and a SEQEND returns 13, and without
            // the SEQEND 12, so that the record after it is still read.
            if (k < records.size() && records[k].type == "SEQEND") i = k;
            else i = k - 1;
            e = p;
        } else if (r.type == "TEXT") {
            auto* t = new AcDbText();
            fillText(t, r);
            e = t;
        } else if (r.type == "ATTDEF") {
            auto* d = new AcDbAttributeDefinition();
            fillText(d, r);
            d->setTag(r.text(2).c_str());
            d->setPrompt(r.text(3).c_str());
            d->setConstant(r.integer(70) & 2);
            d->setInvisible(r.integer(70) & 1);
            e = d;
        } else if (r.type == "MTEXT") {
            auto* m = new AcDbMText();
            std::string contents;
            // The 3 groups are the leading pieces in order and group 1 is the end, wherever it
            // stands among them.
            for (const auto& g : r.groups) {
                if (g.code == 3) contents += g.value;
            }
            contents += r.text(1);
            m->setContents(contents.c_str());
            m->setLocation(r.point(10));
            if (r.real(40) > 0) m->setTextHeight(r.real(40));
            m->setWidth(std::max(0.0, r.real(41)));
            m->setAttachment(static_cast<AcDbMText::AttachmentPoint>(std::clamp(r.integer(71, 1), 1, 9)));
            m->setRotation(r.real(50));
            m->setTextStyle(styleNamed(r.text(7)));
            e = m;
        } else if (r.type == "LEADER") {
            auto* l = new AcDbLeader();
            for (std::size_t g = 0; g < r.groups.size(); ++g) {
                // Takes the two groups right after a 10 as y and z, in the order the exporter
                // writes them; the bound keeps the reads inside the record.
                if (r.groups[g].code == 10 && g + 2 < r.groups.size())
                    l->appendVertex(AcGePoint3d(r.groups[g].real(), r.groups[g + 1].real(), r.groups[g + 2].real()));
            }
            e = l;
        } else if (r.type == "INSERT") {
            auto* ref = new AcDbBlockReference();
            ref->setPosition(r.point(10));
            // A missing scale factor means 1; the usual fallback of 0 would flatten the block.
            ref->setScaleFactors(AcGeScale3d(r.real(41, 1), r.real(42, 1), r.real(43, 1)));
            ref->setRotation(r.real(50) * kPi / 180);
            std::size_t k = i + 1;
            for (; k < records.size() && records[k].type == "ATTRIB"; ++k) {
                auto* a = new AcDbAttribute();
                fillText(a, records[k]);
                a->setTag(records[k].text(2).c_str());
                common(a, records[k]);
                ref->appendAttribute(a);
            }
            // The SEQEND is used up only if attributes came before it. Attributes without a SEQEND
            // leave i at the INSERT; run then meets them again, and other leaves them out.
            if (k < records.size() && records[k].type == "SEQEND" && k > i + 1) i = k;
            pendingInserts_.emplace_back(ref, r.text(2));
            e = ref;
        } else if (auto it = classes_.find(r.type); it != classes_.end()) {
            // An entity of a class of the module: read when the class is there, kept whole otherwise.
            const AcRxClass* cls = acrxClassDictionary->classAt(records[it->second].text(2));
            // Made only if the class is registered, has an application name and bears the DXF name
            // of this record. A class found by name alone might write its fields under another
            // type.
            AcRxObject* made =
                cls && *cls->appName() != '\0' && std::string(cls->dxfName()) == r.type ? cls->create() : nullptr;
            e = AcDbEntity::cast(made);
            // An object that is not an entity is deleted, and e stays null so that other keeps the
            // record whole. A real one gets its fields at the end of run, when the handles it
            // names can be resolved.
            if (e == nullptr) delete made;
            else pendingRecords_.emplace_back(e, i);
        }
        // Also reached when a class was listed but no entity could be made from it.
        if (!e) e = other(r);
        if (e) {
            common(e, r);
            append(e, owner);
            // Comes after append, since the entity has no id until the database has it.
            mapHandle(r.text(5), e->objectId());
        }
        return i;
    }

    // --- the entities of dxf_ents.h, and the records kept whole ---------------------------------
    static std::string handleKey(std::string h) {
        for (auto& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // "00a3" becomes "A3". For a handle of zeros only, the search finds nothing, and min
        // limits the erasure to the length, which leaves an empty key.
        h.erase(0, std::min(h.find_first_not_of('0'), h.size()));
        return h;
    }
    // A record of another type: its host entity, or the record kept whole. The followers of an
    // entity that came without it are left out.
    AcDbEntity* other(const Record& r) {
        // A record without a type is no entity at all: there is nothing to keep.
        if (r.type.empty() || r.type == "SEQEND" || r.type == "VERTEX" || r.type == "ATTRIB" || r.type == "EOF")
            return nullptr;
        std::string why;
        // The reason a record could not be read is not passed on: the record is kept whole
        // instead, and the import goes on.
        if (AcDbEntity* e = qv::dxf::readEntity(r.type, r.groups, why)) return e;
        auto* kept = new AcDbKeptEntity(qv::dxf::keptRecord(r.type, r.groups, true));
        kept_.push_back(kept);
        ++keptTypes_[r.type];
        return kept;
    }
    // The objects the kept entities point to (and those they point to in turn) are kept too;
    // then every reference of a kept record finds its object.
    void keepObjects(const std::vector<Record>& records) {
        // Finds the record of an object by its handle. Objects without a handle cannot be pointed
        // to and are left out.
        std::map<std::string, std::size_t> objectAt;
        for (std::size_t k : objectRecords_) {
            if (!records[k].text(5).empty()) objectAt.emplace(handleKey(records[k].text(5)), k);
        }
        // Records whose pointers are still to be followed; the list starts with the kept entities
        // and grows with each object found. The pointers go to records inside the kept entities
        // and objects, so growing the list does not disturb them.
        std::vector<qv::db::KeptRecord*> todo;
        for (auto* e : kept_) todo.push_back(&e->qvMutableRecord());
        std::vector<qv::db::KeptRecord*> all = todo;
        while (!todo.empty()) {
            qv::db::KeptRecord* rec = todo.back();
            todo.pop_back();
            for (const auto& g : rec->groups) {
                // Codes 330 to 339 are not followed, so an object's link back to its owner does
                // not pull the owner in.
                const bool points = (g.code >= 340 && g.code <= 369) || g.code == 480 || g.code == 481;
                auto at = points ? objectAt.find(handleKey(g.value)) : objectAt.end();
                // An object already in byHandle_ is not taken again. Since an object is entered
                // there before its own pointers are followed, two objects that point to each other
                // end the walk instead of repeating it.
                if (at == objectAt.end() || byHandle_.count(at->first)) continue;
                const Record& r = records[at->second];
                if (r.type.empty()) continue;
                auto* o = new AcDbKeptObject(qv::dxf::keptRecord(r.type, r.groups, false));
                byHandle_.emplace(at->first, db_.qvAdd(o, AcDbObjectId::kNull));
                keptObjects_.push_back(o);
                keptObjectTypes_.insert(r.type);
                todo.push_back(&o->qvMutableRecord());
                all.push_back(todo.back());
            }
        }
        // A second pass, because a reference may lead to an object found later in the walk. A
        // handle without an object here leaves the group's ref unset.
        for (auto* rec : all) {
            for (auto& g : rec->groups) {
                if (!qv::db::isReferenceCode(g.code)) continue;
                auto it = byHandle_.find(handleKey(g.value));
                if (it != byHandle_.end()) g.ref = it->second;
            }
        }
        for (auto* o : keptObjects_) o->close();
    }

    // A module's entity kept whole (its class is not registered) names objects in its
    // drawing-file record by the file's handles: from now on by their handles here, which the
    // writers give them. Its CLASS record is kept too, to be written back with it.
    void keepClasses(const std::vector<Record>& records) {
        for (auto* e : kept_) {
            // Applies to types the file listed in CLASSES; records of other kept types are left as
            // keepObjects made them.
            if (!classes_.count(e->qvType())) continue;
            qv::dxf::remapKeptRecord(e->qvMutableRecord(), [this](std::uint64_t h) -> std::uint64_t {
                auto it = byHandle_.find(qv::dxf::handleText(h));
                return it == byHandle_.end() ? 0 : it->second.handle();
            });
        }
        // A class record is kept if at least one entity or object of its type was kept. It is
        // stored as a kept object, where Exporter::classes finds it again.
        for (const auto& [name, at] : classes_) {
            if (!keptTypes_.count(name) && !keptObjectTypes_.count(name)) continue;
            auto* o = new AcDbKeptObject(qv::dxf::keptRecord("CLASS", records[at].groups, false));
            db_.qvAdd(o, AcDbObjectId::kNull);
            o->close();
        }
    }

public:
    // What was kept but is not drawn, for the command line: "" when nothing was.
    std::string keptSummary() const {
        // Counts entities only, by type in alphabetical order: one AAA and two BBB give "3
        // entities kept but not drawn (1 AAA, 2 BBB)" and the closing words.
        std::size_t total = 0;
        std::string types;
        for (const auto& [type, n] : keptTypes_) {
            total += n;
            types += (types.empty() ? "" : ", ") + std::to_string(n) + " " + type;
        }
        if (total == 0) return "";
        return std::to_string(total) + (total == 1 ? " entity" : " entities") + " kept but not drawn (" + types +
               "): saved and exported as they came.";
    }

private:

    AcDbDatabase& db_;
    // The entities put into blocks, still open until the end of run. The database owns them; this
    // list only closes them.
    std::vector<AcDbEntity*> made_;
    // Block references with the names of their blocks, to be looked up when every block is
    // defined.
    std::vector<std::pair<AcDbBlockReference*, std::string>> pendingInserts_;
    std::map<std::string, AcDbObjectId> byHandle_;  // handles of the file (upper case, no leading 0s)
    std::vector<std::size_t> objectRecords_;        // the records of the OBJECTS section
    std::vector<AcDbKeptEntity*> kept_;
    std::vector<AcDbKeptObject*> keptObjects_;
    std::map<std::string, std::size_t> keptTypes_;
    std::set<std::string> keptObjectTypes_;
    std::map<std::string, std::size_t> classes_;  // DXF name -> its CLASS record
    // The index refers to the records inside run, so the list has no use after it.
    std::vector<std::pair<AcDbEntity*, std::size_t>> pendingRecords_;  // entity, its record
};

}  // namespace

namespace {

// The common part of export and save. The whole text is made and checked before the file is
// touched, so a drawing that cannot be written leaves an existing file as it was.
Acad::ErrorStatus writeDxf(AcDbDatabase& db, const char* fileName, int precision, bool asRecords, std::string& error) {
    if (fileName == nullptr || *fileName == '\0') return Acad::eInvalidInput;
    // A double needs at most 17 significant digits to be restored exactly, and fewer than 1 makes
    // no number; other values are brought into that range.
    Exporter exporter(db, std::clamp(precision, 1, 17), asRecords);
    std::string text = exporter.run();
    if (std::string holder = exporter.nonFinite(); !holder.empty()) {
        error = std::string(fileName) + ": " + holder + " holds a number that is not finite";
        return Acad::eInvalidInput;
    }
    if (!exporter.error().empty()) {
        error = exporter.error();
        return Acad::eFilerError;
    }
    if (!qv::db::writeFileAtomically(fileName, {text}, error)) return Acad::eFileAccessErr;
    return Acad::eOk;
}

}  // namespace

// A plain export leaves the drawing's own file name alone. The last error text is replaced only
// when there is a new one, which an empty file name does not give.
Acad::ErrorStatus AcDbDatabase::dxfOut(const char* fileName, int precision) {
    std::string error;
    Acad::ErrorStatus es = writeDxf(*this, fileName, precision, false, error);
    if (es != Acad::eOk && !error.empty()) lastFileError_ = error;
    return es;
}

Acad::ErrorStatus AcDbDatabase::qvDxfSaveAs(const char* fileName, int precision) {
    std::string error;
    Acad::ErrorStatus es = writeDxf(*this, fileName, precision, true, error);
    if (es != Acad::eOk) {
        if (!error.empty()) lastFileError_ = error;
        return es;
    }
    // The drawing now belongs to the new file, but only after a successful write; on failure it
    // keeps its former name.
    fileName_ = fileName;
    return es;
}

Acad::ErrorStatus AcDbDatabase::dxfIn(const char* fileName) {
    if (fileName == nullptr) return Acad::eInvalidInput;
    // Even the tables must not exist yet, since the importer builds them itself.
    if (!objects_.empty()) return Acad::eNotApplicable;
    std::string error;
    // This descriptor serves to report why a file cannot be opened and is closed again; the
    // reading goes through the stream below.
    int fd = qv::files::openForReading(fileName, error);
    if (fd < 0) {
        lastFileError_ = error;
        return errno == ENOENT ? Acad::eFileNotFound : Acad::eFileAccessErr;
    }
    ::close(fd);
    // Binary mode leaves line ends as they are in the file; trim and textValue take off the
    // carriage returns.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        lastFileError_ = std::string(fileName) + ": " + qv::files::reason(errno);
        return Acad::eFileAccessErr;
    }
    Importer importer(*this);
    if (!importer.run(in, error)) {
        // Removes what a failed import had already built. The importer still holds pointers to
        // those entities, so it must not be used after this.
        qvClear();
        lastFileError_ = std::string(fileName) + ": " + error;
        return Acad::eDxfReadAborted;
    }
    if (std::string kept = importer.keptSummary(); !kept.empty()) acutPrintf("\n%s\n", kept.c_str());
    fileName_ = fileName;
    return Acad::eOk;
}
