-- The feeder symbols of the demo's one-line diagram: the wire break that the break worker looks
-- up by its description, and the breaker drawn on protected feeders.
INSERT INTO tblDwgOneLine (sDescription, sBlockName, sImageName, bCanDelete, bCanRotate, iSortOrder,
                           bOneLineDevice, bBranchCircuitDevice, bWireBlock) VALUES
  ('Wire Break', 'FDR-WIREBREAK', ' ', 0, -1, 90, 0, 0, -1),
  ('Feeder Breaker', 'FDR-BREAKER', ' ', 0, -1, 91, 0, 0, -1);
