// One-line label fields: a piece of multi-line text beside a one-line symbol or feeder that shows
// prefix + value + suffix, the value being one column (or computed key) of its owner's row.
//
// Labels are never drawing objects of their own: their owner (a device or a feeder) holds them in
// an ordered list, owns them, draws, files and transforms them, and offers their grips and snap
// points as its own. Keyed operations act on the first label with the key (exact comparison).
//
// Grip layout of a list of n labels (6n grips): 0 .. 4n-1 the labels' own four MText grips,
// label by label; 4n .. 5n-1 the move grip of label i (the centre of its box); 5n .. 6n-1 the
// rotation grip of label i (the middle of the box's left edge). The owner's own grip k follows
// as 6n + k.
#pragma once

#include "platform/geom/acarray.h"
#include "platform/geom/matrix3d.h"
#include "platform/geom/point3d.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbents.h"
#include "platform/host/dbfiler.h"
#include "platform/ui/cstring.h"

class COneLineLabel : public AcDbMText {
  public:
    COneLineLabel() = default;

    const CString& getKey() const { return key_; }
    const CString& getPrefix() const { return prefix_; }
    const CString& getSuffix() const { return suffix_; }
    void setKey(const CString& key) { key_ = key; }
    void setPrefixSuffix(const CString& prefix, const CString& suffix) {
        prefix_ = prefix;
        suffix_ = suffix;
    }
    bool isMarkedForRemoval() const { return marked_; }
    void setMarkedForRemoval(bool marked) { marked_ = marked; }
    bool isUserRotated() const { return userRotated_; }
    void setUserRotated(bool rotated) { userRotated_ = rotated; }

    // Transforms the label with its owner; it stays flat in the x-y plane and, unless the user
    // turned it, horizontal.
    Acad::ErrorStatus ResetOrientation(const AcGeMatrix3d& matrix);

    // The label's drawing-file form (format 1) and the old unversioned form (read only).
    Acad::ErrorStatus WriteFields(AcDbDwgFiler* filer) const;
    Acad::ErrorStatus ReadFields(AcDbDwgFiler* filer);
    Acad::ErrorStatus ReadFieldsV0(AcDbDwgFiler* filer);

  private:
    CString key_;
    CString prefix_;
    CString suffix_;
    bool marked_ = false;
    bool userRotated_ = false;
};

// The label list of an owner; the owner owns the labels it points to.
using COneLineLabelArray = AcArray<COneLineLabel*>;

// The current label format version.
constexpr Adesk::Int32 kOneLineLabelVersion = 1;

void addLabelToList(COneLineLabelArray& list, const CString& key, const CString& prefix,
                    const CString& suffix, const AcGePoint3d& location, double textHeight);
void updateLabelInList(COneLineLabelArray& list, const CString& key, const CString& prefix,
                       const CString& suffix);
bool findLabelInList(const COneLineLabelArray& list, const CString& key, CString& prefix,
                     CString& suffix);
void removeLabelFromList(COneLineLabelArray& list, const CString& key);
// Destroys every label and empties the list.
void clearLabelList(COneLineLabelArray& list);
// ((key prefix suffix location) ...) as a result list (NULL for no labels); the caller releases
// it, or hands it to the host with acedRetList.
resbuf* buildLabelListResult(const COneLineLabelArray& list);

Acad::ErrorStatus getLabelGripPoints(const COneLineLabelArray& list, AcGePoint3dArray& points,
                                     AcDbIntArray& osnapModes, AcDbIntArray& geomIds);
// 0 done, the MText's status when it failed, or 2 when the index lies beyond the label grips
// (index is then reduced by 6n, to be the owner's own grip index).
Acad::ErrorStatus moveLabelGripPoint(int& index, COneLineLabelArray& list,
                                     const AcGeVector3d& offset);
// Endpoint snap mode only: the bottom-left corner of each label's box, lowered by 0.667 text
// heights.
void getLabelOsnapPoints(const COneLineLabelArray& list, AcDb::OsnapMode mode,
                         AcGePoint3dArray& points);

Acad::ErrorStatus writeLabelList(AcDbDwgFiler* filer, const COneLineLabelArray& list);
// Empties the list, then reads count labels in the current form or the old one. The first
// filer error is returned; labels read whole before it stay in the list.
Acad::ErrorStatus readLabelList(AcDbDwgFiler* filer, COneLineLabelArray& list, bool currentFormat);
