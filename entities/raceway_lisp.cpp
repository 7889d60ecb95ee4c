/*
 * LISP functions that insert runs, change their properties and list their hangers. Each exported
 * function picks the run class, and for edits the index key, for a shared template that reads its
 * arguments in order through one advancing cursor. Bad leading arguments return an error code;
 * otherwise the LISP result is set before kLispDone is returned.
 */
#include "entities/raceway_lisp.h"

#include "entities/raceway.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "host/modelspace.h"
#include "platform/host/adslisp.h"

namespace {

template <class Run>
int insertRun() {
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    int index = 0;
    AcGePoint3d start;
    AcGePoint3d end;
    // Arguments are read in this fixed order, and before anything is allocated, so the early
    // return leaks nothing.
    if (!getLispInt(cursor, index) || !getLispPoint(cursor, start) || !getLispPoint(cursor, end))
        return kLispWrongArgumentType;
    auto* run = new Run();
    run->setIndex(index);
    run->setStartPoint(start, true);
    run->setEndPoint(end, true);
    if (appendToModelSpace(run) != 1) {
        // Model space refused the run: it is still ours and goes unused.
        delete run;
        acedRetNil();
        return kLispDone;
    }
    // The id must be fetched before close(), after which the pointer may no longer be used.
    returnLispEntity(run->objectId());
    run->close();
    return kLispDone;
}

// Applies one (key value ...) list whose key has been read; the cursor stands after the key.
void applyRunProperty(RacewayCenterline& run, const CString& key, const char* indexKey,
                      resbuf*& cursor) {
    AcGePoint3d point;
    double value = 0.0;
    int index = 0;
    if (key == "P1") {
        if (getLispPoint(cursor, point))
            run.setStartPoint(point, true);
    } else if (key == "P2") {
        if (getLispPoint(cursor, point))
            run.setEndPoint(point, true);
    } else if (key == indexKey) {
        if (getLispInt(cursor, index))
            run.setIndex(index);
    } else if (key == "dZ1") {
        if (getLispReal(cursor, value)) {
            // Reads the point back to keep x and y. Properties apply in list order: P1 with z 0
            // followed by dZ1 10 ends at 10, the reverse at 0.
            point = run.startPoint();
            point.z = value;
            run.setStartPoint(point, true);
        }
    } else if (key == "dZ2") {
        if (getLispReal(cursor, value)) {
            point = run.endPoint();
            point.z = value;
            run.setEndPoint(point, true);
        }
    } else if (key == "HANGERDIST") {
        // The list replaces the old distances, so an empty one removes all hangers. Unreadable
        // items are skipped.
        run.clearHangerDistances();
        while (cursor != nullptr && cursor->restype != RTLE) {
            if (getLispReal(cursor, value))
                run.addHangerDistance(value);
            else
                skipLispArg(cursor);
        }
        getLispListEnd(cursor);
    }
}

template <class Run>
int setRunInfo(const char* indexKey) {
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    AcDbObjectId id;
    if (!getLispObjectId(cursor, id))
        return kLispWrongArgumentType;
    // The smart pointer closes the run on every return path. Opening also fails for an entity of
    // another class, which yields nil.
    AcDbObjectPointer<Run> run(id, AcDb::kForWrite);
    if (run.openStatus() != Acad::eOk) {
        acedRetNil();
        return kLispDone;
    }
    // Every list that starts with a text is one property; anything else is passed over.
    while (cursor != nullptr) {
        if (!getLispListBegin(cursor)) {
            skipLispArg(cursor);
            continue;
        }
        CString key;
        if (getLispString(cursor, key))
            applyRunProperty(*run.object(), key, indexKey, cursor);
    }
    acedRetT();
    return kLispDone;
}

template <class Run>
int getRunHangers() {
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    AcDbObjectId id;
    if (!getLispObjectId(cursor, id))
        return kLispWrongArgumentType;
    AcDbObjectPointer<Run> run(id, AcDb::kForRead);
    if (run.openStatus() != Acad::eOk) {
        acedRetNil();
        return kLispDone;
    }
    // The list is built while the run is still open, as the array belongs to it.
    returnLispDistanceList(run->hangerDistances());
    return kLispDone;
}

}  // namespace

int lispInsertCableTray() {
    return insertRun<ElecCableTray>();
}
int lispInsertConduit() {
    return insertRun<ElecConduit>();
}
int lispSetCableTrayInfo() {
    // Only this spelling of the index key is accepted for trays; conduits use their own below.
    return setRunInfo<ElecCableTray>("ixCableTray");
}
int lispSetConduitInfo() {
    return setRunInfo<ElecConduit>("ixConduit3d");
}
int lispCableTrayGetHangerList() {
    return getRunHangers<ElecCableTray>();
}
int lispConduitGetHangerList() {
    return getRunHangers<ElecConduit>();
}
