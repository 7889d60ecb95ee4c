-- Layers and text styles of the photometric contours and value labels.
INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot, sLineweight) VALUES
  (601, 'E-PHOTO-CONTOUR', 0, 1, 'CONTINUOUS', -1, '25'),
  (602, 'E-PHOTO-TEXT', 0, 5, 'CONTINUOUS', -1, NULL),
  (603, 'E-EGRESS-CONTOUR', 0, 6, 'CONTINUOUS', -1, '25'),
  (604, 'E-EGRESS-TEXT', 0, 6, 'CONTINUOUS', -1, NULL);
INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES
  (NULL, 601, 'PHOTOMETRIC CONTOUR'),
  (NULL, 602, 'PHOTOMETRIC TEXT'),
  (NULL, 603, 'EGRESS CONTOUR'),
  (NULL, 604, 'EGRESS TEXT');
INSERT INTO tblTextStyle (sKey, sStyleName, dHeight) VALUES
  ('PHOTOMETRIC', 'ROMANS', 5.0),
  ('EGRESS', 'ROMANS', 5.0);
INSERT INTO tblGlobal (sKey, bNumeric, sText) VALUES ('PHOTO_BASEUNIT', 0, 'INCH');
