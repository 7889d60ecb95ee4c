-- The feed tree of the distribution equipment (each panel's first feeder and the circuit it hangs
-- on), and the equipment drawn on the one-line diagram, as the one-line dialogs list them.
UPDATE tblPanel SET bShowInOneLineDiagram = -1;
UPDATE tblPanel SET bFeeder1 = -1, ixUpCircuit1 = 1 WHERE ixPanel = 2;
UPDATE tblPanel SET bFeeder1 = -1, ixUpCircuit1 = 2 WHERE ixPanel = 3;
UPDATE tblPanel SET bFeeder1 = -1, ixUpCircuit1 = 3 WHERE ixPanel = 4;
UPDATE tblPanel SET bFeeder1 = -1, ixUpCircuit1 = 4 WHERE ixPanel = 5;
