// The values of a room that fall back to its room type or its floor, and the room cavity ratio.
// The room type and the floor are sought with the project's shared tblRoomS and tblFloor objects,
// which are left on that row.
#include "database/tables/tblFloor.h"
#include "database/tables/tblRoomL.h"
#include "database/tables/tblRoomS.h"
#include "host/application.h"

namespace {

tblRoomS* sharedRoomTypes() {
    CApplicationElec* application = getApplication();
    return application ? application->GetTblRoomS() : nullptr;
}

tblFloor* sharedFloors() {
    CApplicationElec* application = getApplication();
    return application ? application->GetTblFloor() : nullptr;
}

}  // namespace

namespace {
// The room's own value unless it is NULL, else the room type's, else 0.
double ownOrRoomType(tblRoomL& room, double own, bool isNull,
                     double (tblRoomS::*typeValue)() const) {
    if (!isNull) return own;
    return room.FindRoomType() ? (sharedRoomTypes()->*typeValue)() : 0.0;
}
}  // namespace

bool tblRoomL::FindRoomType() {
    tblRoomS* roomTypes = sharedRoomTypes();
    if (roomTypes == nullptr) return false;
    roomTypes->SetCurrentIndex("ixRoomS");
    return roomTypes->FindByIx(ixRoomS);
}

bool tblRoomL::FindFloor() {
    tblFloor* floors = sharedFloors();
    if (floors == nullptr) return false;
    floors->SetCurrentIndex("ixFloor");
    return floors->FindByIx(ixFloor);
}

CString tblRoomL::GetDescription() {
    if (!bNullSDescription) return sDescription;
    return FindRoomType() ? sharedRoomTypes()->GetSDescription() : CString();
}

double tblRoomL::GetFootCandles() {
    return ownOrRoomType(*this, dFootCandles, bNullDFootCandles, &tblRoomS::GetDFootCandles);
}

double tblRoomL::GetCeilingReflection() {
    return ownOrRoomType(*this, dCeilingReflection, bNullDCeilingReflection,
                         &tblRoomS::GetDCeilingReflection);
}

double tblRoomL::GetWallReflection() {
    return ownOrRoomType(*this, dWallReflection, bNullDWallReflection, &tblRoomS::GetDWallReflection);
}

double tblRoomL::GetFloorReflection() {
    return ownOrRoomType(*this, dFloorReflection, bNullDFloorReflection, &tblRoomS::GetDFloorReflection);
}

double tblRoomL::GetDirtDepreciation() {
    return ownOrRoomType(*this, dDirtDepreciation, bNullDDirtDepreciation,
                         &tblRoomS::GetDDirtDepreciation);
}

double tblRoomL::GetWorkspaceHeight() {
    return ownOrRoomType(*this, dWorkspaceHeight, bNullDWorkspaceHeight, &tblRoomS::GetDWorkspaceHeight);
}

// The room has no columns of its own for these two: always the room type's.
double tblRoomL::GetLightingPowerDensity() {
    return FindRoomType() ? sharedRoomTypes()->GetDLightingPowerDensity() : 0.0;
}

CString tblRoomL::GetIlluminanceCategory() {
    return FindRoomType() ? sharedRoomTypes()->GetSIlluminanceCategory() : CString();
}

double tblRoomL::GetCeilingHeightFeet() {
    double inches = 0.0;
    if (!bNullDCeilingHeight) {
        inches = dCeilingHeight;
    } else if (FindFloor()) {
        inches = sharedFloors()->GetDCeilingHeight();
    }
    return inches * (1.0 / 12.0);
}

// 2.5 x cavity height x perimeter / floor area, the area taken from square feet to square inches.
// A room of no area has no meaningful ratio: 0.
double tblRoomL::GetRCRAtHeight(double ceilingHeight) {
    const double squareInches = dArea * 144.0;
    if (squareInches == 0.0) return 0.0;
    return (ceilingHeight - GetWorkspaceHeight()) * dPerimeter * 2.5 / squareInches;
}

double tblRoomL::GetRCR() { return GetRCRAtHeight(GetCeilingHeightFeet() * 12.0); }
