/*
 * Runs a drag by letting the jig's sampler pull answers from the scripted queue until one ends it.
 * drag() looks at the front answer to set motion_ and then calls the sampler, which normally comes
 * back through acquirePoint() to take that answer. acquire() handles cancel and Enter, applies
 * ortho in user coordinates and converts the point to world coordinates last. motion_ links the
 * two: it keeps drag() looping and keeps acquire() from moving the last point.
 */
#include "platform/host/jig.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/host/dbentity.h"
#include "platform/host/docman.h"
#include "platform/host/gi.h"
#include "platform/host/editor.h"
#include "platform/host/scripted_input.h"
#include "platform/host/ucs.h"

using qv::input::AnswerKind;

namespace {

// Accepts the variable as the string "1" or the short 1; a failed read counts as off. A string
// result is freed here after the comparison.
bool orthoMode() {
    resbuf rb{};
    if (acedGetVar("ORTHOMODE", &rb) != RTNORM)
        return false;
    bool on = false;
    if (rb.restype == RTSTR) {
        on = rb.resval.rstring && std::strcmp(rb.resval.rstring, "1") == 0;
        std::free(rb.resval.rstring);
    } else if (rb.restype == RTSHORT) {
        on = rb.resval.rint == 1;
    }
    return on;
}

// The point moved onto the horizontal or the vertical through from, whichever is nearer.
AcGePoint3d orthogonal(const AcGePoint3d& p, const AcGePoint3d& from) {
    // A tie goes to the horizontal. From (0,0), the point (5,3) becomes (5,0) and (2,3) becomes
    // (0,3); z stays that of the point.
    if (std::fabs(p.x - from.x) >= std::fabs(p.y - from.y))
        return AcGePoint3d(p.x, from.y, p.z);
    return AcGePoint3d(from.x, p.y, p.z);
}

}  // namespace

void AcEdJig::setDispPrompt(const char* format, ...) {
    if (format == nullptr) {
        prompt_.clear();
        return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This first pass only measures the length. It uses up its argument list, so it works on a
    // copy and leaves args for the pass that writes.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    // The old prompt is replaced only after formatting, so an argument may point into
    // dispPrompt(). A formatting error gives an empty prompt.
    prompt_ = std::move(text);
}

AcEdJig::DragStatus AcEdJig::drag() {
    qv::input::recordPrompt(prompt_);
    for (;;) {
        auto front = qv::input::peek();
        // Set before sampler() runs because acquire() reads it; peeking leaves the answer in the
        // queue.
        motion_ = front && front->kind == AnswerKind::Point && front->text == "drag";
        std::size_t before = qv::input::size();
        DragStatus status = sampler();
        // The host redraws the dragged entity after each update.
        if (status == kNormal && update()) {
            // The recording is discarded; the call is made to run the entity's worldDraw as a
            // redraw would.
            if (AcDbEntity* dragged = entity()) qv::gi::record(dragged);
        }
        // A sampler that took no answer cannot be driven further by the queue.
        bool consumed = qv::input::size() < before;
        // Without the consumed test, a sampler that ignores the queue would see the same motion
        // answer forever.
        if (motion_ && consumed && (status == kNormal || status == kNoChange))
            continue;
        motion_ = false;
        return status;
    }
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) {
    return acquire(point, nullptr);
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint) {
    return acquire(point, &basePoint);
}

AcEdJig::DragStatus AcEdJig::acquire(AcGePoint3d& point, const AcGePoint3d* basePoint) {
    for (;;) {
        auto a = qv::input::takeOneOf({AnswerKind::Point}, "AcEdJig::acquirePoint");
        if (a.kind == AnswerKind::Cancel) {
            if (!(controls_ & kDontEchoCancelForCtrlC))
                qv::editor::echo("*Cancel*");
            return kCancel;
        }
        if (a.kind == AnswerKind::Enter) {
            if (controls_ & kNullResponseAccepted)
                return kNull;
            // Enter is dropped and the next answer is taken within the same sampler call.
            continue;
        }
        if (a.numbers.size() < 2 || a.numbers.size() > 3) {
            qv::input::reportMismatch("AcEdJig::acquirePoint", "a point of 2 or 3 numbers", a);
            return kCancel;
        }
        // Without kAccept3dCoordinates a typed 1,2,3 becomes (1,2,0).
        AcGePoint3d typed(
            a.numbers[0], a.numbers[1],
            (controls_ & kAccept3dCoordinates) && a.numbers.size() > 2 ? a.numbers[2] : 0.0);
        // Ortho works in the user's plane, from the base point or the last point.
        if ((controls_ & kGovernedByOrthoMode) && orthoMode()) {
            std::optional<AcGePoint3d> from;
            if (basePoint) {
                AcGeMatrix3d toUcs;
                // The base point arrives in world coordinates, the last point is already in user
                // coordinates. If the matrix has no inverse, from stays empty and ortho is
                // skipped.
                if (qv::ucs::current().inverse(toUcs))
                    from = AcGePoint3d(*basePoint).transformBy(toUcs);
            } else {
                from = qv::editor::lastPoint();
            }
            if (from)
                typed = orthogonal(typed, *from);
        }
        // The last point is not moved by cursor motion, only by picks.
        if (!motion_ && !(controls_ & kDontUpdateLastPoint))
            qv::editor::setLastPoint(typed);
        // Comes after ortho and setLastPoint(), which both work on the user-coordinate point.
        point = AcGePoint3d(typed).transformBy(qv::ucs::current());
        return kNormal;
    }
}
