/*
 * Gives outline entity commands their shared steps: resolving style and layer keys to ids,
 * prompting for points, turning selection sets into object ids, and editing the vertex array.
 * Prompts and selection work in the user's coordinate system, while the two outline edits expect
 * world x and y, so callers convert with worldPlan in between. Each edit changes at most one
 * vertex and returns whether it did, which tells the caller whether to save.
 */
#include "entities/outline_functions.h"

#include <algorithm>
#include <utility>

#include "host/application.h"
#include "host/geometry_utils.h"
#include "platform/host/cmdline.h"
#include "platform/host/selection.h"

// A locked layer counts as a handled case only when the caller supplied a message for it;
// otherwise it gives the same status as any other failure to open.
int openFailureStatus(Acad::ErrorStatus es, const OpenFailure& failure) {
    if (es == Acad::eOnLockedLayer && failure.lockedMessage != nullptr) {
        acutPrintf("%s", failure.lockedMessage);
        return kLispDone;
    }
    return failure.status;
}

// Stops at the first key that is not found, so styles may be partly filled when this returns false
// and should not be applied.
bool resolveOutlineStyles(const OutlineStyleKeys& keys, OutlineStyles& styles) {
    CApplicationElec* application = getApplication();
    if (application == nullptr)
        return false;
    if (!application->GetTextStyleId(keys.textStyle.key, styles.textStyle, styles.textHeight)) {
        acutPrintf("\nCould not find %s text style.", keys.textStyle.shown);
        return false;
    }
    // The pairs hold references, so each lookup in the loop writes its id straight into styles.
    const std::pair<const StyleKey&, AcDbObjectId&> layers[] = {
        {keys.outlineLayer, styles.outlineLayer},
        {keys.labelLayer, styles.labelLayer},
        {keys.leaderLayer, styles.leaderLayer},
    };
    for (const auto& [layer, id] : layers) {
        if (!application->GetLayerId(layer.key, id, false, 0)) {
            acutPrintf("\nCould not find %s layer definition.", layer.shown);
            return false;
        }
    }
    return true;
}

bool getLeaderBlockArguments(resbuf*& cursor, CString& blockName, double& arrowSize) {
    return getLispString(cursor, blockName) && getLispReal(cursor, arrowSize);
}

AcGePoint2d worldPlan(const ads_point point) {
    AcGePoint3d p;
    adsToPoint(point, p);
    // The conversion comes before z is dropped, because in a tilted user coordinate system z
    // contributes to world x and y.
    ucsToWcs(p);
    return AcGePoint2d(p.x, p.y);
}

// Takes over the selection set and frees it, so the caller must not use the set again. Members
// that cannot be turned into an id are skipped, so the result can be shorter than the set.
std::vector<AcDbObjectId> takeSelection(ads_name set) {
    std::vector<AcDbObjectId> ids;
    long length = 0;
    acedSSLength(set, &length);
    for (long i = 0; i < length; ++i) {
        ads_name name;
        AcDbObjectId id;
        if (acedSSName(set, i, name) == RTNORM && acdbGetObjectId(id, name) == Acad::eOk)
            ids.push_back(id);
    }
    acedSSFree(set);
    return ids;
}

namespace {

// The entities of the pick's class that acedSSGet selects in mode with the two points.
bool selectOfClass(const OutlinePick& pick, const char* mode, const void* pt1, const void* pt2,
                   std::vector<AcDbObjectId>& ids) {
    resbuf* filter = acutBuildList(RTDXF0, pick.dxfName, 0);
    ads_name set;
    int found = acedSSGet(mode, pt1, pt2, filter, set);
    // Released before the result is tested, so an empty or cancelled selection frees the filter
    // too. In that case there is no set to free and ids stays as it was.
    acutRelRb(filter);
    if (found != RTNORM)
        return false;
    ids = takeSelection(set);
    return true;
}

}  // namespace

bool selectByFence(const OutlinePick& pick, const char* firstPrompt, ads_point first,
                   ads_point second, std::vector<AcDbObjectId>& ids) {
    if (acedGetPoint(nullptr, firstPrompt, first) != RTNORM ||
        acedGetPoint(first, "\nSecond fence point:", second) != RTNORM)
        return false;
    // Fence mode takes its points as one list, which has to live until the selection has returned.
    resbuf* fence = acutBuildList(RT3DPOINT, first, RT3DPOINT, second, 0);
    bool selected = selectOfClass(pick, "F", fence, nullptr, ids);
    acutRelRb(fence);
    return selected;
}

bool selectByCrossing(const OutlinePick& pick, const char* firstPrompt, ads_point first,
                      ads_point second, std::vector<AcDbObjectId>& ids) {
    // The first point anchors the box drawn while the second is picked. The corners may come in
    // any order.
    if (acedGetPoint(nullptr, firstPrompt, first) != RTNORM ||
        acedGetCorner(first, "\nSecond crossing point:", second) != RTNORM)
        return false;
    return selectOfClass(pick, "C", first, second, ids);
}

bool insertCrossingPoint(AcGePoint2dArray& outline, const AcGeLineSeg2d& line, bool closed) {
    int n = outline.length();
    if (n == 0)
        return false;
    // Four vertices give four edges when closed and three when open. With i = 3 the closing edge
    // joins vertex 3 to vertex 0.
    int edges = closed ? n : n - 1;
    for (int i = 0; i < edges; ++i) {
        bool closing = i == n - 1;
        AcGeLineSeg2d edge = closing ? AcGeLineSeg2d(outline[0], outline[n - 1])
                                     : AcGeLineSeg2d(outline[i], outline[i + 1]);
        AcGePoint2d crossing;
        if (!line.intersectWith(edge, crossing))
            continue;
        // A crossing on edge 1 goes in at position 2, between its two ends; one on the closing
        // edge goes at the end, which keeps vertex 0 first. Returning at once means a line that
        // crosses several edges adds a point only to the lowest-numbered one.
        if (closing)
            outline.append(crossing);
        else
            outline.insertAt(i + 1, crossing);
        return true;
    }
    return false;
}

bool removeVertexInBox(AcGePoint2dArray& outline, const AcGePoint2d& a, const AcGePoint2d& b) {
    // Corners (5,1) and (2,4) give x from 2 to 5 and y from 1 to 4. The limits are inclusive, so a
    // vertex at exactly (2,4) is removed.
    double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    double bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    for (int i = 0; i < outline.length(); ++i) {
        const AcGePoint2d& v = outline[i];
        if (v.x >= left && v.x <= right && v.y >= bottom && v.y <= top) {
            outline.removeAt(i);
            return true;
        }
    }
    return false;
}
