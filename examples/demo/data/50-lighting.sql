-- Lighting groups of the demo: their rows (the module keeps their outlines in
-- tblLtgGroupBoundary), layers, layer keys and label text style; the raceways' layer.
INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot, sLineweight) VALUES
  (50, 'E-LTG-GROUP', 0, 5, 'CONTINUOUS', -1, '35'),
  (51, 'E-LTG-GROUP-LABEL', 0, 3, 'CONTINUOUS', -1, NULL),
  (52, 'E-LTG-GROUP-LEADER', 0, 1, 'CONTINUOUS', -1, NULL),
  (53, 'E-RACEWAY', 0, 6, 'CONTINUOUS', -1, '35');
INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES
  (NULL, 50, 'LIGHTING GROUP OUTLINE'),
  (NULL, 51, 'LIGHTING GROUP LABEL'),
  (NULL, 52, 'LIGHTING GROUP LEADER'),
  (NULL, 53, 'RACEWAY');
INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES
  ('LIGHTING GROUP LABEL', 'ROMANS', 6);
INSERT INTO tblLtgGroup (ixLtgGroup, sName, iNumber, bSubtractAreaFromRoom, dHeight, dMountingHeight,
                         sIlluminanceCategory, dLightingPowerDensity) VALUES
  (1, 'Open office', 1, 0, NULL, 108, 'D', 0.9),
  (2, 'Wall wash', 2, 0, 120, 114, NULL, NULL);
