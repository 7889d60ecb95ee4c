// The host's LISP bridge: result buffers, registration of external functions, their arguments
// and results, and calls back into the LISP layer (acedInvoke).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using ads_real = double;
using ads_point = ads_real[3];
using ads_name = long[2];
using ads_namep = long*;
using ads_pointp = ads_real*;

// Result-buffer type codes.
constexpr short RTNONE = 5000;
constexpr short RTREAL = 5001;
constexpr short RTPOINT = 5002;  // 2D point
constexpr short RTSHORT = 5003;
constexpr short RTANG = 5004;
constexpr short RTSTR = 5005;
constexpr short RTENAME = 5006;
constexpr short RTPICKS = 5007;
constexpr short RTORINT = 5008;
constexpr short RT3DPOINT = 5009;
constexpr short RTLONG = 5010;
constexpr short RTVOID = 5014;
constexpr short RTLB = 5016;    // list begin
constexpr short RTLE = 5017;    // list end
constexpr short RTDOTE = 5018;  // dot of a dotted pair
constexpr short RTNIL = 5019;
constexpr short RTDXF0 = 5020;
constexpr short RTT = 5021;
constexpr short RTRESBUF = 5023;

// Result codes of the bridge and of the editor's input functions.
constexpr int RTNORM = 5100;
constexpr int RTERROR = -5001;
constexpr int RTCAN = -5002;
constexpr int RTREJ = -5003;
constexpr int RTFAIL = -5004;
constexpr int RTKWORD = -5005;
constexpr int RTINPUTTRUNCATED = -5008;

// Result codes of a registered function (what its stub returns to the host).
constexpr int RSRSLT = 1;  // a result is returned
constexpr int RSERR = 3;   // the call fails

union ads_u_val {
    ads_real rreal;
    ads_real rpoint[3];
    short rint;
    char* rstring;
    long rlname[2];
    long rlong;
    struct {
        short clen;
        char* buf;
    } rbinary;
};

struct resbuf {
    resbuf* rbnext;
    short restype;
    ads_u_val resval;
};

// What kind of value a result-buffer type (or DXF group code) holds.
enum class RbValueKind { None, Real, Point, Short, Long, String, Name, Binary };
RbValueKind rbValueKind(int restype);

resbuf* acutNewRb(int type);
// Releases a whole chain, with the strings it holds. NULL is accepted.
int acutRelRb(resbuf* rb);
// Builds a chain from (type, value) pairs ended by 0. Values: RTREAL/RTANG and real DXF codes a
// double; RTPOINT/RT3DPOINT and point codes a const double*; RTSHORT and 16-bit codes an int;
// RTLONG and 32-bit codes a long; RTSTR and text codes a const char*; RTENAME a const long*;
// RTLB, RTLE, RTDOTE, RTNIL, RTT, RTVOID nothing. NULL on an unknown type.
resbuf* acutBuildList(int type, ...);
// A deep copy of a chain.
resbuf* qvCopyRbChain(const resbuf* rb);

// --- Registered functions ----------------------------------------------------------------------
// Names are registered per document: acedDefun gives a name a function code in the current
// document, acedRegFunc attaches the function that runs for that code.
using AcedFunction = int (*)();
int acedDefun(const char* name, int code);
int acedUndef(const char* name, int code);
int acedRegFunc(AcedFunction function, int code);

// Arguments of the call under way: a fresh copy each time, owned by the caller (acutRelRb).
resbuf* acedGetArgs();
// The result of the call under way. A function that sets none returns nil.
int acedRetNil();
int acedRetT();
int acedRetVoid();
int acedRetInt(int value);
int acedRetReal(ads_real value);
int acedRetStr(const char* value);
int acedRetName(const ads_name name, int type = RTENAME);
int acedRetPoint(const ads_point point);
int acedRetList(const resbuf* list);
int acedRetVal(const resbuf* value);

// Calls a function of the LISP layer: the first item names it (RTSTR), the rest are its
// arguments. RTNORM with the result list in *result (owned by the caller), or RTERROR when the
// function is not defined or fails.
int acedInvoke(const resbuf* args, resbuf** result);

namespace qv::lisp {

// How the LISP evaluator (or a test) serves acedInvoke: given the call list (name first), it sets
// the result list and returns RTNORM, or returns RTERROR.
using InvokeHandler = std::function<int(const resbuf* call, resbuf** result)>;
InvokeHandler setInvokeHandler(InvokeHandler handler);

// A registered external function of the current document.
struct ExternalFunction {
    std::string name;
    int code = 0;
    AcedFunction function = nullptr;  // NULL while only acedDefun has run
};
// Looks a name up in the current document, without regard to case.
std::optional<ExternalFunction> findExternal(const std::string& name);
// Every name registered in the current document, in registration order.
std::vector<ExternalFunction> externals();

// Outcome of calling an external function from LISP.
struct CallOutcome {
    int status = RSERR;        // what the function returned (RSRSLT, RSERR ...)
    resbuf* result = nullptr;  // the value it set (owned by the caller); NULL means nil
    bool resultIsVoid = false;
};
// Runs a registered function with the given arguments (copied); the caller owns result.
// Exceptions that the function lets escape pass on to the caller.
CallOutcome callExternal(const ExternalFunction& function, const resbuf* args);

// Drops every registration (all documents), or those of one document when it goes away.
void clearExternals();
void dropDocumentExternals(const void* document);

}  // namespace qv::lisp
