;;; The one-line dialogs: the insert dialog chooses the device to place and its block, as a
;;; designer would, by picking it in the tree of the project's distribution equipment.
(princ "\nInsert One-Line Diagram Block, choosing HP1:")

(qv:input 'dialog "select-tree 1036 \"UTILITY (Low Voltage Panel)/MSB (Switchboard)/HP1 (Panel)\"")
(qv:input 'dialog "click &OK")
(setq chosen (qv_elec-insertOneLineDeviceDialog))
(princ "\nChosen: ")
(prin1 chosen)
(princ)

;; The labels dialog adds a note to AHU-1 ("Extra One-Line Note"), placed below its labels.
(princ "\nEdit One-Line Device Labels of AHU-1: a note added.")
(qv:input 'dialog "grid-check 1025 25 1")
(qv:input 'dialog "grid-edit 1025 25 3 \"See \"")
(qv:input 'dialog "grid-edit 1025 25 4 M-101")
(qv:input 'dialog "click OK")
(qv:input 'point 410.0 253.2)
(qv_elec-editOneLineLabels ahu)
(princ "\nLabels of AHU-1: ")
(prin1 (qv_elec-oneLineDiagram-getLabelList ahu))
(princ)
