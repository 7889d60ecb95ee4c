/*
 * Carries values between native functions and a LISP evaluator as linked chains of typed items. A
 * name is first registered for the current document and then given its function; after that the
 * evaluator looks it up and calls it. Each call runs in its own frame on a shared stack, from
 * which the function reads its arguments and into which it puts its result. Calls the other way go
 * through one installed handler. The item type alone decides which union member is live and
 * whether a string must be freed, so building, copying and releasing all rely on the same
 * classification.
 */
#include "platform/host/adslisp.h"

#include <strings.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/host/docman.h"

// Maps a type code to the union member in use. String means the chain owns a malloc'd buffer, so
// moving a code into or out of that kind changes what acutRelRb frees and what the copy functions
// duplicate. The 5000-range codes lie above the group codes, so the two sets cannot collide. Codes
// in the gaps, such as 25, end as None, and acutBuildList refuses them.
RbValueKind rbValueKind(int t) {
    switch (t) {
        case RTREAL: case RTANG: return RbValueKind::Real;
        case RTPOINT: case RT3DPOINT: return RbValueKind::Point;
        case RTSHORT: return RbValueKind::Short;
        case RTLONG: return RbValueKind::Long;
        case RTSTR: return RbValueKind::String;
        case RTENAME: case RTPICKS: return RbValueKind::Name;
        case RTLB: case RTLE: case RTDOTE: case RTNIL: case RTT: case RTVOID: case RTNONE:
        case RTDXF0:
            return RbValueKind::None;
        default: break;
    }
    // DXF group codes, as in entity data lists and extended data.
    if (t == -1 || t == -2) return RbValueKind::Name;
    if (t == -3) return RbValueKind::None;
    if (t == -4) return RbValueKind::String;
    if (t >= 0 && t <= 9) return RbValueKind::String;
    if (t >= 10 && t <= 18) return RbValueKind::Point;
    if (t >= 38 && t <= 59) return RbValueKind::Real;
    if (t >= 60 && t <= 79) return RbValueKind::Short;
    if (t >= 90 && t <= 99) return RbValueKind::Long;
    if (t >= 100 && t <= 109) return RbValueKind::String;
    if (t >= 110 && t <= 119) return RbValueKind::Point;
    if (t >= 140 && t <= 149) return RbValueKind::Real;
    if (t >= 160 && t <= 169) return RbValueKind::Long;
    if (t >= 170 && t <= 179) return RbValueKind::Short;
    if (t >= 210 && t <= 219) return RbValueKind::Point;
    if (t >= 220 && t <= 239) return RbValueKind::Real;
    if (t >= 270 && t <= 299) return RbValueKind::Short;
    if (t >= 300 && t <= 329) return RbValueKind::String;
    if (t >= 330 && t <= 369) return RbValueKind::Name;
    if (t >= 370 && t <= 389) return RbValueKind::Short;
    if (t >= 390 && t <= 399) return RbValueKind::String;
    if (t >= 400 && t <= 409) return RbValueKind::Short;
    if (t >= 410 && t <= 419) return RbValueKind::String;
    if (t >= 420 && t <= 459) return RbValueKind::Long;
    if (t >= 460 && t <= 469) return RbValueKind::Real;
    if (t >= 470 && t <= 479) return RbValueKind::String;
    if (t == 999) return RbValueKind::String;
    if (t >= 1000 && t <= 1009) return RbValueKind::String;
    if (t >= 1010 && t <= 1039) return RbValueKind::Point;
    if (t >= 1040 && t <= 1059) return RbValueKind::Real;
    if (t >= 1060 && t <= 1070) return RbValueKind::Short;
    if (t == 1071) return RbValueKind::Long;
    return RbValueKind::None;
}

namespace {
// Null text becomes an owned empty string. The buffer comes from malloc because acutRelRb releases
// it with free.
char* copyText(const char* text) {
    const char* t = text ? text : "";
    std::size_t n = std::strlen(t) + 1;
    char* out = static_cast<char*>(std::malloc(n));
    std::memcpy(out, t, n);
    return out;
}
}  // namespace

// The zeroed value matters: a string item released before its text is set then passes a null
// pointer to free, which does nothing.
resbuf* acutNewRb(int type) {
    auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    rb->restype = static_cast<short>(type);
    rb->rbnext = nullptr;
    return rb;
}

int acutRelRb(resbuf* rb) {
    while (rb) {
        // The link is read before the item is freed, since it lives inside that item.
        resbuf* next = rb->rbnext;
        RbValueKind kind = rbValueKind(rb->restype);
        if (kind == RbValueKind::String) std::free(rb->resval.rstring);
        std::free(rb);
        rb = next;
    }
    return RTNORM;
}

resbuf* qvCopyRbChain(const resbuf* rb) {
    resbuf* head = nullptr;
    // Points at the link to fill next, first head and then the last item's rbnext, so the first
    // item needs no special case and order is kept.
    resbuf** tail = &head;
    for (; rb; rb = rb->rbnext) {
        resbuf* copy = acutNewRb(rb->restype);
        // Copies the whole union, so for a string both items briefly share one buffer. The
        // duplicate made below replaces that pointer; without it, releasing both chains would free
        // the buffer twice.
        copy->resval = rb->resval;
        if (rbValueKind(rb->restype) == RbValueKind::String) {
            copy->resval.rstring = copyText(rb->resval.rstring);
        }
        *tail = copy;
        tail = &copy->rbnext;
    }
    return head;
}

resbuf* acutBuildList(int type, ...) {
    va_list args;
    va_start(args, type);
    resbuf* head = nullptr;
    resbuf** tail = &head;
    // The terminator must be an int 0. Each pass has to consume exactly the value that belongs to
    // its type, or every later type is read from the wrong place.
    for (int t = type; t != 0; t = va_arg(args, int)) {
        resbuf* rb = acutNewRb(t);
        // RTDXF0 stands for group 0 (a 0 would end the list): an entity type name, as in a
        // selection filter; the item is of group 0.
        if (t == RTDXF0) {
            // Group 0 classifies as String, so the stored item is copied and freed like other
            // text, whereas RTDXF0 itself classifies as None and its text would leak.
            rb->restype = 0;
            rb->resval.rstring = copyText(va_arg(args, const char*));
            *tail = rb;
            tail = &rb->rbnext;
            continue;
        }
        switch (rbValueKind(t)) {
            case RbValueKind::Real: rb->resval.rreal = va_arg(args, double); break;
            case RbValueKind::Point: {
                const double* p = va_arg(args, const double*);
                rb->resval.rpoint[0] = p[0];
                rb->resval.rpoint[1] = p[1];
                // An RTPOINT caller may pass just two doubles, so the third is not read. Every
                // other point code, group 10 included, needs three.
                rb->resval.rpoint[2] = t == RTPOINT ? 0.0 : p[2];
                break;
            }
            // A short passed through variable arguments is promoted to int, so it must be fetched
            // as int.
            case RbValueKind::Short: rb->resval.rint = static_cast<short>(va_arg(args, int)); break;
            case RbValueKind::Long: rb->resval.rlong = va_arg(args, long); break;
            case RbValueKind::String: rb->resval.rstring = copyText(va_arg(args, const char*)); break;
            case RbValueKind::Name: {
                const long* n = va_arg(args, const long*);
                rb->resval.rlname[0] = n[0];
                rb->resval.rlname[1] = n[1];
                break;
            }
            case RbValueKind::Binary:
            case RbValueKind::None:
                // These types carry no value. With any other None type it is unknown what argument
                // follows, so the list cannot be continued and the whole build is given up.
                if (t != RTLB && t != RTLE && t != RTDOTE && t != RTNIL && t != RTT &&
                    t != RTVOID && t != RTNONE && t != -3) {
                    // The new item is not linked yet, so releasing head would miss it.
                    std::free(rb);
                    acutRelRb(head);
                    va_end(args);
                    return nullptr;
                }
                break;
        }
        *tail = rb;
        tail = &rb->rbnext;
    }
    va_end(args);
    return head;
}

// --- Registered functions and the call under way -------------------------------------------------

namespace {

// State of one running call. Both chains belong to the frame until callExternal hands the result
// out.
struct Frame {
    resbuf* args = nullptr;    // owned
    resbuf* result = nullptr;  // owned
    bool resultSet = false;
    bool isVoid = false;
};

struct Bridge {
    // Per document (nullptr: no document), the registered functions in order.
    std::map<const AcApDocument*, std::vector<qv::lisp::ExternalFunction>> functions;
    // The innermost call is last. Frames are held by pointer, so a nested call that grows the
    // vector does not move the outer ones.
    std::vector<std::unique_ptr<Frame>> frames;
    qv::lisp::InvokeHandler invoke;
};

Bridge& bridge() {
    static Bridge b;
    return b;
}

// Looking up a document not seen before creates an empty table for it, so even a plain search may
// add a map entry.
std::vector<qv::lisp::ExternalFunction>& currentTable() {
    return bridge().functions[acDocManager->curDocument()];
}

Frame* currentFrame() {
    auto& frames = bridge().frames;
    return frames.empty() ? nullptr : frames.back().get();
}

// Takes ownership of value in every case: with no call running it is released and RTERROR
// returned. A later result replaces and frees an earlier one, so the last acedRet call wins.
int setResult(resbuf* value, bool isVoid = false) {
    Frame* f = currentFrame();
    if (!f) {
        acutRelRb(value);
        return RTERROR;
    }
    acutRelRb(f->result);
    f->result = value;
    f->resultSet = true;
    f->isVoid = isVoid;
    return RTNORM;
}

}  // namespace

int acedDefun(const char* name, int code) {
    if (name == nullptr || *name == '\0') return RTERROR;
    auto& table = currentTable();
    // Names are unique without regard to case. Defining "FOO" after "foo" updates the same entry,
    // which keeps its place and its attached function.
    for (auto& f : table) {
        if (strcasecmp(f.name.c_str(), name) == 0) {
            f.code = code;
            f.name = name;
            return RTNORM;
        }
    }
    table.push_back(qv::lisp::ExternalFunction{name, code, nullptr});
    return RTNORM;
}

int acedUndef(const char* name, int code) {
    auto& table = currentTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Name and code must both match; a name since redefined under another code stays
        // registered.
        if (strcasecmp(it->name.c_str(), name) == 0 && it->code == code) {
            table.erase(it);
            return RTNORM;
        }
    }
    return RTERROR;
}

// Fails unless acedDefun has already used the code in this document. Several names may share a
// code, so the search goes on and attaches the function to each.
int acedRegFunc(AcedFunction function, int code) {
    bool found = false;
    for (auto& f : currentTable()) {
        if (f.code == code) {
            f.function = function;
            found = true;
        }
    }
    return found ? RTNORM : RTERROR;
}

// Null can mean either that no call is running or that the call has no arguments.
resbuf* acedGetArgs() {
    Frame* f = currentFrame();
    return f ? qvCopyRbChain(f->args) : nullptr;
}

int acedRetNil() { return setResult(acutNewRb(RTNIL)); }
int acedRetT() { return setResult(acutNewRb(RTT)); }
// The flag is what tells void from nil, as both leave the result chain null.
int acedRetVoid() { return setResult(nullptr, true); }

int acedRetInt(int value) {
    resbuf* rb = acutNewRb(RTSHORT);
    // Keeps only 16 bits: 70000 is stored as 4464.
    rb->resval.rint = static_cast<short>(value);
    return setResult(rb);
}

int acedRetReal(ads_real value) {
    resbuf* rb = acutNewRb(RTREAL);
    rb->resval.rreal = value;
    return setResult(rb);
}

int acedRetStr(const char* value) { return setResult(acutBuildList(RTSTR, value ? value : "", 0)); }

int acedRetName(const ads_name name, int type) {
    resbuf* rb = acutNewRb(type == RTPICKS ? RTPICKS : RTENAME);
    rb->resval.rlname[0] = name[0];
    rb->resval.rlname[1] = name[1];
    return setResult(rb);
}

int acedRetPoint(const ads_point point) {
    resbuf* rb = acutNewRb(RT3DPOINT);
    for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = point[i];
    return setResult(rb);
}

int acedRetList(const resbuf* list) {
    // A list is handed over with its enclosing list-begin/list-end items; an empty list (nothing
    // but those two) is nil to LISP, which the evaluator decides.
    return setResult(qvCopyRbChain(list));
}

// Copies one item and not its successors, unlike acedRetList.
int acedRetVal(const resbuf* value) {
    if (!value) return RTERROR;
    resbuf* copy = acutNewRb(value->restype);
    copy->resval = value->resval;
    if (rbValueKind(value->restype) == RbValueKind::String) {
        copy->resval.rstring = copyText(value->resval.rstring);
    }
    return setResult(copy);
}

int acedInvoke(const resbuf* args, resbuf** result) {
    // Cleared first, so the caller sees null on every failure path.
    if (result) *result = nullptr;
    auto& handler = bridge().invoke;
    if (!handler || !args || args->restype != RTSTR) return RTERROR;
    resbuf* out = nullptr;
    int status = handler(args, &out);
    if (status != RTNORM) {
        // A handler may have built part of a list before failing; it is released here and never
        // reaches the caller.
        acutRelRb(out);
        return RTERROR;
    }
    if (result) {
        *result = out;
    } else {
        acutRelRb(out);
    }
    return RTNORM;
}

namespace qv::lisp {

// Returns the previous handler so that a temporary one can be swapped out again.
InvokeHandler setInvokeHandler(InvokeHandler handler) {
    InvokeHandler old = std::move(bridge().invoke);
    bridge().invoke = std::move(handler);
    return old;
}

std::optional<ExternalFunction> findExternal(const std::string& name) {
    for (const auto& f : currentTable()) {
        if (strcasecmp(f.name.c_str(), name.c_str()) == 0) return f;
    }
    return std::nullopt;
}

std::vector<ExternalFunction> externals() { return currentTable(); }

CallOutcome callExternal(const ExternalFunction& function, const resbuf* args) {
    CallOutcome outcome;
    if (function.function == nullptr) return outcome;
    auto& frames = bridge().frames;
    frames.push_back(std::make_unique<Frame>());
    frames.back()->args = qvCopyRbChain(args);
    // Runs on normal return and on an exception alike, so the frame stack stays balanced and an
    // outer call finds its own frame on top again.
    struct Pop {
        ~Pop() {
            auto& fr = bridge().frames;
            acutRelRb(fr.back()->args);
            acutRelRb(fr.back()->result);
            fr.pop_back();
        }
    } pop;
    outcome.status = function.function();
    // Nested calls have popped their frames by now, so the top one is again this call's.
    Frame* f = frames.back().get();
    outcome.result = f->result;
    outcome.resultIsVoid = f->isVoid;
    // Ownership has moved to outcome; without this, the cleanup on return would free the chain the
    // caller receives. The result is passed on whatever the status is.
    f->result = nullptr;
    return outcome;
}

void clearExternals() { bridge().functions.clear(); }

// The pointer serves only as a key and is not dereferenced. Dropping the entry keeps a later
// document at the same address from inheriting these registrations.
void dropDocumentExternals(const void* document) {
    bridge().functions.erase(static_cast<const AcApDocument*>(document));
}

}  // namespace qv::lisp
