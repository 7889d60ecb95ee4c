// LISP values <-> the host's result-buffer chains, as the host converts them for external
// functions (arguments and results) and for acedInvoke.
//
// To a chain: nil RTNIL, T RTT, an integer RTSHORT when it fits in 16 bits else RTLONG, a real
// RTREAL, a string RTSTR, an entity name RTENAME, a list of two or three numbers a 2D/3D point
// (RTPOINT / RT3DPOINT, at any depth), any other list RTLB ... RTLE with RTDOTE before the tail
// of a dotted list.
// From a chain: the same in reverse; points become lists of reals, RTLB RTLE (an empty list) nil,
// RTVOID and RTNONE nil, a DXF group-code item (code . value). With adoptSets the selection sets
// of the chain become LISP's (makePickSet), as the result of an external function does.
#pragma once

#include <vector>

#include "platform/host/adslisp.h"
#include "platform/lisp/value.h"

namespace qv::lisp {

// Throws Error for a value the bridge cannot carry (a symbol other than T, a function).
resbuf* toResbuf(const Value& value);
resbuf* toResbufs(const std::vector<Value>& values);

// Throws Error for a malformed chain (an unmatched RTLE, an unknown type).
std::vector<Value> fromResbufs(const resbuf* chain, bool adoptSets = false);
// What an external function's result chain means to LISP: nil for no chain, the one value it
// holds, or a list of its values when it holds several.
Value resultValue(const resbuf* chain, bool adoptSets = false);

}  // namespace qv::lisp
