/*
 * Keeps what every one-line device shares: the project row it stands for (kind_ and index_), the
 * ids of the feeders entering and leaving it, and its labels with their style. Feeders are held by
 * id only, and a move of the device reaches their ends through one installed hook, so this code
 * never opens a feeder itself. Labels are owned by the device, and their texts are worked out
 * again from the project tables by updateTextFieldValues. Drawing fields have one fixed order, so
 * dwgOutFields and dwgInFields have to change together, with kVersion telling the formats apart.
 */
#include "oneline/oneLineDevice.h"

#include <cstdlib>

#include "database/ProjectDatabase.h"
#include "database/tables/tblCircuit.h"
#include "database/tables/tblEquL.h"
#include "database/tables/tblPanel.h"
#include "host/application.h"
#include "host/geometry_utils.h"
#include "oneline/oneLineClass.h"
#include "oneline/oneLineFiling.h"
#include "oneline/oneLineRecord.h"
#include "platform/host/cmdline.h"
#include "platform/host/dbsymtb.h"

QV_ONELINE_CLASS_MEMBERS(oneLineDevice, AcDbEntity, "QV_ELECONELINEDEVICE")

namespace {

// One hook serves all devices, and setting it again replaces the earlier one. While it is null,
// subTransformBy changes the labels but leaves the feeder ends where they are.
OneLineFeederEndHook g_feederEndHook = nullptr;

}  // namespace

void setOneLineFeederEndHook(OneLineFeederEndHook hook) {
    g_feederEndHook = hook;
}
OneLineFeederEndHook getOneLineFeederEndHook() {
    return g_feederEndHook;
}

oneLineDevice::oneLineDevice() = default;

// The label pointers belong to the device and go with it. The feeders are only ids here, so they
// are not touched.
oneLineDevice::~oneLineDevice() {
    clearLabelList(labels_);
}

// --- host operations -----------------------------------------------------------------------------

Acad::ErrorStatus oneLineDevice::audit(AcDbAuditInfo* info) {
    assertReadEnabled();
    return AcDbEntity::audit(info);
}

Acad::ErrorStatus oneLineDevice::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es;
    if ((es = AcDbEntity::dwgOutFields(filer)) != Acad::eOk)
        return es;
    // The version comes right after the base class fields, so that a reader can judge the format
    // before it meets a field whose layout depends on it.
    if ((es = filer->writeInt32(kVersion)) != Acad::eOk)
        return es;
    if ((es = filer->writeString(kind_)) != Acad::eOk)
        return es;
    if ((es = filer->writeInt32(index_)) != Acad::eOk)
        return es;
    // The last argument is false for feeder ids and true for the layer and the text style.
    // dwgInFields passes the same value for each field, and the two must stay in step.
    if ((es = writeOptionalId(filer, input1_, false)) != Acad::eOk)
        return es;
    if ((es = writeOptionalId(filer, input2_, false)) != Acad::eOk)
        return es;
    if ((es = writeOptionalId(filer, labelLayer_, true)) != Acad::eOk)
        return es;
    if ((es = writeOptionalId(filer, textStyle_, true)) != Acad::eOk)
        return es;
    if ((es = filer->writeDouble(textHeight_)) != Acad::eOk)
        return es;
    // The count covers every entry, null ids included, because the loop writes one record per
    // entry. Skipping an entry without lowering the count would shift everything read after it.
    if ((es = filer->writeInt32(outputs_.length())) != Acad::eOk)
        return es;
    for (int i = 0; i < outputs_.length(); ++i)
        if ((es = writeOptionalId(filer, outputs_[i], false)) != Acad::eOk)
            return es;
    // No status is taken from the label list itself; a failed write shows in the filer's own
    // status, which is the result.
    writeLabelList(filer, labels_);
    return filer->filerStatus();
}

Acad::ErrorStatus oneLineDevice::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es;
    if ((es = AcDbEntity::dwgInFields(filer)) != Acad::eOk)
        return es;
    Adesk::Int32 version = 0;
    if ((es = filer->readInt32(&version)) != Acad::eOk)
        return es;
    // A drawing from a newer format is not read further. This status makes the host keep the
    // object as a proxy, so its data survives instead of being misread.
    if (version > kVersion)
        return Acad::eMakeMeProxy;
    if ((es = filer->readString(kind_)) != Acad::eOk)
        return es;
    if ((es = filer->readInt32(&index_)) != Acad::eOk)
        return es;
    if ((es = readOptionalId(filer, input1_, false)) != Acad::eOk)
        return es;
    if ((es = readOptionalId(filer, input2_, false)) != Acad::eOk)
        return es;
    if ((es = readOptionalId(filer, labelLayer_, true)) != Acad::eOk)
        return es;
    if ((es = readOptionalId(filer, textStyle_, true)) != Acad::eOk)
        return es;
    if ((es = filer->readDouble(&textHeight_)) != Acad::eOk)
        return es;
    // Reading can also run on a device that already has outputs, for instance on undo, so the old
    // list is emptied before the new one is appended.
    outputs_.removeAll();
    Adesk::Int32 count = 0;
    if ((es = filer->readInt32(&count)) != Acad::eOk)
        return es;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbObjectId id;
        if ((es = readOptionalId(filer, id, false)) != Acad::eOk)
            return es;
        // Null ids are read but not kept: a count of 3 with one null id gives two outputs, and the
        // next save writes a count of 2.
        if (!id.isNull())
            outputs_.append(id);
    }
    // Format 1 passes false and later formats pass true, since the label list is read differently
    // for the oldest drawings.
    if ((es = readLabelList(filer, labels_, version > 1)) != Acad::eOk)
        return es;
    return filer->filerStatus();
}

Acad::ErrorStatus oneLineDevice::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // The rest is read and dropped: the device keeps its members.
    resbuf item;
    // A string item brings its own heap buffer, which must be freed on each turn because the next
    // read reuses item. The loop ends at the first read that does not succeed, normally the end of
    // the data.
    while (filer->readItem(&item) == Acad::eOk)
        if (rbValueKind(item.restype) == RbValueKind::String)
            std::free(item.resval.rstring);
    return Acad::eOk;
}

Acad::ErrorStatus oneLineDevice::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es;
    if ((es = AcDbEntity::dxfOutFields(filer)) != Acad::eOk)
        return es;
    if ((es = filer->writeItem(1, kind_)) != Acad::eOk)
        return es;
    if ((es = filer->writeInt32(90, index_)) != Acad::eOk)
        return es;
    // A panel needs no more than its kind and index. For other kinds the indices of the feeding
    // panels follow, when they can be found.
    if (kind_ == "Panel")
        return Acad::eOk;

    COneLineRecord record;
    record.kind = kind_;
    CApplicationElec* application = getApplication();
    if (application == nullptr)
        return Acad::eOk;
    bool found = false;
    // Each condition stores the table in the record and tests it for null in one step. A kind
    // other than these two, or a missing table or row, leaves found false, and the output ends
    // normally after groups 1 and 90.
    if (kind_ == "EquL" && (record.equipment = application->GetTblEquL()) != nullptr)
        found = record.equipment->FindByIx(index_);
    else if (kind_ == "Circuit" && (record.circuits = application->GetTblCircuit()) != nullptr)
        found = record.circuits->FindByIx(index_);
    if (!found)
        return Acad::eOk;
    tblCircuit* circuits = application->GetTblCircuit();
    // Each column names a circuit, and the group gets the index of that circuit's panel, not of
    // the circuit. If ixCircuit1 is 12 and circuit 12 lies on panel 3, group 91 holds 3. An empty
    // column or unknown circuit skips just its own group, so 92 can appear without 91.
    const std::pair<const char*, int> fields[] = {{"ixCircuit1", 91}, {"ixCircuit2", 92}};
    for (const auto& [column, group] : fields) {
        VARIANT value;
        record.GetFieldValue(column, &value);
        if (value.vt == VT_NULL || value.vt == VT_EMPTY || circuits == nullptr)
            continue;
        if (!circuits->FindByIx(variantToLong(value)))
            continue;
        if ((es = filer->writeInt32(group, static_cast<Adesk::Int32>(circuits->GetIxPanel()))) !=
            Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

// --- own operations ------------------------------------------------------------------------------

Adesk::Boolean oneLineDevice::subWorldDraw(AcGiWorldDraw* w) {
    assertReadEnabled();
    AcGiSubEntityTraits& traits = w->subEntityTraits();
    // The color in force is noted before the labels are drawn and put back afterwards, so that
    // they cannot change it for whatever is drawn next.
    Adesk::UInt16 color = traits.color();
    for (int i = 0; i < labels_.length(); ++i) {
        if (labelLayer_.isValid())
            traits.setLayer(labelLayer_);
        w->geometry().draw(labels_[i]);
    }
    traits.setColor(color);
    // kFalse tells the host that the drawing is not complete here, so it also asks for the
    // viewport-dependent part.
    return Adesk::kFalse;
}

// Grows the caller's extents rather than resetting them. Without labels they stay as they came in
// and the result is still eOk; a label that fails ends the loop with the earlier labels already
// added.
Acad::ErrorStatus oneLineDevice::subGetGeomExtents(AcDbExtents& extents) const {
    for (int i = 0; i < labels_.length(); ++i) {
        AcDbExtents one;
        Acad::ErrorStatus es = labels_[i]->getGeomExtents(one);
        if (es != Acad::eOk)
            return es;
        extents.addExt(one);
    }
    return Acad::eOk;
}

Acad::ErrorStatus oneLineDevice::subTransformBy(const AcGeMatrix3d& m) {
    assertWriteEnabled();
    if (g_feederEndHook != nullptr) {
        AcDbObjectId self = objectId();
        // Each feeder end moves once, also where a drawing holds one feeder in both inputs or
        // twice among the outputs.
        if (input1_.isValid())
            g_feederEndHook(input1_, self, m, true);
        // Without this test a feeder held in both inputs would get the matrix twice, and a move by
        // 10 would shift its end by 20. The flag is true for an input and false for an output, so
        // a feeder that leaves this device and returns to it gets one call for each end.
        if (input2_.isValid() && input2_ != input1_)
            g_feederEndHook(input2_, self, m, true);
        for (int i = 0; i < outputs_.length(); ++i) {
            const AcDbObjectId& id = outputs_[i];
            bool seen = false;
            // Looks for the same id earlier in the list: with outputs A, B, A the third entry is
            // skipped. The search is quadratic, which matters little for a device's few feeders.
            for (int j = 0; j < i && !seen; ++j) seen = outputs_[j] == id;
            if (id.isValid() && !seen)
                g_feederEndHook(id, self, m, false);
        }
    }
    for (int i = 0; i < labels_.length(); ++i) labels_[i]->ResetOrientation(m);
    return Acad::eOk;
}

Acad::ErrorStatus oneLineDevice::subGetTransformedCopy(const AcGeMatrix3d&, AcDbEntity*&) const {
    assertReadEnabled();
    return Acad::eNotImplementedYet;
}

Acad::ErrorStatus oneLineDevice::subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                                  AcDbIntArray& ids) const {
    assertReadEnabled();
    getLabelGripPoints(labels_, points, modes, ids);
    return Acad::eOk;
}

Acad::ErrorStatus oneLineDevice::subMoveGripPointsAt(const AcDbIntArray& indices,
                                                     const AcGeVector3d& offset) {
    assertWriteEnabled();
    for (int i = 0; i < indices.length(); ++i) {
        int index = indices[i];
        Acad::ErrorStatus es = moveLabelGripPoint(index, labels_, offset);
        // An index that is not a label's grip is passed over, so one call may mix such indices
        // with label grips. Any other error stops the loop, and the grips moved before it stay
        // moved.
        if (es == Acad::eNotApplicable)
            continue;
        if (es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

Acad::ErrorStatus oneLineDevice::subGetStretchPoints(AcGePoint3dArray&) const {
    return Acad::eNotImplementedYet;
}

Acad::ErrorStatus oneLineDevice::subMoveStretchPointsAt(const AcDbIntArray&, const AcGeVector3d&) {
    return Acad::eNotImplementedYet;
}

void oneLineDevice::subList() const {
    assertReadEnabled();
    AcDbEntity::list();
    AcDbTextStyleTableRecord* style = nullptr;
    // Without a text style that can be opened, the listing ends after the base class part. An
    // opened style has to be closed again below.
    if (acdbOpenObject(style, textStyle_, AcDb::kForRead) != Acad::eOk)
        return;
    acutPrintf("                   Text style = \"%s\"\n", style->getName());
    style->close();
}

// The base device has no symbol to measure, so its connection points are the origin and its angles
// 0, along the X axis. The feeder id makes no difference here.
AcGePoint3d oneLineDevice::getInputPoint(AcDbObjectId) const {
    return AcGePoint3d::kOrigin;
}
AcGePoint3d oneLineDevice::getOutputPoint() const {
    return AcGePoint3d::kOrigin;
}
double oneLineDevice::getInputAngle() const {
    return 0.0;
}
double oneLineDevice::getOutputAngle() const {
    return 0.0;
}
// There is no block to scale at this level, so the value is dropped and the call still succeeds.
Acad::ErrorStatus oneLineDevice::setBlockScale(double) {
    return Acad::eOk;
}

// --- row reference -------------------------------------------------------------------------------

CString oneLineDevice::getKind() const {
    assertReadEnabled();
    return kind_;
}

Adesk::Int32 oneLineDevice::getIndex() const {
    assertReadEnabled();
    return index_;
}

// Only the reference changes. The labels keep the texts of the former row until
// updateTextFieldValues runs.
void oneLineDevice::setReference(const CString& kind, Adesk::Int32 index) {
    assertWriteEnabled();
    kind_ = kind;
    index_ = index;
}

// --- feeder links --------------------------------------------------------------------------------

Adesk::Int32 oneLineDevice::getInputNumber(AcDbObjectId feederId) const {
    assertReadEnabled();
    if (feederId == input1_)
        return 1;
    if (feederId == input2_)
        return 2;
    return 0;
}

// A feeder set here leaves the other input, so it never ends up in both through these setters.
// With A in input 1 and B in input 2, setInput1(B) gives B and null; A is dropped from the device,
// and A itself is not told.
void oneLineDevice::setInput1(AcDbObjectId feederId) {
    assertWriteEnabled();
    input1_ = feederId;
    if (input2_ == feederId)
        input2_ = AcDbObjectId::kNull;
}

void oneLineDevice::setInput2(AcDbObjectId feederId) {
    assertWriteEnabled();
    input2_ = feederId;
    if (input1_ == feederId)
        input1_ = AcDbObjectId::kNull;
}

AcDbObjectId oneLineDevice::getInput1() const {
    assertReadEnabled();
    return input1_;
}

AcDbObjectId oneLineDevice::getInput2() const {
    assertReadEnabled();
    return input2_;
}

// Adding a feeder again changes nothing, so callers need not check first. New ids go to the end,
// and that order is the one saved in the drawing.
void oneLineDevice::addOutput(AcDbObjectId feederId) {
    assertWriteEnabled();
    int at = 0;
    if (!outputs_.find(feederId, at))
        outputs_.append(feederId);
}

// This is the live list, not a copy; a caller that adds outputs while walking it should take a
// copy first.
const AcDbObjectIdArray& oneLineDevice::getOutputs() const {
    assertReadEnabled();
    return outputs_;
}

// --- labels --------------------------------------------------------------------------------------

resbuf* oneLineDevice::getLabelListResult() const {
    assertReadEnabled();
    return buildLabelListResult(labels_);
}

bool oneLineDevice::findLabel(const CString& key, CString& prefix, CString& suffix) const {
    assertReadEnabled();
    return findLabelInList(labels_, key, prefix, suffix);
}

bool oneLineDevice::hasLabel(const CString& key) const {
    CString prefix;
    CString suffix;
    return findLabel(key, prefix, suffix);
}

void oneLineDevice::addLabel(const CString& key, const CString& prefix, const CString& suffix,
                             const AcGePoint3d& location) {
    assertWriteEnabled();
    addLabelToList(labels_, key, prefix, suffix, location, textHeight_);
    // Refreshes every label, not just the new one, so that the added label shows its value at
    // once. updateLabel and removeLabel make no such call.
    updateTextFieldValues();
}

void oneLineDevice::updateLabel(const CString& key, const CString& prefix, const CString& suffix) {
    assertWriteEnabled();
    updateLabelInList(labels_, key, prefix, suffix);
}

void oneLineDevice::removeLabel(const CString& key) {
    assertWriteEnabled();
    removeLabelFromList(labels_, key);
}

// The first half of a two-step clean-up: labels whose mark is cleared before removeMarkedLabels
// runs are kept, and the rest are deleted. With nothing cleared in between, all labels go.
Adesk::Int32 oneLineDevice::markAllLabels() {
    for (int i = 0; i < labels_.length(); ++i) labels_[i]->setMarkedForRemoval(true);
    return labels_.length();
}

void oneLineDevice::removeMarkedLabels() {
    // Runs from the end because removeAt moves the later labels down. Going forward with two
    // marked labels, removing index 0 would bring the second to 0 while the loop went on to 1.
    for (int i = labels_.length() - 1; i >= 0; --i) {
        if (!labels_[i]->isMarkedForRemoval())
            continue;
        delete labels_[i];
        labels_.removeAt(i);
    }
}

// Six grips per label, so two labels give 12. The factor has to agree with the number of points
// getLabelGripPoints adds for each label.
Adesk::Int32 oneLineDevice::getLabelGripCount() const {
    assertReadEnabled();
    return 6 * labels_.length();
}

void oneLineDevice::updateTextFieldValues() {
    assertWriteEnabled();
    COneLineRecord record;
    // It lives until the function returns, so updateLabelValues, which reaches it through
    // record.reads, still runs within the shared read.
    CApplicationElec* application = getApplication();
    // The row and the labels' own reads (a breaker, a circuit) as one read of the file.
    qv::projectdb::ReadsTogether reads(application ? application->GetProjectDatabase() : nullptr);
    record.reads = &reads;
    if (application != nullptr) {
        if (kind_ == "Panel" && application->GetTblPanel() != nullptr) {
            record.kind = "Panel";
            record.panels = application->GetTblPanel();
            // When the row is gone the labels keep their last texts and style instead of being
            // blanked.
            if (!record.panels->FindByIx(index_))
                return;
        } else if (kind_ == "EquL" && application->GetTblEquL() != nullptr) {
            record.kind = "EquL";
            record.equipment = application->GetTblEquL();
            if (!record.equipment->FindByIx(index_))
                return;
        }
    }
    // Also reached with an empty record, when there is no application, the table is missing or the
    // kind is neither of the two above; the style, layer and height are still passed on to the
    // labels.
    updateLabelValues(labels_, record, textStyle_, labelLayer_, textHeight_);
}

// Widens just the two feeder wire descriptions. It is not repeatable without effect: a width of 3
// becomes 6, then 12 on a second call, while a width of 0 stays 0.
void oneLineDevice::doubleFeederWidth() {
    for (int i = 0; i < labels_.length(); ++i) {
        const CString& key = labels_[i]->getKey();
        if (key == "sFdrWireDescription1" || key == "sFdrWireDescription2")
            labels_[i]->setWidth(2.0 * labels_[i]->width());
    }
}

// Appends one plain text entity per label with its present text and look. The copies hold no label
// key, so they no longer follow the project row, and the device's own labels stay unchanged.
Acad::ErrorStatus oneLineDevice::explodeLabels(AcDbVoidPtrArray& entities) const {
    assertReadEnabled();
    for (int i = 0; i < labels_.length(); ++i) {
        const COneLineLabel* label = labels_[i];
        auto* copy = new AcDbMText();
        copy->setContents(label->contents());
        copy->setLocation(label->location());
        copy->setWidth(label->width());
        copy->setRotation(label->rotation());
        copy->setTextStyle(label->textStyle());
        copy->setTextHeight(label->textHeight());
        copy->setColorIndex(label->colorIndex());
        if (labelLayer_.isValid())
            copy->setLayer(labelLayer_);
        // The array holds raw pointers, so the caller now owns the copy and must add it to a
        // database or delete it.
        entities.append(copy);
    }
    return Acad::eOk;
}
