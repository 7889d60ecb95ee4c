-- The wire sizing standards of the demo project: two sizing options (copper is current), the
-- wire and raceway sizes, the wire sizes of the breakers and, per option, the standard choices.
INSERT INTO tblWireSizingOption (ixWireSizingOption, sDescription, iSortOrder) VALUES
  (1, 'Copper THHN 75C', 1), (2, 'Aluminum XHHW 75C', 2);
INSERT INTO tblGlobal (sKey, bNumeric, dNumber) VALUES ('WIRE SIZING OPTION', -1, 1);
INSERT INTO tblWireSize (ixWireSize, sDescription, sScheduleDescription, dArea) VALUES
  (1, '#12', '12', 0.0133), (2, '#10', '10', 0.0211), (3, '#8', '8', 0.0366),
  (4, '#6', '6', 0.0507), (5, '#4', '4', 0.0824), (6, '#1/0', '1/0', 0.1855),
  (7, '#4/0', '4/0', 0.3237), (8, '#350', '350', 0.5242), (9, '#600', '600', 0.8676);
INSERT INTO tblConduit (ixConduit, sDescription, dArea) VALUES
  (1, '1/2"', 0.122), (2, '3/4"', 0.213), (3, '1"', 0.346), (4, '1-1/4"', 0.598),
  (5, '2"', 1.342), (6, '3"', 2.907), (7, '4"', 5.022);
INSERT INTO tblConduitStandard (ixConduit, ixWireSizingOption, bStandardBranch, bStandardFeeder) VALUES
  (1, 1, 0, 0), (2, 1, -1, 0), (3, 1, 0, -1), (4, 1, 0, 0), (5, 1, 0, 0), (6, 1, 0, 0), (7, 1, 0, 0),
  (2, 2, 0, 0), (3, 2, -1, -1);
UPDATE tblBreaker SET ixWireSize = 1, ixWireEquipmentGround = 1, iParallelRuns = 1, dX = 0.054, dR = 1.98 WHERE ixBreaker = 1;
UPDATE tblBreaker SET ixWireSize = 2, ixWireEquipmentGround = 2, iParallelRuns = 1, dX = 0.05, dR = 1.2 WHERE ixBreaker = 2;
UPDATE tblBreaker SET ixWireSize = 5, ixWireEquipmentGround = 3, iParallelRuns = 1, dX = 0.048, dR = 0.31 WHERE ixBreaker = 3;
UPDATE tblBreaker SET ixWireSize = 7, ixWireEquipmentGround = 5, iParallelRuns = 1, dX = 0.041, dR = 0.062 WHERE ixBreaker = 4;
UPDATE tblBreaker SET ixWireSize = 8, ixWireEquipmentGround = 6, iParallelRuns = 2, dX = 0.041, dR = 0.038 WHERE ixBreaker = 5;
UPDATE tblBreaker SET ixWireSize = 9, ixWireEquipmentGround = 7, iParallelRuns = 3, dX = 0.039, dR = 0.023 WHERE ixBreaker = 6;
INSERT INTO tblWireSizingStandard (ixBreaker, ixWireSizingOption, bStandardBranch, bEquipmentBranch,
                                   bStandardFeeder, bIncludeConduit) VALUES
  (1, 1, -1, 0, 0, -1), (2, 1, 0, -1, 0, -1), (3, 1, 0, 0, -1, -1), (4, 1, 0, 0, 0, -1),
  (5, 1, 0, 0, 0, -1), (6, 1, 0, 0, 0, -1),
  (1, 2, 0, 0, 0, -1), (2, 2, -1, -1, 0, -1), (3, 2, 0, 0, -1, -1);
