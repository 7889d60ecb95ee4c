;;; The last demo script: saves the drawing, exports it as DXF, saves it as DXF (the module's
;;; entities as themselves, so that the file opens again as this drawing) and plots it.
(princ "\nSaved ")
(princ (qv:save))
(princ "\nExported ")
(princ (qv:export-dxf "demo.dxf"))
(princ "\nSaved as DXF ")
(princ (qv:save-as "demo-saved.dxf"))
(princ "\nPlotted ")
(princ (qv:plot "demo.svg"))
(princ "\n--- demo done ---\n")
(princ)
