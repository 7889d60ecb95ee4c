/*
 * Calls two LISP functions by name and converts their answers to C++ values. The public functions
 * build the argument list, and invokeAndRead runs it, frees both lists and lets the caller's
 * reader take one value from the answer.
 */
#include "entities/lisp_callbacks.h"

#include "host/lisp_args.h"
#include "platform/host/adslisp.h"

namespace {

// Runs the call list (released here) and hands the answer to read; the answer is released.
template <class Read>
bool invokeAndRead(resbuf* call, Read read) {
    if (call == nullptr)
        return false;
    resbuf* result = nullptr;
    int status = acedInvoke(call, &result);
    // Freed whatever the status is, before the answer is looked at.
    acutRelRb(call);
    bool ok = false;
    if (status == RTNORM && result != nullptr) {
        // The reader may advance its cursor, so it gets a copy; the release below needs the head
        // of the list.
        resbuf* cursor = result;
        ok = read(cursor);
    }
    acutRelRb(result);
    return ok;
}

}  // namespace

bool lispAlignmentPointNumber(double x, double y, int& number) {
    resbuf* call = acutBuildList(RTSTR, "util-alignmentPoint-getNumberFromPoint", RTLB, RTREAL, x,
                                 RTREAL, y, RTLE, 0);
    return invokeAndRead(call, [&](resbuf*& cursor) { return getLispInt(cursor, number); });
}

bool lispCalculateCU(const CString& iesFile, double rcr, double wallReflectance,
                     double ceilingReflectance, double floorReflectance, double lampLumens,
                     double& cu) {
    resbuf* call = acutBuildList(RTSTR, "room-elec-calculateCU", RTSTR, iesFile.GetString(), RTREAL,
                                 rcr, RTREAL, wallReflectance, RTREAL, ceilingReflectance, RTREAL,
                                 floorReflectance, RTREAL, lampLumens, 0);
    // Read into a local, so that a failed read cannot disturb cu.
    double value = 0.0;
    if (!invokeAndRead(call, [&](resbuf*& cursor) { return getLispReal(cursor, value); }))
        return false;
    cu = value;
    return true;
}
