/*
 * Adds up the installed watts, initial lumens and delivered lumens of one room by the lumen
 * method. Load copies the room row into the members, has QueryFixtureCounts count the room's
 * fixtures by type, then looks up each type and adds its lamp sets to the running sums.
 * QueryFixtureCounts builds its query from the ixRoomL member, so that member has to be set before
 * the call, as Load does.
 */
#include "entities/RoomLumenTotals.h"

#include "database/ProjectDatabase.h"
#include "database/tables/tblLtgS.h"
#include "database/tables/tblRoomL.h"
#include "entities/lisp_callbacks.h"
#include "host/application.h"
#include "host/formatting.h"
#include "host/geometry_utils.h"

namespace {
constexpr double kDefaultCU = 0.7;
}  // namespace

bool RoomLumenTotals::Load(long ixRoomLToLoad) {
    CApplicationElec* application = getApplication();
    tblRoomL* room = application ? application->GetTblRoomL() : nullptr;
    // Nothing has been written to the members yet, so a failed load leaves their earlier values in
    // place.
    if (room == nullptr || !room->FindByIx(ixRoomLToLoad))
        return false;
    ixRoomL = ixRoomLToLoad;
    sNumber = room->GetSNumber();
    sDescription = room->GetDescription();
    dFootCandles = room->GetFootCandles();
    dRCR = room->GetRCR();
    dArea = room->GetDArea();
    // The sums restart here, so loading a second room into the same object does not add to the
    // first.
    dWatts = 0.0;
    dInitialLumens = 0.0;
    dDeliveredLumens = 0.0;
    dLightingPowerDensity = room->GetLightingPowerDensity();
    sIlluminanceCategory = room->GetIlluminanceCategory();
    // The room's reflectances and dirt factor, read before the fixture types move other tables.
    const double wall = room->GetWallReflection();
    const double ceiling = room->GetCeilingReflection();
    const double floor = room->GetFloorReflection();
    const double dirt = room->GetDirtDepreciation();

    FixtureCounts counts;
    QueryFixtureCounts(counts);
    tblLtgS* types = application->GetTblLtgS();
    for (const auto& [ixLtgS, quantity] : counts) {
        // A type without a row adds nothing to any of the three sums.
        if (types == nullptr || !types->FindByIx(ixLtgS))
            continue;
        // Reset for each type, so a type for which the LISP layer gives no number gets 0.7 and not
        // the previous type's result.
        double cu = kDefaultCU;
        lispCalculateCU(types->GetIES_FILE(), dRCR, wall, ceiling, floor, types->GetLUM_LAMP1(),
                        cu);
        const double q = static_cast<double>(quantity);
        // For example, 10 fixtures with 2 lamps of 3000 lumens give 60000 initial lumens; with
        // lamp depreciation 0.8, dirt factor 0.9 and cu 0.7, 30240 of them are delivered.
        const double lumens1 = types->GetNO_LAMP1() * types->GetLUM_LAMP1() * q;
        dInitialLumens += lumens1;
        dDeliveredLumens += types->GetLMP_DEPR1() * dirt * lumens1 * cu;
        dWatts += types->GetKVA1() * q * 1000.0;
        // Lamp sets 2 and 3 count only when all four of their columns are set.
        double lamps = 0, lumens = 0, depreciation = 0, kva = 0;
        if (types->GetNO_LAMP2(lamps) && types->GetLUM_LAMP2(lumens) &&
            types->GetLMP_DEPR2(depreciation) && types->GetKVA2(kva)) {
            const double lumens2 = q * lumens * lamps;
            dInitialLumens += lumens2;
            dDeliveredLumens += dirt * lumens2 * depreciation * cu;
            dWatts += q * kva * 1000.0;
        }
        if (types->GetNO_LAMP3(lamps) && types->GetLUM_LAMP3(lumens) &&
            types->GetLMP_DEPR3(depreciation) && types->GetKVA3(kva)) {
            const double lumens3 = q * lumens * lamps;
            dInitialLumens += lumens3;
            dDeliveredLumens += dirt * lumens3 * depreciation * cu;
            dWatts += q * kva * 1000.0;
        }
    }
    return true;
}

bool RoomLumenTotals::QueryFixtureCounts(FixtureCounts& counts) {
    counts.clear();
    CApplicationElec* application = getApplication();
    CProjectDatabase* database = application ? application->GetProjectDatabase() : nullptr;
    if (database == nullptr)
        return true;
    CString sql = CString("select ixLtgS, count(*) as QTY ") + "from tblLtgL " +
                  "where bDeleted = 0 and ixRoomL = " + formatInt(static_cast<int>(ixRoomL)) + " " +
                  "group by ixLtgS";
    VARIANT rows;
    if (!database->QueryRows(sql, rows) || !(rows.vt & VT_ARRAY) || rows.parray == nullptr)
        return true;
    // The result is one flat list: after each marker item, the type is two items on and the count
    // four items on. A record cut short at the end is dropped.
    const std::vector<VARIANT>& items = rows.parray->data;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const VARIANT& item = items[i];
        if (item.vt != VT_BSTR || CString(item.bstrVal) != "*NewRecord*")
            continue;
        if (i + 2 >= items.size())
            break;
        long ixLtgS = variantToLong(items[i + 2]);
        if (i + 4 >= items.size())
            break;
        long quantity = variantToLong(items[i + 4]);
        counts.emplace_back(ixLtgS, quantity);
        // Together with the loop's own step this advances five items: a marker at 0 has its values
        // at 2 and 4, and the search resumes at 5.
        i += 4;
    }
    return true;
}
