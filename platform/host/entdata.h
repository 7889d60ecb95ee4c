// The host's entity functions: an entity's data list (its DXF groups), the walk over the working
// drawing's entities, erasing and unerasing, and entity names from handles.
//
// acdbEntGet gives, in this order: (-1 . name) (0 . "DXF NAME") (330 . owner) (5 . "HANDLE")
// (67 . 1) for paper space only, then what the entity files as DXF (the common groups 100, 8, 62
// unless by layer, 370 and 60 where set, then the class's own). Standard entities add their
// geometry as the host lists it: angles in radians, points in world coordinates. Custom entities
// give their DXF name and their own dxfOutFields groups.
//
// The walk (acdbEntNext) goes through model space and then paper space in the order the entities
// were added, each block reference followed by its attributes and each old-style polyline by its
// vertices; erased entities are skipped.
#pragma once

#include "platform/host/adslisp.h"
#include "platform/host/dbid.h"

class AcDbEntity;

// The data list of a live entity (the caller releases it), NULL for an erased or unknown one.
resbuf* acdbEntGet(const ads_name entity);
// The entity after entity in the walk, or the first with entity NULL. RTERROR at the end.
int acdbEntNext(const ads_name entity, ads_name next);
// The last main entity (not an attribute or vertex) of the working drawing; RTERROR when empty.
int acdbEntLast(ads_name entity);
// Erases a live entity, or unerases an erased one, as the host's entdel toggles. The entity is
// opened for write under the document's lock: RTERROR when the host refuses (a locked layer, an
// entity open elsewhere, an attribute or vertex, which go with their owner).
int acdbEntDel(const ads_name entity);
// The entity of a handle (hexadecimal text, any case) in the working drawing, erased ones
// included; RTERROR when there is none.
int acdbHandEnt(const char* handle, ads_name entity);

namespace qv::entdata {
// The groups of acdbEntGet after the common ones, for an entity open for read.
resbuf* fields(const AcDbEntity* entity);
// The id of an entity name that names an entity (erased or not) of a live database.
bool entityId(const ads_name name, AcDbObjectId& id);
}  // namespace qv::entdata
