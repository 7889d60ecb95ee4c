-- Junction box blocks of the demo project and the junction box types that use them.
INSERT INTO tblDwgJbox (ixDwgJbox, iSortOrder, sDescription, sBlockName, bToScale, bRotate, sBlockName3d) VALUES
  (1, 1, 'Wall box', 'CUST-JBOX-WALL', 0, -1, NULL),
  (2, 2, 'Old ceiling box', 'CUST-JBOX-OLD', 0, 0, NULL),
  (3, 3, 'Ceiling box', 'CUST-JBOX-CEILING', 0, 0, 'CUST-JBOX-CEILING-3D');
INSERT INTO tblJboxS (sDescription, ixDwgJbox) VALUES
  ('4" square, wall', 1),
  ('4" octagon, ceiling', 2);
