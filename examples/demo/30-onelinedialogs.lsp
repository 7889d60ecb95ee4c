;;; The one-line dialogs: the insert dialog chooses the device to place and its block, as a
;;; designer would, by picking it in the tree of the project's distribution equipment.
(princ "\nInsert One-Line Diagram Block, choosing HP1:")

(qv:input 'dialog "select-tree 1036 \"UTILITY (Low Voltage Panel)/MSB (Switchboard)/HP1 (Panel)\"")
(qv:input 'dialog "click &OK")
(setq chosen (qv_elec-insertOneLineDeviceDialog))
(princ "\nChosen: ")
(prin1 chosen)
(princ)
