// The host's editor input: points, corners, distances, keywords, typed texts and numbers, and
// entity picks. Every function shows its prompt (recorded and printed on the command line) and
// takes its answer from the scripted input queue (platform/host/scripted_input.h):
//
//   point answer          RTNORM with the point (user coordinates, as typed)
//   Enter                 RTNONE, or a new prompt when acedInitGet forbade a null response
//   Cancel, empty queue   RTCAN ("*Cancel*" on the command line)
//   keyword answer        RTKWORD when it matches the keywords of acedInitGet (acedGetInput
//                         gives the keyword as listed); otherwise a new prompt
//   an answer of another kind, or a malformed one, is reported and read as a cancel.
//
// acedInitGet's flags and keywords apply to the next input call only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/geom/point3d.h"
#include "platform/host/adslisp.h"

// acedInitGet flags.
constexpr int RSG_NONULL = 0x0001;  // Enter is not an answer
constexpr int RSG_NOZERO = 0x0002;  // zero is not an answer (numbers)
constexpr int RSG_NONEG = 0x0004;   // negative numbers are not answers
constexpr int RSG_NOLIM = 0x0008;
constexpr int RSG_GETZ = 0x0010;
constexpr int RSG_DASH = 0x0020;
constexpr int RSG_2D = 0x0040;     // points are returned with z = 0
constexpr int RSG_OTHER = 0x0080;  // any typed text answers as a keyword

// Keywords are separated by blanks; a keyword's capital letters are its abbreviation.
int acedInitGet(int flags, const char* keywords);
// The keyword of the last RTKWORD answer (at most bufferLength - 1 bytes).
int acedGetInput(char* result, std::size_t bufferLength = 512);

// With a base point the host shows a rubber band from it; the answer is the same.
int acedGetPoint(const ads_point basePoint, const char* prompt, ads_point result);
// The other corner of a rectangle from basePoint (which is required).
int acedGetCorner(const ads_point basePoint, const char* prompt, ads_point result);
// A distance: a real answer, or a point answer measured from basePoint (required then).
int acedGetDist(const ads_point basePoint, const char* prompt, ads_real* result);
int acedGetReal(const char* prompt, ads_real* result);
int acedGetInt(const char* prompt, int* result);
// A typed text; cronly non-zero allows blanks in it. At most bufferLength - 1 bytes are kept.
int acedGetString(int cronly, const char* prompt, char* result, std::size_t bufferLength = 512);
int acedGetKword(const char* prompt, char* result, std::size_t bufferLength = 512);

// An entity pick: by entity name, or by a point that hits an entity of the working drawing's
// model space (the nearest within the pick aperture). RTNORM with the entity name and the pick
// point (user coordinates; for a pick by name, the entity's first drawn point). As the host does,
// a point that hits nothing and Enter both answer RTERROR at once; Cancel answers RTCAN. An
// erased or unknown entity name is reported and answers RTERROR.
int acedEntSel(const char* prompt, ads_name entity, ads_point pickPoint);

namespace qv::editor {
// The last point given (user coordinates), as the host's LASTPOINT; nullopt at start.
std::optional<AcGePoint3d> lastPoint();
void setLastPoint(const AcGePoint3d& point);
// The distance within which a pick point hits an entity's drawn geometry (drawing units).
double pickAperture();
void setPickAperture(double distance);
// Forgets the last point, the pending acedInitGet and the last keyword (tests).
void reset();

// The pending acedInitGet state, taken by the next input call (jigs use it too).
struct InputControls {
    int flags = 0;
    std::string keywords;  // blank-separated
};
InputControls takeInputControls();
// The keyword as listed that a typed word matches (whole word or its capital-letter
// abbreviation, without regard to case); empty when none does.
std::string matchKeyword(const std::string& keywords, const std::string& typed);
// Echoes an answer on the command line after its prompt, as the host shows typed input.
void echo(const std::string& text);
}  // namespace qv::editor
