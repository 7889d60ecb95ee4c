// The feeder entity: members, links to its devices, labels, drawing-file and DXF formats, and
// its registration with the host.
#include "oneline/oneLineConnection.h"

#include "database/ProjectDatabase.h"
#include "database/tables/tblCircuit.h"
#include "host/application.h"
#include "host/constants.h"
#include "host/geometry_utils.h"
#include "host/modelspace.h"
#include "oneline/oneLineBlock.h"
#include "oneline/oneLineClass.h"
#include "oneline/oneLineDevice.h"
#include "oneline/oneLineFiling.h"
#include "oneline/oneLineRecord.h"
#include "platform/host/dbfiler.h"

// The class members by hand: the application text of proxy notices names the wire.
static AcRxObject* createOneLineConnection() {
    return new oneLineConnection();
}
AcRxClass* oneLineConnection::gpDesc = nullptr;
AcRxClass* oneLineConnection::desc() {
    // While the class is not in the dictionary the lookup gives null, and the next call tries
    // again.
    if (!gpDesc)
        gpDesc = acrxClassDictionary->classAt("oneLineConnection");
    return gpDesc;
}
AcRxClass* oneLineConnection::isA() const {
    return oneLineConnection::desc();
}

namespace {

// An id as the feeder files it: Bool (valid and not erased), then the id as a hard pointer.
Acad::ErrorStatus writeId(AcDbDwgFiler* filer, const AcDbObjectId& id) {
    return writeOptionalId(filer, id, true);
}
Acad::ErrorStatus readId(AcDbDwgFiler* filer, AcDbObjectId& id) {
    return readOptionalId(filer, id, true);
}

// Bool (a block), then the reference's own fields.
Acad::ErrorStatus writeBlock(AcDbDwgFiler* filer, const AcDbBlockReference* block) {
    filer->writeBool(block != nullptr);
    if (block != nullptr && filer->filerStatus() == Acad::eOk)
        block->dwgOutFields(filer);
    return filer->filerStatus();
}

// A present block is read into the holder's reference (created when there is none); an absent
// one deletes the holder's reference.
Acad::ErrorStatus readBlock(AcDbDwgFiler* filer, AcDbBlockReference*& block) {
    Adesk::Boolean present = false;
    if (filer->readBool(&present) != Acad::eOk)
        return filer->filerStatus();
    if (!present) {
        delete block;
        block = nullptr;
        return Acad::eOk;
    }
    if (block == nullptr)
        block = new AcDbBlockReference();
    Acad::ErrorStatus es = block->dwgInFields(filer);
    // The reference can fail for a reason of its own while the filer's status is still good, so
    // both are checked.
    return es != Acad::eOk ? es : filer->filerStatus();
}

// The name of a reference's block, empty when the record does not open.
CString blockName(const AcDbBlockReference* block) {
    CString name;
    if (block == nullptr)
        return name;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, block->blockTableRecord(), AcDb::kForRead) == Acad::eOk) {
        record->getName(name);
        record->close();
    }
    return name;
}

// A device's end of a link: opens it for write and lets it record the feeder.
template <class F>
void recordOnDevice(AcDbObjectId deviceId, F&& record) {
    oneLineDevice* device = nullptr;
    // A device that does not open is passed over without notice; the feeder still stores its id
    // afterwards.
    if (acdbOpenObject(device, deviceId, AcDb::kForWrite) != Acad::eOk)
        return;
    record(device);
    device->close();
}

// The device's hook: moves this feeder's end when the device is transformed.
void moveFeederEnd(AcDbObjectId feederId, AcDbObjectId deviceId, const AcGeMatrix3d& m,
                   bool atInput) {
    oneLineConnection* feeder = nullptr;
    if (acdbOpenObject(feeder, feederId, AcDb::kForWrite) != Acad::eOk)
        return;
    // The end moves only if the feeder itself names this device on that side, so a link known to
    // the device alone does not drag the feeder along.
    if (atInput && feeder->isDestination(deviceId))
        feeder->transformEndPoint(m);
    else if (!atInput && feeder->isSource(deviceId))
        feeder->transformStartPoint(m);
    feeder->close();
}

}  // namespace

// --- CWireBlock
// -----------------------------------------------------------------------------------

CWireBlock::~CWireBlock() {
    // The reference belongs to this object. It must therefore be one that was never added to a
    // drawing, since the host owns those.
    delete block;
}

void CWireBlock::DeleteBlock() {
    delete block;
    // Cleared so that the destructor does not delete it again and the null tests see an empty
    // holder.
    block = nullptr;
}

void CWireBlock::SetScale(double s) {
    if (block)
        block->setScaleFactors(AcGeScale3d(s, s, s));
}

namespace {
// No block gives the origin, and a block without the tag gives its insertion point. The result
// does not tell these cases from a real hit, so code that has to know calls getBlockAttributePoint
// itself, as GetAngle does.
AcGePoint3d attributePoint(const AcDbBlockReference* block, const char* tag) {
    AcGePoint3d point;
    if (block)
        getBlockAttributePoint(block, tag, point);
    return point;
}
}  // namespace

AcGePoint3d CWireBlock::GetInPoint() const {
    return attributePoint(block, "IN");
}
AcGePoint3d CWireBlock::GetOutPoint() const {
    return attributePoint(block, "OUT");
}
AcGePoint3d CWireBlock::GetOffsetPoint() const {
    return attributePoint(block, "OFFSET");
}

double CWireBlock::GetAngle() const {
    AcGePoint3d in, out;
    // Without both points the block's own direction stands for its IN->OUT direction, so that
    // turning it along a segment, again and again, leaves it as the first turn did.
    if (!getBlockAttributePoint(block, "IN", in) || !getBlockAttributePoint(block, "OUT", out))
        return block ? block->rotation() : 0.0;
    // The direction comes from the points, not from the reference's rotation: "IN" at (0,0) and
    // "OUT" at (0,5) give a quarter turn even for a block inserted with rotation 0.
    return angleFromTo(in, out);
}

// One of the two tags is enough here, while GetAngle needs both. The answer is also false when
// there is no block or its definition does not open or is still empty, and dwgInFields relies on
// that while a drawing is being loaded.
bool CWireBlock::HasConnectionPoints() const {
    AcGePoint3d point;
    return getBlockAttributePoint(block, "IN", point) ||
           getBlockAttributePoint(block, "OUT", point);
}

void CWireBlock::Draw(AcGiWorldDraw* w, const AcDbObjectId* layerId) const {
    if (block)
        drawBlockContents(block, w, layerId);
}

Acad::ErrorStatus CWireBlock::WriteFields(AcDbDwgFiler* filer) const {
    writeBlock(filer, block);
    filer->writeInt32(segment);
    filer->writeDouble(distance);
    // X and Y scale and position are written a second time, after the reference's own fields and
    // behind their own flag. ReadFields lays them over the reference in formats 4 and up.
    filer->writeBool(block != nullptr);
    if (block) {
        AcGeScale3d scale = block->scaleFactors();
        filer->writeDouble(scale.sx);
        filer->writeDouble(scale.sy);
        filer->writePoint3d(block->position());
    }
    return filer->filerStatus();
}

Acad::ErrorStatus CWireBlock::ReadFields(AcDbDwgFiler* filer, Adesk::Int32 version) {
    if (Acad::ErrorStatus es = readBlock(filer, block); es != Acad::eOk)
        return es;
    // These reads are not checked one by one; the filer's status, returned at the end, reports a
    // failure.
    filer->readInt32(&segment);
    filer->readDouble(&distance);
    if (version > 3) {
        Adesk::Boolean present = false;
        filer->readBool(&present);
        if (present) {
            double x = 1.0, y = 1.0;
            AcGePoint3d position;
            filer->readDouble(&x);
            filer->readDouble(&y);
            filer->readPoint3d(&position);
            // The values are applied only when the reads succeeded. Otherwise the starting values,
            // scale 1 and the origin, could replace the placement just read. Without a block they
            // are read and dropped, which keeps the filer in step.
            if (filer->filerStatus() == Acad::eOk && block) {
                // The file holds X and Y only: the Z scale stays as the reference's fields gave it.
                block->setScaleFactors(AcGeScale3d(x, y, block->scaleFactors().sz));
                block->setPosition(position);
            }
        }
    }
    return filer->filerStatus();
}

// --- construction
// ---------------------------------------------------------------------------------

oneLineConnection::oneLineConnection() = default;

oneLineConnection::~oneLineConnection() {
    // The two end symbols are plain owned pointers and the labels need their own clearing, while
    // the wire blocks in breaks_ are held by unique_ptr and free themselves.
    delete startBlock_;
    delete endBlock_;
    clearLabelList(labels_);
}

// --- circuit and links
// ----------------------------------------------------------------------------

Adesk::Int32 oneLineConnection::getIxCircuit() const {
    assertReadEnabled();
    return ixCircuit_;
}

void oneLineConnection::setIxCircuit(Adesk::Int32 ixCircuit) {
    assertWriteEnabled();
    ixCircuit_ = ixCircuit;
}

AcGePoint3d oneLineConnection::getStartPoint() const {
    assertReadEnabled();
    // A feeder without vertices answers with the origin, which a caller cannot tell from a real
    // point there.
    return vertices_.isEmpty() ? AcGePoint3d::kOrigin : vertices_.first();
}

AcGePoint3d oneLineConnection::getEndPoint() const {
    assertReadEnabled();
    return vertices_.isEmpty() ? AcGePoint3d::kOrigin : vertices_.last();
}

AcDbObjectId oneLineConnection::getSource() const {
    assertReadEnabled();
    return source_;
}

AcDbObjectId oneLineConnection::getDestination() const {
    assertReadEnabled();
    return destination_;
}

bool oneLineConnection::isSource(AcDbObjectId id) const {
    assertReadEnabled();
    return source_ == id;
}

bool oneLineConnection::isDestination(AcDbObjectId id) const {
    assertReadEnabled();
    return destination_ == id;
}

void oneLineConnection::setSource(AcDbObjectId deviceId) {
    assertWriteEnabled();
    // An object has a null id until it is added to a drawing, so a feeder has to be in the drawing
    // before it is linked; otherwise the device is given a null id.
    AcDbObjectId self = objectId();
    recordOnDevice(deviceId, [&](oneLineDevice* device) { device->addOutput(self); });
    bool hadSource = source_.isValid();
    source_ = deviceId;
    // Only gaining a first source lays out the wire. Exchanging one source for another leaves the
    // vertices as they are.
    if (!hadSource)
        route();
}

void oneLineConnection::setDestination(AcDbObjectId deviceId, int inputNumber) {
    assertWriteEnabled();
    AcDbObjectId self = objectId();
    recordOnDevice(deviceId, [&](oneLineDevice* device) {
        // Any number other than 1 counts as the second input.
        if (inputNumber == 1)
            device->setInput1(self);
        else
            device->setInput2(self);
    });
    bool hadDestination = destination_.isValid();
    destination_ = deviceId;
    // Linking a new feeder with setSource and then setDestination thus calls route() twice, the
    // first time with one end only.
    if (!hadDestination)
        route();
}

// --- labels and style
// -----------------------------------------------------------------------------

void oneLineConnection::setOCPLayerId(AcDbObjectId id) {
    assertWriteEnabled();
    ocpLayer_ = id;
}

void oneLineConnection::setBlockScale(double s) {
    blockScale_ = s;
    AcGeScale3d scale(s, s, s);
    // The end symbols are plain references, not wire blocks, so the visitor below does not reach
    // them and they are scaled here.
    if (startBlock_)
        startBlock_->setScaleFactors(scale);
    if (endBlock_)
        endBlock_->setScaleFactors(scale);
    forEachWireBlock([&](CWireBlock& wireBlock) { wireBlock.SetScale(s); });
}

resbuf* oneLineConnection::getLabelListResult() const {
    assertReadEnabled();
    return buildLabelListResult(labels_);
}

bool oneLineConnection::findLabel(const CString& key, CString& prefix, CString& suffix) const {
    assertReadEnabled();
    return findLabelInList(labels_, key, prefix, suffix);
}

bool oneLineConnection::hasLabel(const CString& key) const {
    CString prefix, suffix;
    return findLabel(key, prefix, suffix);
}

void oneLineConnection::addLabel(const CString& key, const CString& prefix, const CString& suffix,
                                 const AcGePoint3d& location) {
    assertWriteEnabled();
    addLabelToList(labels_, key, prefix, suffix, location, textHeight_);
    // The refresh goes over the whole label list, not just the new entry. If the circuit cannot be
    // read, the label stays without a fresh value until a later refresh.
    updateTextFieldValues();
}

void oneLineConnection::updateLabel(const CString& key, const CString& prefix,
                                    const CString& suffix) {
    assertWriteEnabled();
    updateLabelInList(labels_, key, prefix, suffix);
}

void oneLineConnection::removeLabel(const CString& key) {
    assertWriteEnabled();
    removeLabelFromList(labels_, key);
}

Adesk::Int32 oneLineConnection::markAllLabels() {
    assertWriteEnabled();
    // First half of a two-step clean-up: labels whose mark is still set when removeMarkedLabels
    // runs are deleted, so the marks of those to keep have to be cleared in between. The count
    // returned covers all labels.
    for (COneLineLabel* label : labels_) label->setMarkedForRemoval(true);
    return labels_.length();
}

void oneLineConnection::removeMarkedLabels() {
    assertWriteEnabled();
    // Removing an entry shifts the later ones down, so the walk goes backwards. Going forwards
    // with labels 1 and 2 marked, removing 1 would move 2 into its place and the next step would
    // miss it.
    for (int i = labels_.length() - 1; i >= 0; --i) {
        if (!labels_[i]->isMarkedForRemoval())
            continue;
        // The list holds plain pointers and removeAt only drops the entry, so the label is deleted
        // first.
        delete labels_[i];
        labels_.removeAt(i);
    }
}

void oneLineConnection::updateTextFieldValues() {
    assertWriteEnabled();
    CApplicationElec* application = getApplication();
    tblCircuit* circuits = application ? application->GetTblCircuit() : nullptr;
    // Without an open application or circuit table the labels keep the texts they have.
    if (circuits == nullptr)
        return;
    // The row and the labels' own reads (a breaker) as one read of the file.
    qv::projectdb::ReadsTogether reads(application->GetProjectDatabase());
    // An index with no row also leaves the texts alone; -1, set by dwgInFields for formats without
    // an index, is the usual case.
    if (!circuits->FindByIx(ixCircuit_))
        return;
    COneLineRecord record;
    record.kind = "Circuit";
    // The record carries the table itself rather than a row, so the lookup above has to come
    // first. It also points to a local of this call and must not be kept after it.
    record.circuits = circuits;
    record.reads = &reads;
    updateLabelValues(labels_, record, textStyle_, labelLayer_, textHeight_);
}

void oneLineConnection::doubleFeederWidth() {
    assertWriteEnabled();
    for (COneLineLabel* label : labels_)
        if (label->getKey() == "HR_WIRES")
            label->setWidth(label->width() * 2.0);
}

void oneLineConnection::setVertices(const AcGePoint3dArray& vertices) {
    assertWriteEnabled();
    // Only the points change here. Wire blocks keep their segment number and distance, which refer
    // to this list, so a caller that changes the shape has to see to their fit.
    vertices_ = vertices;
}

// --- drawing file
// ---------------------------------------------------------------------------------

Acad::ErrorStatus oneLineConnection::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // Each write is made only while the filer is still good, so nothing follows the first failure
    // and the status returned at the end is that error.
    auto ok = [&] { return filer->filerStatus() == Acad::eOk; };
    // The fields carry no names in the file, so dwgInFields must read them in exactly this order.
    // A change to the layout needs a higher kVersion and a version test in the reader, because
    // older drawings keep their old layout.
    filer->writeInt32(kVersion);
    if (ok())
        ocp_.WriteFields(filer);
    if (ok())
        filer->writeInt32(ixCircuit_);
    if (ok())
        writeId(filer, ocpLayer_);
    if (ok())
        filer->writeBool(ocpShown_);
    if (ok())
        writeBlock(filer, startBlock_);
    if (ok())
        writeId(filer, startLayer_);
    if (ok())
        writeBlock(filer, endBlock_);
    if (ok())
        writeId(filer, endLayer_);
    // The number of entries goes ahead of the list, since the reader has no other way to know
    // where it ends.
    if (ok())
        filer->writeInt32(static_cast<Adesk::Int32>(breaks_.size()));
    for (const auto& wireBlock : breaks_)
        if (ok())
            wireBlock->WriteFields(filer);
    if (ok())
        writeId(filer, breakLayer_);
    if (ok())
        writeId(filer, source_);
    if (ok())
        writeId(filer, destination_);
    if (ok())
        filer->writeInt32(vertices_.length());
    for (const AcGePoint3d& vertex : vertices_)
        if (ok())
            filer->writePoint3d(vertex);
    if (ok())
        writeId(filer, labelLayer_);
    if (ok())
        writeId(filer, textStyle_);
    if (ok())
        filer->writeDouble(textHeight_);
    if (ok())
        filer->writeDouble(blockScale_);
    if (ok())
        writeLabelList(filer, labels_);
    return filer->filerStatus();
}

Acad::ErrorStatus oneLineConnection::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    Adesk::Int32 version = 0;
    if (filer->readInt32(&version) != Acad::eOk)
        return filer->filerStatus();
    // Tested before any of the feeder's own members is changed: a newer layout is left to the host
    // as a proxy.
    if (version > kVersion)
        return Acad::eMakeMeProxy;
    storedVersion_ = version;
    auto failed = [&] { return filer->filerStatus() != Acad::eOk; };

    // OCP block: formats 1 and 2 hold only the block.
    if (version <= 2) {
        // The block is read straight into the holder, because segment, distance and the later
        // fields do not exist in these formats.
        readBlock(filer, ocp_.block);
    } else {
        ocp_.ReadFields(filer, version);
    }
    if (failed())
        return filer->filerStatus();
    // Formats before 7 have no circuit index. Setting -1 first also clears a value left in an
    // object that is read into again.
    ixCircuit_ = -1;
    if (version >= 7)
        filer->readInt32(&ixCircuit_);
    if (failed() || readId(filer, ocpLayer_) != Acad::eOk)
        return filer->filerStatus();
    // Format 1 has no flag and counts as shown.
    ocpShown_ = true;
    if (version > 1) {
        Adesk::Boolean shown = true;
        if (filer->readBool(&shown) != Acad::eOk)
            return filer->filerStatus();
        ocpShown_ = shown;
    }
    // The chain stops at the first failure. A block can fail while the filer's status is still
    // good, and eFilerError then keeps the failure from being returned as eOk.
    if (readBlock(filer, startBlock_) != Acad::eOk || readId(filer, startLayer_) != Acad::eOk ||
        readBlock(filer, endBlock_) != Acad::eOk || readId(filer, endLayer_) != Acad::eOk)
        return filer->filerStatus() != Acad::eOk ? filer->filerStatus() : Acad::eFilerError;

    // The host may read into an object that already holds data, as for undo, so the old breaks are
    // dropped before the new ones are added.
    breaks_.clear();
    Adesk::Int32 count = 0;
    if (filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        // Until it is pushed, the wire block belongs to this local pointer, so an early return or
        // the skip below frees it together with the reference read into it.
        auto wireBlock = std::make_unique<CWireBlock>();
        Acad::ErrorStatus es = version <= 2 ? readBlock(filer, wireBlock->block)
                                            : wireBlock->ReadFields(filer, version);
        if (es != Acad::eOk)
            return es;
        if (version <= 2 && !wireBlock->HasBlock())
            continue;  // a break stored without its block
        breaks_.push_back(std::move(wireBlock));
    }
    if (readId(filer, breakLayer_) != Acad::eOk || readId(filer, source_) != Acad::eOk ||
        readId(filer, destination_) != Acad::eOk)
        return filer->filerStatus();

    // Emptied for the same reason as the breaks; without this a second read would append to the
    // old vertices.
    vertices_.removeAll();
    if (filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcGePoint3d vertex;
        if (filer->readPoint3d(&vertex) != Acad::eOk)
            return filer->filerStatus();
        vertices_.append(vertex);
    }
    if (readId(filer, labelLayer_) != Acad::eOk || readId(filer, textStyle_) != Acad::eOk ||
        filer->readDouble(&textHeight_) != Acad::eOk)
        return filer->filerStatus();
    if (version >= 6) {
        if (filer->readDouble(&blockScale_) != Acad::eOk)
            return filer->filerStatus();
    } else {
        // The scale of the drawing being read: that is the drawing these blocks were drawn for.
        AcDbDatabase* db = filer->database();
        blockScale_ = db ? db->dimscale() : getDrawingScale();
    }
    // The flag tells the label reader whether the list is in the layout used from format 5 on.
    if (Acad::ErrorStatus es = readLabelList(filer, labels_, version >= 5); es != Acad::eOk)
        return es;

    // A symbol whose block cannot be looked at yet (the drawing's blocks get their contents
    // after every object is read) keeps the placement it was saved with, unless its segment is
    // not on the wire.
    if (version <= 2)
        forEachWireBlock([&](CWireBlock& wireBlock) {
            // Formats 1 and 2 stored neither segment nor distance, which is why only their blocks
            // pass through here before the general refit. The vertices have to be complete by now.
            if (wireBlock.HasConnectionPoints())
                wireBlock.FitToWire(this);
        });
    // Segments are counted from 0, so 4 vertices give 3 segments and valid numbers 0 to 2. With no
    // vertices or just one, no number is valid and each wire block is refitted.
    int segments = vertices_.length() - 1;
    forEachWireBlock([&](CWireBlock& wireBlock) {
        bool offTheWire = wireBlock.segment < 0 || wireBlock.segment >= segments;
        if (offTheWire || wireBlock.HasConnectionPoints())
            wireBlock.Refit(this);
    });
    return filer->filerStatus();
}

Acad::ErrorStatus oneLineConnection::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    return AcDbEntity::dxfInFields(filer);
}

Acad::ErrorStatus oneLineConnection::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    AcGePoint3d first = vertices_.isEmpty() ? AcGePoint3d::kOrigin : vertices_.first();
    AcGePoint3d last = vertices_.isEmpty() ? AcGePoint3d::kOrigin : vertices_.last();
    filer->writePoint3d(10, first);
    filer->writePoint3d(11, last);
    {
        oneLineDevice* device = nullptr;
        if (acdbOpenObject(device, source_, AcDb::kForRead) == Acad::eOk) {
            // The device is described by kind and index because an object id means nothing outside
            // the running session. A device that does not open leaves its groups out.
            filer->writeString(1, device->getKind());
            filer->writeInt32(90, device->getIndex());
            device->close();
        }
    }
    {
        oneLineDevice* device = nullptr;
        if (acdbOpenObject(device, destination_, AcDb::kForRead) == Acad::eOk) {
            filer->writeString(2, device->getKind());
            filer->writeInt32(91, device->getIndex());
            // The input number is asked of the device: setDestination passes it on and keeps no
            // copy in the feeder.
            filer->writeInt32(92, device->getInputNumber(objectId()));
            device->close();
        }
    }
    // While shown, group 3 is written even without a block, with an empty name. Groups 4 and 5 are
    // left out when their symbol is absent.
    if (ocpShown_)
        filer->writeString(3, blockName(ocp_.block));
    if (startBlock_)
        filer->writeString(4, blockName(startBlock_));
    if (endBlock_)
        filer->writeString(5, blockName(endBlock_));
    filer->writeDouble(40, blockScale_);
    if (filer->filerStatus() != Acad::eOk)
        return filer->filerStatus();
    return AcDbEntity::dxfOutFields(filer);
}

// --- registration
// ---------------------------------------------------------------------------------

void oneLineConnection::rxInit() {
    gpDesc =
        registerOneLineClass(gpDesc, "oneLineConnection", "AcDbEntity", createOneLineConnection,
                             "QV_ELECONELINECONNECTION", "oneLineWire");
    // Set after the class is registered, because the hook opens feeders through this class.
    setOneLineFeederEndHook(moveFeederEnd);
}

void oneLineConnection::rxUninit() {
    // The reverse order of rxInit: devices stop calling the hook before the class it depends on is
    // removed.
    setOneLineFeederEndHook(nullptr);
    unregisterOneLineClass("oneLineConnection");
    // desc() hands out the cached pointer without looking again, so it must not outlive the
    // deleted descriptor.
    gpDesc = nullptr;
}
