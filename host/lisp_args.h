// Readers of LISP arguments and builders of LISP results.
//
// Readers walk the argument list a worker got from acedGetArgs. Each takes the cursor (the
// current item) by reference and an output; on success it stores the value and moves the cursor
// past what it read; on failure it returns false and leaves the cursor where it was. At the end
// of the list (a NULL cursor) every reader fails. A number that is not finite (infinite or not a
// number) is of the wrong type for every reader. Readers never print: the worker chooses the
// status code (1 at the end of the list, 2 for an item of the wrong type).
//
// Builders assemble a result list through two pointers held by the worker: head (the list-begin
// item) and tail (always the last item of the chain). returnLispList hands the list to the host
// and releases it.
#pragma once

#include "platform/geom/point2d.h"
#include "platform/geom/point3d.h"
#include "platform/host/adslisp.h"
#include "platform/host/dbid.h"
#include "platform/ui/cstring.h"

// A short (sign-extended), a long, or a real truncated toward zero. A real outside the range of
// an int (or not a number) fails, as does every other item, DXF group-code items included.
bool getLispInt(resbuf*& cursor, int& value);
// A real; otherwise an integer as getLispInt reads it.
bool getLispReal(resbuf*& cursor, double& value);
// A real only.
bool getLispRealStrict(resbuf*& cursor, double& value);
bool getLispString(resbuf*& cursor, CString& value);
bool getLispEname(resbuf*& cursor, ads_name value);
// An entity name converted to its object id; fails when the name names no object.
bool getLispObjectId(resbuf*& cursor, AcDbObjectId& value);
// nil reads false and advances; a list end reads false and stays (a missing optional flag at
// the end of a list); a list begin fails; anything else reads true and advances.
bool getLispBool(resbuf*& cursor, bool& value);
// A 2D or 3D point item or a DXF point (10 to 17), or two or three consecutive numbers (reals,
// longs or shorts). A third item that is not a number is left for the next reader (z = 0).
bool getLispPoint(resbuf*& cursor, AcGePoint3d& value);
// A point item (z ignored) or two consecutive reals; integers are not accepted.
bool getLispPoint2d(resbuf*& cursor, AcGePoint2d& value);
bool getLispListBegin(resbuf*& cursor);
bool getLispListEnd(resbuf*& cursor);
// Advances past the current item, a whole list (to its matching end) when the item opens one;
// nothing at the end of the list.
void skipLispArg(resbuf*& cursor);

// The argument list of a LISP worker (acedGetArgs), released when the worker leaves, on every
// path; cursor walks it with the readers above.
class WorkerArguments {
  public:
    WorkerArguments() : head_(acedGetArgs()), cursor(head_) {}
    ~WorkerArguments() { acutRelRb(head_); }
    WorkerArguments(const WorkerArguments&) = delete;
    WorkerArguments& operator=(const WorkerArguments&) = delete;
    // The whole list, from its first item.
    resbuf* head() const { return head_; }

  private:
    resbuf* head_;

  public:
    resbuf* cursor;
};

// A new list holding one list-begin item; head and tail point to it.
void beginLispList(resbuf*& head, resbuf*& tail);
void beginLispList2(resbuf*& head, resbuf*& tail);
// (key . value) pairs.
void appendLispKeyLong(const char* key, long value, resbuf*& tail);
void appendLispKeyString(const char* key, const char* value, resbuf*& tail);
void appendLispKeyReal(const char* key, double value, resbuf*& tail);
// A null id appends (key . nil); an id without an entity name appends nothing.
void appendLispKeyEname(const char* key, const AcDbObjectId& id, resbuf*& tail);
// (a . b)
void appendLispLongPair(long a, long b, resbuf*& tail);
// One 3D point item.
void appendLispPoint(const AcGePoint3d& point, resbuf*& tail);
// ((x y z) . real)
void appendLispPointRealPair(const AcGePoint3d& point, double value, resbuf*& tail);
// Closes the list, makes it the LISP result, releases it and sets head and tail to NULL.
void returnLispList(resbuf*& head, resbuf*& tail);
void returnLispList2(resbuf*& head, resbuf*& tail);

// The entity name of an object as the result; nil when the id has no entity name.
void returnLispEntity(const AcDbObjectId& id);
// A short when the value fits in 16 bits, else a real.
void returnLispInt(int value);
