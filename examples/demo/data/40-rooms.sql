-- Rooms of the floor plan, their room type and floor, the room leader's layer, and the light
-- fixtures placed in the offices (the room functions count them for the lumen totals).
INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot, sLineweight) VALUES
  (40, 'E-ROOM-LEADER', 0, 2, 'CONTINUOUS', -1, NULL);
INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES (NULL, 40, 'ROOM LEADER');
INSERT INTO tblFloor (ixFloor, sDescription, dElevation, dCeilingHeight, dFloorToFloorHeight)
  VALUES (1, 'First floor', 0, 108, 144);
INSERT INTO tblRoomS (ixRoomS, sDescription, dFootCandles, dCeilingReflection, dWallReflection,
  dFloorReflection, dDirtDepreciation, dWorkspaceHeight, dLightingPowerDensity, sIlluminanceCategory)
  VALUES (1, 'Office', 50, 0.8, 0.5, 0.2, 0.85, 30, 0.9, 'D'),
         (2, 'Electrical room', 30, 0.5, 0.5, 0.2, 0.8, 30, 0.7, 'C'),
         (3, 'Corridor', 10, 0.8, 0.5, 0.2, 0.85, 0, 0.5, 'B');
-- Areas in square feet, perimeters in inches: Office 101 and 102 are 30' x 25'.
INSERT INTO tblRoomL (ixRoomL, ixRoomS, ixFloor, sNumber, sDescription, dArea, dPerimeter) VALUES
  (101, 1, 1, '101', 'Office', 750, 1320),
  (102, 1, 1, '102', 'Open office', 750, 1320),
  (103, 2, 1, '103', 'Electrical', 1000, 1560),
  (104, 3, 1, 'C1', 'Corridor', 600, 2544);
-- Two-lamp 2x4 troffers and a one-lamp downlight.
INSERT INTO tblLtgS (ixLtgS, ixDwgLtg, LF_KEY, sDescription, IES_FILE, KVA1, LUM_LAMP1, LMP_DEPR1,
  NO_LAMP1, WATTS_LAMP1) VALUES
  (40, 1, 'A', '2x4 troffer', 'troffer.ies', 0.064, 2850, 0.9, 2, 32),
  (41, 1, 'B', 'Downlight', 'downlight.ies', 0.026, 1800, 0.85, 1, 26);
INSERT INTO tblLtgL (ixLtgL, ixLtgS, ixLayerSystem, dX, dY, dZ, sDrawing, iAlignmentPointNumber) VALUES
  (401, 40, 0, 690, 75, 108, 'demo.qvd', 1),
  (402, 40, 0, 870, 75, 108, 'demo.qvd', 1),
  (403, 40, 0, 690, 225, 108, 'demo.qvd', 1),
  (404, 40, 0, 870, 225, 108, 'demo.qvd', 1),
  (405, 40, 0, 1050, 100, 108, 'demo.qvd', 1),
  (406, 40, 0, 1230, 100, 108, 'demo.qvd', 1),
  (407, 41, 0, 1050, 220, 108, 'demo.qvd', 1),
  (408, 41, 0, 1230, 220, 108, 'demo.qvd', 1);
