-- Layer systems, layers, layer keys and text styles of the demo project.
INSERT INTO tblLayerSystem (ixLayerSystem, sDescription, iSortOrder, bDefault, sLayerPrefix, sLayerSuffix)
  VALUES (1, 'Tenant fit-out', 1, 0, 'T-', ' ');
INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot, sLineweight) VALUES
  (1, 'E-ROOM-OUTLINE', 0, 4, 'CONTINUOUS', -1, '35'),
  (2, 'E-ROOM-LABEL', 0, 2, 'CONTINUOUS', -1, NULL),
  (3, 'E-ANNO', 0, 8, 'CONTINUOUS', -1, NULL),
  (4, 'T-ROOM-OUTLINE', 0, 6, 'CONTINUOUS', -1, '35');
INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES
  (NULL, 1, 'ROOM OUTLINES'),
  (NULL, 2, 'ROOM LABELS'),
  (NULL, 3, 'DEFAULT'),
  (1, 4, 'ROOM OUTLINES'),
  (1, 3, 'DEFAULT');
INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES
  ('DEFAULT', 'SIMPLEX', 0.1),
  ('ROOM LABELS', 'ROMANS', 0.125);
