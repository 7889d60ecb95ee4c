// A connected project for lighting-group tests: the room project (two rooms, their layers) and
// two lighting-group rows, the lighting-group layers and text style, the class registered.
#pragma once

#include <string>
#include <vector>

#include "entities/ltgGroup.h"
#include "rooms/room_project.h"

// Extends the room project so that a test starts with three lighting-group rows, the layers, layer
// keys and text style that groups are drawn with, and the ltgGroup class registered. The base has
// to be set up first, because the rows go into the project file it provides. The helpers work on
// two separate sides, the entities in model space and the rows in the file, and a test compares
// the two after an edit, a save or a load.
class LtgGroupProject : public RoomProject {
  protected:
    void SetUp() override {
        RoomProject::SetUp();
        ltgGroup::rxInit();
        // Row 1 has heights, throw distance, category and power density for the label to show,
        // while rows 2 and 3 leave them NULL. None gets an area, length, label position or leader,
        // so such a value found later was written by the test or the code it ran.
        exec(
            file_,
            {
                "INSERT INTO tblLtgGroup (ixLtgGroup, sName, iNumber, bSubtractAreaFromRoom, "
                "dHeight, "
                "dMountingHeight, dThrowDistance, sIlluminanceCategory, dLightingPowerDensity) "
                "VALUES "
                "(1, 'Open Office', 7, 0, 96, 108, 30, 'D', 0.85), (2, 'Cove', 8, 0, NULL, NULL, "
                "NULL, "
                "NULL, NULL), (3, 'Spare', 9, 0, NULL, NULL, NULL, NULL, NULL)",
                "INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot) VALUES "
                "(11, 'E-LTGG', 0, 5, 'CONTINUOUS', -1), (12, 'E-LTGG-TEXT', 0, 2, 'CONTINUOUS', "
                "-1), "
                "(13, 'E-LTGG-LDR', 0, 1, 'CONTINUOUS', -1)",
                "INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 11, "
                "'LIGHTING "
                "GROUP OUTLINE'), (NULL, 12, 'LIGHTING GROUP LABEL'), (NULL, 13, 'LIGHTING GROUP "
                "LEADER')",
                "INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES ('LIGHTING GROUP "
                "LABEL', "
                "'ROMANS', 4)",
            });
    }
    void TearDown() override {
        // The base is torn down first, so the class is still registered while the project goes
        // away.
        RoomProject::TearDown();
        ltgGroup::rxUninit();
    }

    // A group of the index with the outline, in model space.
    AcDbObjectId addGroup(int index, bool closed, std::vector<AcGePoint2d> points) {
        // Nothing here saves to the project file: the group's rows stay as they are until a test
        // saves or edits it.
        auto* group = new ltgGroup();
        group->setIndex(index);
        group->setClosed(closed);
        for (const AcGePoint2d& p : points) group->outlineForWrite().append(p);
        group->setTextHeight(4);
        // The outline must not be empty. A first vertex at (600, 0) puts the label at (610, 40),
        // and tests that expect a label x of 610 depend on this offset.
        group->setLabelLocation(AcGePoint2d(points[0].x + 10, points[0].y + 40));
        return appendToModel(group);
    }

    // The group's boundary rows as "x,y" in vertex order.
    std::vector<std::string> boundary(int index) {
        return column("select dX || ',' || dY from tblLtgGroupBoundary where ixLtgGroup = " +
                      std::to_string(index) + " order by iNumber");
    }
    // One column of the group's row as SQL writes it ("NULL", "62.5" ...).
    std::string groupValue(int index, const std::string& name) {
        // quote() turns NULL into readable text. The name goes into the statement unchanged, so an
        // expression such as round(dArea, 3) works as well.
        auto values = column("select quote(" + name +
                             ") from tblLtgGroup where ixLtgGroup = " + std::to_string(index));
        // Keeps a missing row apart from a row whose value is NULL.
        return values.empty() ? "<no row>" : values[0];
    }
    void setBoundary(int index, std::vector<AcGePoint2d> points) {
        // Old rows go first, so a shorter outline leaves no surplus vertices behind.
        exec(file_, {("delete from tblLtgGroupBoundary where ixLtgGroup = " + std::to_string(index))
                         .c_str()});
        for (std::size_t i = 0; i < points.size(); ++i) {
            std::string sql =
                "insert into tblLtgGroupBoundary (ixLtgGroup, iNumber, dX, dY) values (" +
                std::to_string(index) + ", " + std::to_string(i) + ", " +
                std::to_string(points[i].x) + ", " + std::to_string(points[i].y) + ")";
            exec(file_, {sql.c_str()});
        }
    }
    std::vector<AcGePoint2d> outlineOf(AcDbObjectId id) {
        AcDbObjectPointer<ltgGroup> group(id, AcDb::kForRead);
        std::vector<AcGePoint2d> points;
        // An id that does not open as a group gives an empty outline.
        if (group)
            for (const AcGePoint2d& p : group->outline()) points.push_back(p);
        return points;
    }
};
