// The one-line device: a symbol of the one-line diagram that stands for one row of the project
// database, a panel-type device ("Panel", a tblPanel row) or a piece of equipment ("EquL", a
// tblEquL row). It holds the feeders that arrive at its two inputs and leave its output, and its
// label text fields, whose texts are computed from its row. The device itself draws only its
// labels; drawings hold its two derived classes, oneLineBlock and oneLinePanel.
//
// Feeder links: a feeder recorded as input 1 or 2 has this device as its destination, one among
// the outputs has it as its source. The feeder class keeps that true through setInput1,
// setInput2 and addOutput. A feeder is recorded in one input only, and once among the outputs.
#pragma once

#include "host/entity_forwarding.h"
#include "oneline/oneLineLabel.h"
#include "platform/host/dbid.h"

// How a device moves the ends of its feeders when it is transformed. The feeder class sets it
// when it registers: the hook opens the feeder for write and, when the feeder really ends at
// the device (atInput) or starts at it (!atInput), transforms that end by the matrix. A feeder
// that does not open is left alone. Without a hook feeder ends are not moved.
using OneLineFeederEndHook = void (*)(AcDbObjectId feederId, AcDbObjectId deviceId,
                                      const AcGeMatrix3d& matrix, bool atInput);
void setOneLineFeederEndHook(OneLineFeederEndHook hook);
OneLineFeederEndHook getOneLineFeederEndHook();

class oneLineDevice : public OneLineSymbolFamilyEntity {
    ACRX_DECLARE_MEMBERS(oneLineDevice)
  public:
    oneLineDevice();
    ~oneLineDevice() override;

    // The drawing-file format version written.
    static constexpr Adesk::Int32 kVersion = 2;

    // --- host operations -------------------------------------------------------------------------
    Acad::ErrorStatus audit(AcDbAuditInfo* info) override;
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    // --- own operations --------------------------------------------------------------------------
    Adesk::Boolean subWorldDraw(AcGiWorldDraw* w) override;
    Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
    Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus subGetTransformedCopy(const AcGeMatrix3d& m,
                                            AcDbEntity*& copy) const override;
    Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& points, AcDbIntArray& modes,
                                       AcDbIntArray& ids) const override;
    Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices,
                                          const AcGeVector3d& offset) override;
    Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& points) const override;
    Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices,
                                             const AcGeVector3d& offset) override;
    void subList() const override;
    // Where the given feeder arriving at the device ends, and where outgoing feeders start.
    virtual AcGePoint3d getInputPoint(AcDbObjectId feederId) const;
    virtual AcGePoint3d getOutputPoint() const;
    // Directions (radians) of the lines along which feeders arrive and leave.
    virtual double getInputAngle() const;
    virtual double getOutputAngle() const;
    // Gives the device's symbol blocks the uniform scale s.
    virtual Acad::ErrorStatus setBlockScale(double s);

    // --- row reference -----------------------------------------------------------------------
    CString getKind() const;
    Adesk::Int32 getIndex() const;
    void setReference(const CString& kind, Adesk::Int32 index);

    // --- feeder links ------------------------------------------------------------------------
    // 1 for input 1, else 2 for input 2, else 0.
    Adesk::Int32 getInputNumber(AcDbObjectId feederId) const;
    // Records the feeder as input 1 (2); it leaves the other input if it was there.
    void setInput1(AcDbObjectId feederId);
    void setInput2(AcDbObjectId feederId);
    AcDbObjectId getInput1() const;
    AcDbObjectId getInput2() const;
    // Appends the feeder to the outputs unless it is there already.
    void addOutput(AcDbObjectId feederId);
    const AcDbObjectIdArray& getOutputs() const;

    // --- labels
    // -----------------------------------------------------------------------------------
    void setTextStyleId(AcDbObjectId id) { textStyle_ = id; }
    void setLabelLayerId(AcDbObjectId id) { labelLayer_ = id; }
    void setTextHeight(double height) { textHeight_ = height; }
    AcDbObjectId getTextStyleId() const { return textStyle_; }
    AcDbObjectId getLabelLayerId() const { return labelLayer_; }
    double getTextHeight() const { return textHeight_; }
    // The labels as a LISP result list (the caller releases it).
    resbuf* getLabelListResult() const;
    bool findLabel(const CString& key, CString& prefix, CString& suffix) const;
    bool hasLabel(const CString& key) const;
    void addLabel(const CString& key, const CString& prefix, const CString& suffix,
                  const AcGePoint3d& location);
    void updateLabel(const CString& key, const CString& prefix, const CString& suffix);
    void removeLabel(const CString& key);
    Adesk::Int32 markAllLabels();
    void removeMarkedLabels();
    Adesk::Int32 getLabelGripCount() const;
    // Recomputes every label's text from the device's row; a row that is not found leaves the
    // texts as they are.
    void updateTextFieldValues();
    void doubleFeederWidth();
    // Appends one new MText per label (the caller owns them).
    Acad::ErrorStatus explodeLabels(AcDbVoidPtrArray& entities) const;
    const COneLineLabelArray& labels() const { return labels_; }

  private:
    CString kind_;
    Adesk::Int32 index_ = 0;
    AcDbObjectId input1_;
    AcDbObjectId input2_;
    AcDbObjectIdArray outputs_{0, 8};
    COneLineLabelArray labels_{0, 8};
    AcDbObjectId textStyle_;
    AcDbObjectId labelLayer_;
    double textHeight_ = 0.0;
};
