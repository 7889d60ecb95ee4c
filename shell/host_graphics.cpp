// The host functions of scripts for graphics and picking, beside qv:input:
//
//   (qv:select "C" x1 y1 x2 y2)      queues a crossing-window answer for a selection prompt
//   (qv:select "W" x1 y1 x2 y2)      a window answer
//   (qv:select "F" x1 y1 x2 y2 ...)  a fence answer
//   (qv:drag x y [z])                queues a cursor motion of a drag (the pick is (qv:input 'point
//   ...)) (qv:ucs 'world)                  makes the world the current UCS (qv:ucs '(ox oy oz) '(xx
//   xy xz) '(yx yy yz))   the UCS of an origin and its x and y axes (qv:pick-aperture d) the
//   distance within which a pick point hits an entity (qv:plot "picture.svg")          plots the
//   working drawing's model space (qv:open-selection-sets)         selection sets not yet freed
#include "shell/host_graphics.h"

#include <cmath>
#include <cstdio>

#include "platform/geom/matrix3d.h"
#include "platform/host/dbdatabase.h"
#include "platform/host/docman.h"
#include "platform/host/editor.h"
#include "platform/host/plot.h"
#include "platform/host/scripted_input.h"
#include "platform/host/selection.h"
#include "platform/host/ucs.h"
#include "platform/lisp/host_functions.h"

namespace {

using qv::lisp::Args;
using qv::lisp::Error;
using qv::lisp::Value;

// A list of three numbers (two give z = 0) as a vector.
AcGeVector3d vectorArg(const Args& a, std::size_t i) {
    const Value& list = a.list(i);
    std::vector<double> xyz;
    for (Value v = list; qv::lisp::isCons(v); v = v->cdr) {
        if (!qv::lisp::isNumber(v->car))
            a.badType("numberp", i);
        const double value = qv::lisp::numberOf(v->car);
        if (!std::isfinite(value))
            throw Error("bad argument value: not a finite number: " + qv::lisp::prin1Text(v->car));
        xyz.push_back(value);
    }
    if (xyz.size() < 2 || xyz.size() > 3)
        a.badType("pointp", i);
    return AcGeVector3d(xyz[0], xyz[1], xyz.size() > 2 ? xyz[2] : 0.0);
}

qv::lisp::HostFunctionRegistrar selectFn("qv:select", [](const Args& a) {
    a.expectCount(5, 64);
    std::string how = a.name(0);
    if (how != "C" && how != "W" && how != "F")
        throw Error("bad argument value: selection kind " + qv::lisp::prin1Text(a[0]));
    if (how != "F" && a.size() != 5)
        throw Error("bad argument value: a window needs two corners");
    if ((a.size() - 1) % 2 != 0)
        throw Error("bad argument value: a fence needs x y pairs");
    std::vector<double> numbers;
    for (std::size_t i = 1; i < a.size(); ++i) numbers.push_back(a.number(i));
    qv::input::push(qv::input::Answer::of(qv::input::AnswerKind::Selection, numbers, how));
    return qv::lisp::truth();
});

qv::lisp::HostFunctionRegistrar dragFn("qv:drag", [](const Args& a) {
    a.expectCount(2, 3);
    auto answer =
        qv::input::Answer::point(a.number(0), a.number(1), a.size() > 2 ? a.number(2) : 0.0);
    answer.text = "drag";
    qv::input::push(answer);
    return qv::lisp::truth();
});

qv::lisp::HostFunctionRegistrar ucsFn("qv:ucs", [](const Args& a) {
    a.expectCount(1, 3);
    if (a.size() == 1) {
        if (a.name(0) != "WORLD")
            throw Error("bad argument value: " + qv::lisp::prin1Text(a[0]));
        qv::ucs::setCurrent(AcGeMatrix3d::kIdentity);
        return qv::lisp::truth();
    }
    a.expectCount(3);
    AcGeVector3d origin = vectorArg(a, 0), x = vectorArg(a, 1), y = vectorArg(a, 2);
    if (!qv::ucs::setFromAxes(AcGePoint3d(origin.x, origin.y, origin.z), x, y))
        throw Error("bad argument value: the UCS axes are parallel or zero");
    return qv::lisp::truth();
});

qv::lisp::HostFunctionRegistrar apertureFn("qv:pick-aperture", [](const Args& a) {
    a.expectCount(1);
    double d = a.number(0);
    if (!(d > 0.0))
        throw Error("bad argument value: the aperture must be positive");
    qv::editor::setPickAperture(d);
    return qv::lisp::truth();
});

qv::lisp::HostFunctionRegistrar plotFn("qv:plot", [](const Args& a) {
    a.expectCount(1);
    std::string error;
    if (!qv::plot::writeSvg(acdbHostApplicationServices()->workingDatabase(), a.string(0), error))
        throw Error(error);
    return qv::lisp::truth();
});

qv::lisp::HostFunctionRegistrar setsFn("qv:open-selection-sets", [](const Args& a) {
    a.expectCount(0);
    return qv::lisp::makeInt(qv::selection::openSetCount());
});

}  // namespace

int runPlot(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qvhost plot DRAWING PICTURE.svg\n");
        return 2;
    }
    AcDbDatabase database(false);
    if (database.readDwgFile(argv[1]) != Acad::eOk) {
        std::fprintf(
            stderr, "qvhost: cannot open the drawing %s: %s\n", argv[1],
            database.lastFileError().empty() ? "unreadable" : database.lastFileError().c_str());
        return 1;
    }
    std::string error;
    if (!qv::plot::writeSvg(&database, argv[2], error)) {
        std::fprintf(stderr, "qvhost: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

bool plotWorkingDrawing(const std::string& picture) {
    std::string error;
    if (qv::plot::writeSvg(acdbHostApplicationServices()->workingDatabase(), picture, error))
        return true;
    std::fprintf(stderr, "qvhost: %s\n", error.c_str());
    return false;
}
