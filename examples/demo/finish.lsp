;;; The last demo script: saves the drawing, exports it as DXF and plots it.
(princ "\nSaved ")
(princ (qv:save))
(princ "\nExported ")
(princ (qv:export-dxf "demo.dxf"))
(princ "\nPlotted ")
(princ (qv:plot "demo.svg"))
(princ "\n--- demo done ---\n")
(princ)
