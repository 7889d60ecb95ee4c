/*
 * Holds the behaviour of one label and of the lists in which an owner keeps its labels: changes by
 * key, the LISP form, grips, snap points and filing. Labels are allocated when added or read and
 * freed when removed or cleared, so a pointer taken from a list is good only until then. Adding or
 * updating a label lifts its removal mark, which lets an owner mark everything, touch what stays
 * and drop the rest. The user-rotated flag links the rotation grip, the filing and
 * ResetOrientation.
 */
#include "oneline/oneLineLabel.h"

#include "host/geometry_utils.h"

namespace {

// Answers the first match or -1. A later label with the same key cannot be reached by key until
// the earlier one is gone.
int findIndexOfKey(const COneLineLabelArray& list, const CString& key) {
    for (int i = 0; i < list.length(); ++i)
        if (list[i]->getKey() == key)
            return i;
    return -1;
}

// The bounding points of a label in the host's order: top-left, top-right, bottom-left,
// bottom-right.
AcGePoint3dArray boundingPoints(const COneLineLabel* label) {
    AcGePoint3dArray points;
    label->getBoundingPoints(points);
    return points;
}

AcGePoint3d midpoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return AcGePoint3d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
}

// The fields after the MText's own: key, prefix and suffix.
Acad::ErrorStatus readTexts(AcDbDwgFiler* filer, CString& key, CString& prefix, CString& suffix) {
    // Both file forms store these three strings in this order. Reading stops at the first error,
    // so the strings after it keep their former values.
    Acad::ErrorStatus es;
    if ((es = filer->readString(key)) != Acad::eOk)
        return es;
    if ((es = filer->readString(prefix)) != Acad::eOk)
        return es;
    return filer->readString(suffix);
}

}  // namespace

// If the owner is turned by 90 degrees, a label the user never turned goes back to 0, while one
// the user had set to 30 degrees ends at 120.
Acad::ErrorStatus COneLineLabel::ResetOrientation(const AcGeMatrix3d& matrix) {
    Acad::ErrorStatus es = transformBy(matrix);
    if (es != Acad::eOk)
        return es;
    if (!userRotated_ && (es = setRotation(0.0)) != Acad::eOk)
        return es;
    // The rotation is read before the normal changes and set again afterwards, because an MText's
    // angle is measured in the plane its normal defines. If the normal is refused, the label keeps
    // its present orientation and the result is still eOk.
    double rotationNow = rotation();
    if (setNormal(AcGeVector3d::kZAxis) == Acad::eOk)
        return setRotation(rotationNow);
    return Acad::eOk;
}

// The order of the fields is the file format, and ReadFields must take them in the same order. The
// removal mark is not filed.
Acad::ErrorStatus COneLineLabel::WriteFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es;
    if ((es = filer->writeInt32(kOneLineLabelVersion)) != Acad::eOk)
        return es;
    if ((es = AcDbMText::dwgOutFields(filer)) != Acad::eOk)
        return es;
    if ((es = filer->writeString(key_)) != Acad::eOk)
        return es;
    if ((es = filer->writeString(prefix_)) != Acad::eOk)
        return es;
    if ((es = filer->writeString(suffix_)) != Acad::eOk)
        return es;
    return filer->writeBool(userRotated_);
}

Acad::ErrorStatus COneLineLabel::ReadFields(AcDbDwgFiler* filer) {
    Adesk::Int32 version = 0;
    Acad::ErrorStatus es;
    if ((es = filer->readInt32(&version)) != Acad::eOk)
        return es;
    // The version is checked before anything else is read: a label filed as version 2 would stop
    // here, since the layout of its fields is not known.
    if (version > kOneLineLabelVersion)
        return Acad::eMakeMeProxy;
    if ((es = AcDbMText::dwgInFields(filer)) != Acad::eOk)
        return es;
    if ((es = readTexts(filer, key_, prefix_, suffix_)) != Acad::eOk)
        return es;
    Adesk::Boolean rotated = false;
    if ((es = filer->readBool(&rotated)) != Acad::eOk)
        return es;
    userRotated_ = rotated;
    // A label that is not horizontal counts as turned by the user even when its flag says
    // otherwise, so that ResetOrientation does not straighten it.
    if (rotation() != 0.0)
        userRotated_ = true;
    return Acad::eOk;
}

// This form starts directly with the MText fields and has no rotation flag. The flag becomes false
// whatever the angle, so the next ResetOrientation makes the label horizontal.
Acad::ErrorStatus COneLineLabel::ReadFieldsV0(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbMText::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    userRotated_ = false;
    return readTexts(filer, key_, prefix_, suffix_);
}

// --- the label list ------------------------------------------------------------------------------

void addLabelToList(COneLineLabelArray& list, const CString& key, const CString& prefix,
                    const CString& suffix, const AcGePoint3d& location, double textHeight) {
    // The key is not looked up first: adding one that is already in the list gives a second label,
    // hidden from the keyed functions by the first.
    auto* label = new COneLineLabel();
    label->setKey(key);
    label->setPrefixSuffix(prefix, suffix);
    label->setLocation(location);
    label->setMarkedForRemoval(false);
    // The wrapping width follows the text height: height 2.5 gives 50. Height 0 gives 20, because
    // an MText of width 0 would not wrap at all.
    label->setWidth(textHeight == 0.0 ? 20.0 : 20.0 * textHeight);
    list.append(label);
}

void updateLabelInList(COneLineLabelArray& list, const CString& key, const CString& prefix,
                       const CString& suffix) {
    // Only the texts and the mark change; place and rotation stay. An unknown key changes nothing
    // and is not reported.
    int i = findIndexOfKey(list, key);
    if (i < 0)
        return;
    list[i]->setPrefixSuffix(prefix, suffix);
    list[i]->setMarkedForRemoval(false);
}

bool findLabelInList(const COneLineLabelArray& list, const CString& key, CString& prefix,
                     CString& suffix) {
    // Without a match, prefix and suffix are left as the caller passed them.
    int i = findIndexOfKey(list, key);
    if (i < 0)
        return false;
    prefix = list[i]->getPrefix();
    suffix = list[i]->getSuffix();
    return true;
}

void removeLabelFromList(COneLineLabelArray& list, const CString& key) {
    int i = findIndexOfKey(list, key);
    if (i < 0)
        return;
    delete list[i];
    // The later labels move down one place, which also changes their grip numbers.
    list.removeAt(i);
}

void clearLabelList(COneLineLabelArray& list) {
    for (int i = 0; i < list.length(); ++i) delete list[i];
    list.removeAll();
}

resbuf* buildLabelListResult(const COneLineLabelArray& list) {
    if (list.isEmpty())
        return nullptr;
    resbuf* head = acutNewRb(RTLB);
    resbuf* tail = head;
    // Links one node and makes it the new tail. It must be given single nodes, since the tail
    // moves by just one.
    auto append = [&tail](resbuf* item) {
        tail->rbnext = item;
        tail = item;
    };
    auto appendText = [&append](const CString& text) {
        append(acutBuildList(RTSTR, text.GetString(), 0));
    };
    for (int i = 0; i < list.length(); ++i) {
        const COneLineLabel* label = list[i];
        // A label takes six nodes: open, three strings, point, close. With the outer pair, two
        // labels make 14 nodes.
        append(acutNewRb(RTLB));
        appendText(label->getKey());
        appendText(label->getPrefix());
        appendText(label->getSuffix());
        resbuf* point = acutNewRb(RT3DPOINT);
        AcGePoint3d location = label->location();
        point->resval.rpoint[0] = location.x;
        point->resval.rpoint[1] = location.y;
        point->resval.rpoint[2] = location.z;
        append(point);
        append(acutNewRb(RTLE));
    }
    append(acutNewRb(RTLE));
    return head;
}

// --- grips and snaps -----------------------------------------------------------------------------

Acad::ErrorStatus getLabelGripPoints(const COneLineLabelArray& list, AcGePoint3dArray& points,
                                     AcDbIntArray& osnapModes, AcDbIntArray& geomIds) {
    // Three separate passes keep the grips grouped by kind, as moveLabelGripPoint expects. Two
    // labels give 0 to 7 for the MText grips, 8 and 9 for moving, 10 and 11 for rotating.
    for (int i = 0; i < list.length(); ++i) {
        Acad::ErrorStatus es = list[i]->getGripPoints(points, osnapModes, geomIds);
        if (es != Acad::eOk)
            return es;
    }
    for (int i = 0; i < list.length(); ++i) {
        AcGePoint3dArray box = boundingPoints(list[i]);
        points.append(midpoint(box[0], box[3]));
    }
    for (int i = 0; i < list.length(); ++i) {
        AcGePoint3dArray box = boundingPoints(list[i]);
        points.append(midpoint(box[0], box[2]));
    }
    return Acad::eOk;
}

Acad::ErrorStatus moveLabelGripPoint(int& index, COneLineLabelArray& list,
                                     const AcGeVector3d& offset) {
    // With two labels, index 5 is grip 1 of label 1, index 9 moves label 1 and index 11 rotates
    // it. Index 13 is past the 12 label grips, so it becomes 1 and the status is 2; index is
    // changed on that last path alone.
    const int n = list.length();
    if (index >= 0 && index / 4 < n) {
        AcDbIntArray one;
        one.append(index % 4);
        return list[index / 4]->moveGripPointsAt(one, offset);
    }
    int d = index - 4 * n;
    if (d >= 0 && d < n)
        return list[d]->setLocation(list[d]->location() + offset);
    d -= n;
    if (d >= 0 && d < n) {
        // The angle comes from the direction of the drag alone; it replaces the old rotation and
        // is not added to it.
        Acad::ErrorStatus es =
            list[d]->setRotation(angleFromTo(AcGePoint3d::kOrigin, AcGePoint3d::kOrigin + offset));
        if (es != Acad::eOk)
            return es;
        list[d]->setUserRotated(true);
        return Acad::eOk;
    }
    index -= 6 * n;
    return static_cast<Acad::ErrorStatus>(2);
}

void getLabelOsnapPoints(const COneLineLabelArray& list, AcDb::OsnapMode mode,
                         AcGePoint3dArray& points) {
    if (mode != AcDb::kOsModeEnd)
        return;
    for (int i = 0; i < list.length(); ++i) {
        AcGePoint3dArray box = boundingPoints(list[i]);
        AcGePoint3d corner = box[2];
        // For a corner at y 10 and text height 2 the snap point lies at y 8.666.
        points.append(AcGePoint3d(corner.x, corner.y - 0.667 * list[i]->textHeight(), corner.z));
    }
}

// --- filing --------------------------------------------------------------------------------------

Acad::ErrorStatus writeLabelList(AcDbDwgFiler* filer, const COneLineLabelArray& list) {
    // The count goes first, because readLabelList has no end mark to look for.
    Acad::ErrorStatus es = filer->writeInt32(list.length());
    if (es != Acad::eOk)
        return es;
    for (int i = 0; i < list.length(); ++i)
        if ((es = list[i]->WriteFields(filer)) != Acad::eOk)
            return es;
    return Acad::eOk;
}

Acad::ErrorStatus readLabelList(AcDbDwgFiler* filer, COneLineLabelArray& list, bool currentFormat) {
    Adesk::Int32 count = 0;
    Acad::ErrorStatus es = filer->readInt32(&count);
    if (es != Acad::eOk)
        return es;
    // The old labels go only once the count has been read, so a failure at the count leaves the
    // list as it was. A count of 0 leaves it empty.
    clearLabelList(list);
    for (Adesk::Int32 i = 0; i < count; ++i) {
        auto* label = new COneLineLabel();
        es = currentFormat ? label->ReadFields(filer) : label->ReadFieldsV0(filer);
        if (es != Acad::eOk) {
            // A label not read whole is not kept (and not leaked).
            delete label;
            return es;
        }
        list.append(label);
    }
    return Acad::eOk;
}
