// What the LISP workers of the outline entities (rooms and lighting groups) share: opening the
// entity named by an argument, the label and leader styles by their keys, picking one entity in
// plan and editing the vertices of its outline. The templates take the entity class; it needs
// the style setters, containsPoint and the outline accessors that both classes have.
#pragma once

#include <vector>

#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "platform/geom/linear.h"
#include "platform/geom/point2d.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbid.h"
#include "platform/host/dbobject.h"
#include "platform/host/editor.h"
#include "platform/ui/cstring.h"

// What a worker gives when the entity named by its argument does not open: status, or 0 after
// lockedMessage for an entity on a locked layer when a message is given.
struct OpenFailure {
    int status = kLispDone;
    const char* lockedMessage = nullptr;
};

// The worker status for an opening that failed with es, after the locked-layer message when
// there is one.
int openFailureStatus(Acad::ErrorStatus es, const OpenFailure& failure);

// Opens the entity named by the next argument. On failure status is the worker's status: 2 for
// a missing or wrong argument, else as failure says.
template <class Entity>
bool openEntityArgument(WorkerArguments& args, AcDbObjectPointer<Entity>& entity,
                        AcDb::OpenMode mode, const OpenFailure& failure, int& status) {
    AcDbObjectId id;
    if (!getLispObjectId(args.cursor, id)) {
        status = kLispWrongArgumentType;
        return false;
    }
    Acad::ErrorStatus es = entity.open(id, mode);
    if (es == Acad::eOk)
        return true;
    status = openFailureStatus(es, failure);
    return false;
}

// The worker of one entity named by its first argument: nil as the result, the entity opened,
// then edit(entity, cursor) with the cursor past the name; edit returns the worker's status.
template <class Entity, class Edit>
int editEntityArgument(AcDb::OpenMode mode, const OpenFailure& failure, Edit edit) {
    acedRetNil();
    WorkerArguments args;
    AcDbObjectPointer<Entity> entity;
    int status = kLispDone;
    if (!openEntityArgument(args, entity, mode, failure, status))
        return status;
    return edit(*entity.object(), args.cursor);
}

// The same for an edit that returns nothing and cannot fail: T as the result after it.
template <class Entity, class Edit>
int editEntityArgumentThenT(AcDb::OpenMode mode, const OpenFailure& failure, Edit edit) {
    return editEntityArgument<Entity>(mode, failure, [&edit](Entity& entity, resbuf*& cursor) {
        edit(entity, cursor);
        acedRetT();
        return kLispDone;
    });
}

// A key of the application's styles or layers, with the name its message gives it when it
// cannot be resolved.
struct StyleKey {
    const char* key;
    const char* shown;
};

// The keys of the label's text style and of the outline, label and leader layers.
struct OutlineStyleKeys {
    StyleKey textStyle;
    StyleKey outlineLayer;
    StyleKey labelLayer;
    StyleKey leaderLayer;
};

// The text style, its height and the three layers, by their keys.
struct OutlineStyles {
    AcDbObjectId textStyle;
    double textHeight = 0.0;
    AcDbObjectId outlineLayer;
    AcDbObjectId labelLayer;
    AcDbObjectId leaderLayer;
};

// Prints the message of the first key that cannot be resolved.
bool resolveOutlineStyles(const OutlineStyleKeys& keys, OutlineStyles& styles);

// The leader block's name and arrow size, the next two arguments.
bool getLeaderBlockArguments(resbuf*& cursor, CString& blockName, double& arrowSize);

template <class Entity>
void applyOutlineStyles(Entity& entity, const OutlineStyles& styles, const CString& blockName,
                        double arrowSize) {
    entity.setLayer(styles.outlineLayer, true);
    entity.setTextStyleId(styles.textStyle);
    entity.setLabelLayerId(styles.labelLayer);
    entity.setTextHeight(styles.textHeight);
    entity.setLeaderLayerId(styles.leaderLayer);
    entity.setLeaderBlock(blockName, arrowSize);
}

// The attribute update: the leader block arguments, then the styles of the keys. T as the
// result once they are applied.
template <class Entity>
int updateOutlineAttributes(Entity& entity, resbuf*& cursor, const OutlineStyleKeys& keys) {
    CString blockName;
    double arrowSize = 0.0;
    if (!getLeaderBlockArguments(cursor, blockName, arrowSize))
        return kLispWrongArgumentType;
    OutlineStyles styles;
    if (!resolveOutlineStyles(keys, styles))
        return kLispDone;
    applyOutlineStyles(entity, styles, blockName, arrowSize);
    acedRetT();
    return kLispDone;
}

// A UCS point of the user as a world point in plan.
AcGePoint2d worldPlan(const ads_point point);

// The selection's entity ids in selection order; the set is freed.
std::vector<AcDbObjectId> takeSelection(ads_name set);

// How the user picks one entity of a class in plan.
struct OutlinePick {
    const char* dxfName;     // the class's exchange name, the selection's filter
    const char* morePrompt;  // for a point inside the one desired when several are selected
    bool onlyIsResult;       // the only one selected also becomes the LISP result
};

// The entities of the class that the fence the user draws crosses, from a first point (asked
// with firstPrompt) to a second. False when a point is refused or nothing is selected.
bool selectByFence(const OutlinePick& pick, const char* firstPrompt, ads_point first,
                   ads_point second, std::vector<AcDbObjectId>& ids);
// The same for the crossing window of two corners.
bool selectByCrossing(const OutlinePick& pick, const char* firstPrompt, ads_point first,
                      ads_point second, std::vector<AcDbObjectId>& ids);

// The entity to edit among the selected ones: the only one, or the first that contains a point
// the user gives. False when there is none.
template <class Entity>
bool chooseOutlineEntity(const std::vector<AcDbObjectId>& ids, const OutlinePick& pick,
                         AcDbObjectId& chosen) {
    if (ids.empty())
        return false;
    if (ids.size() == 1) {
        chosen = ids.front();
        if (pick.onlyIsResult)
            returnLispEntity(chosen);
        return true;
    }
    ads_point inside;
    if (acedGetPoint(nullptr, pick.morePrompt, inside) != RTNORM)
        return false;
    AcGePoint2d point = worldPlan(inside);
    for (const AcDbObjectId& id : ids) {
        AcDbObjectPointer<Entity> entity(id, AcDb::kForRead);
        if (entity && entity->containsPoint(point)) {
            chosen = id;
            return true;
        }
    }
    return false;
}

// Inserts the point where the line first crosses an edge of the outline: edges i to i+1, then,
// when closed, the closing edge between vertex 0 and the last vertex. False when it crosses none.
bool insertCrossingPoint(AcGePoint2dArray& outline, const AcGeLineSeg2d& line, bool closed);
// Removes the first vertex inside the box of the two corners. False when there is none.
bool removeVertexInBox(AcGePoint2dArray& outline, const AcGePoint2d& a, const AcGePoint2d& b);
