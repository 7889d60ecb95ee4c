-- The demo building's electrical service: a utility service, the main switchboard MSB, the
-- transformer T1 feeding panel LP1, panel HP1 and the air handler AHU-1, with the feeder
-- circuits, their breakers and the layers of the one-line diagram.
INSERT INTO tblBreaker (ixBreaker, iAmps, sDescription, iSortOrder) VALUES
  (1, 20, '20A', 1), (2, 30, '30A', 2), (3, 100, '100A', 3), (4, 225, '225A', 4),
  (5, 400, '400A', 5), (6, 800, '800A', 6);
INSERT INTO tblPanel (ixPanel, sDescription, iPanelType, iSubType, iPoles, VOLTS, iBusAmps, ixBreakerMain,
                      AIC, FAULT_PN, dFaultTotalMotor, KVA_CON, dXFMRKva, sPrimaryVolts, SEC_LENGTH1,
                      sLocation, sFdrWireDescription1) VALUES
  (1, 'UTILITY', 10, NULL, 3, '480Y/277V', 0, NULL, '65,000', 50000, NULL, NULL, NULL, NULL, NULL,
   'Street', NULL),
  (2, 'MSB', 9, NULL, 3, '480Y/277V 3PH 4W', 800, 6, '42,000', 42000, 1234.4, 142.5, NULL, NULL, NULL,
   'Electrical 103', '4 sets 4#350,1#1/0G'),
  (3, 'T1', 1, NULL, 3, '208Y/120V', 0, NULL, '10,000', 9000, NULL, 45, 45, '480V', 12.5,
   'Electrical 103', '3#1/0,1#6G'),
  (4, 'LP1', 0, NULL, 3, '208Y/120V 3PH 4W', 225, NULL, '10,000', 8500, NULL, 38.2, NULL, NULL, NULL,
   'Corridor', '4#3/0,1#4G'),
  (5, 'HP1', 0, NULL, 3, '480Y/277V 3PH 4W', 225, 4, '22,000', 21000, 250, 61.7, NULL, NULL, NULL,
   'Electrical 103', '4#4/0,1#4G');
INSERT INTO tblCircuit (ixCircuit, ixPanel, iCirNum, iPoles, ixBreaker, KVA_CON, HR_WIRES) VALUES
  (1, 1, -1, 3, 6, 142.5, '4 sets 4#350,1#1/0G'),
  (2, 2, 1, 3, 3, 45, '3#1/0,1#6G'),
  (3, 3, 0, 3, 4, 38.2, '4#3/0,1#4G'),
  (4, 2, 7, 3, 4, 61.7, '4#4/0,1#4G'),
  (5, 5, 1, 3, 2, 11.2, '3#10,1#10G'),
  (6, 4, 1, 1, 1, 1.8, '2#12,1#12G'),
  (7, 4, 3, 1, 1, 1.6, '2#12,1#12G');
INSERT INTO tblEquL (ixEquL, ixCircuit1, EQU_CALLOUT, LOAD_DES, V_P_W, LT_HP_1, bShowOnOneLine) VALUES
  (1, 5, 'AHU-1', 'Air handling unit', '480/3', '10', -1);
INSERT INTO tblLayer (ixLayer, sName, bRGBColor, iColor, sLinetype, bPlot, sLineweight) VALUES
  (101, 'E-ONELINE', 0, 7, 'CONTINUOUS', -1, '35'),
  (102, 'E-ONELINE-TEXT', 0, 5, 'CONTINUOUS', -1, NULL),
  (103, 'E-ONELINE-BUS', 0, 1, 'CONTINUOUS', -1, '50');
INSERT INTO tblLayerKey (ixLayerSystem, ixLayer, sKey) VALUES
  (NULL, 101, 'ONE LINE'),
  (NULL, 102, 'ONE LINE TEXT'),
  (NULL, 103, 'ONE LINE BUS');
