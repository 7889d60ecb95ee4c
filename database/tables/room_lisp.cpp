/*
 * Answers a LISP call by selecting a room by key in the application's room table and returning its
 * ratio.
 */
#include "database/tables/room_lisp.h"

#include "database/tables/tblRoomL.h"
#include "host/application.h"
#include "host/command_wrapper.h"
#include "host/lisp_args.h"
#include "platform/host/adslisp.h"

int lispGetRoomRCR() {
    // Nil is set first so that every early return leaves it as the answer.
    acedRetNil();
    WorkerArguments args;
    resbuf*& cursor = args.cursor;
    int ixRoomL = 0;
    if (!getLispInt(cursor, ixRoomL))
        return kLispWrongArgumentType;
    CApplicationElec* application = getApplication();
    tblRoomL* rooms = application ? application->GetTblRoomL() : nullptr;
    if (rooms == nullptr || !rooms->FindByIx(ixRoomL))
        return kLispDone;
    double ceilingHeight = 0.0;
    // An unreadable second argument is no error: ceilingHeight is then ignored.
    const double ratio =
        getLispReal(cursor, ceilingHeight) ? rooms->GetRCRAtHeight(ceilingHeight) : rooms->GetRCR();
    acedRetReal(ratio);
    return kLispDone;
}
