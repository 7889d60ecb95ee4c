// A room's lumen-method totals: the room row, its light fixtures counted by fixture type from
// the project database, each type's coefficient of utilization from the LISP layer
// ("room-elec-calculateCU", 0.7 when it gives no number), and the sums of installed watts (from
// the kVA columns, times 1000), initial lamp lumens and lumens delivered to the work plane.
// Each user makes one, loads it for one room and drops it.
#pragma once

#include <utility>
#include <vector>

#include "platform/ui/cstring.h"

class RoomLumenTotals {
  public:
    using FixtureCounts = std::vector<std::pair<long, long>>;  // (ixLtgS, quantity)

    // False when the room row is not found; true otherwise, also for a room without fixtures.
    bool Load(long ixRoomL);
    // The loaded room's fixtures by type, in the order the query returns them; a failed query
    // leaves the list empty. Always true.
    bool QueryFixtureCounts(FixtureCounts& counts);

    // Watts per square foot; 0 when the area is 0.
    double GetWattsPerArea() const { return dArea == 0.0 ? 0.0 : dWatts / dArea; }
    // Delivered over initial lumens (reported as "CU"); 0 when there are no initial lumens.
    double GetDeliveredRatio() const {
        return dInitialLumens == 0.0 ? 0.0 : dDeliveredLumens / dInitialLumens;
    }
    // Delivered lumens per square foot (foot-candles); 0 when the area is 0.
    double GetAverageIlluminance() const { return dArea == 0.0 ? 0.0 : dDeliveredLumens / dArea; }

    long ixRoomL = 0;
    CString sNumber;
    CString sDescription;
    double dFootCandles = 0.0;
    double dRCR = 0.0;
    double dWatts = 0.0;
    double dInitialLumens = 0.0;
    double dDeliveredLumens = 0.0;
    double dArea = 0.0;  // square feet
    double dLightingPowerDensity = 0.0;
    CString sIlluminanceCategory;
};
