;;; Customization: the junction box blocks of the project. A designer opens the Junction Box
;;; Blocks dialog, adds a floor box, deletes the old ceiling box (its uses go to the ceiling box)
;;; and saves; the dialog opened again shows the table as it is now.

(princ "\n--- Customization: junction box blocks ---")

;; The product's answer when a saved block row is deleted: the deleted key and the block that
;; takes over its uses (here always the ceiling box, key 3).
(defun util-deleteBlocks (key kind product pairs)
  (princ (strcat "\nutil-deleteBlocks: block " (itoa key) " of kind " kind
                 ", replaced by block 3\n"))
  (list key 3))

(qv:input 'dialog "click New")
(qv:input 'dialog "enter")
(qv:input 'dialog "grid-edit 1048 4 2 \"Floor box\"")
(qv:input 'dialog "grid-edit 1048 4 3 CUST-JBOX-FLOOR")
(qv:input 'dialog "grid-choose 1048 4 4 \"<2D Block Name>-3d\"")
(qv:input 'dialog "grid-click 1048 2 2")
(qv:input 'dialog "click Delete")
(qv:input 'dialog "print")
(qv:input 'dialog "click OK")
(qv_elec-customizeDwgJbox "blocks/")

(princ "\nThe junction box blocks after the save:\n")
(qv:input 'dialog "print")
(qv:input 'dialog "click Cancel")
(qv_elec-customizeDwgJbox "blocks/")

(princ)
