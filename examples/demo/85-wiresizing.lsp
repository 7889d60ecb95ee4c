;;; Wire sizing: the standards the sizing calculation chooses from. A designer opens the Wire
;;; Sizing dialog, adds a 60 A breaker on #6 copper, tries to delete the 20 A breaker that the
;;; lighting circuits use, looks at the aluminum option and saves; the dialog answers T because
;;; the sizing changed. Opened again, it shows the tables as they are now.

(princ "\n--- Customization: wire sizing ---")

;; The product's answers: a breaker is in use while a circuit has it; the raceway sizes of the
;; demo are referenced by nothing; a breaker new to an option includes conduit.
(defun customization-wireSizing-breakerInUse (ixBreaker)
  (qv:sql-select (strcat "select ixCircuit from tblCircuit where ixBreaker = " (itoa ixBreaker))))
(defun customization-wireSizing-conduitInUse (ixConduit) nil)
(defun getNextIncludeConduit (ixBreaker ixWireSizingOption)
  (princ (strcat "\ngetNextIncludeConduit: breaker " (itoa ixBreaker) " is new to option "
                 (itoa ixWireSizingOption) ", conduit included"))
  1)

(qv:input 'dialog "grid-click 1107 2 1")
(qv:input 'dialog "click \"New Breaker\"")
(qv:input 'dialog "grid-edit 1107 3 1 60")
(qv:input 'dialog "grid-choose 1107 3 2 #6")
(qv:input 'dialog "grid-choose 1107 3 4 #10")
(qv:input 'dialog "grid-edit 1107 3 12 60A")
(qv:input 'dialog "grid-click 1107 1 1")
(qv:input 'dialog "click \"Delete Breaker\"")
(qv:input 'message-box 'ok)
(qv:input 'dialog "print")
(qv:input 'dialog "grid-click 1104 2 2")
(qv:input 'dialog "grid-click 1104 1 2")
(qv:input 'dialog "print")
(qv:input 'dialog "click OK")
(princ (strcat "\nThe sizing changed: " (vl-princ-to-string (qv_elec-customizeWireSizing))))

(princ "\nThe wire sizing after the save:\n")
(qv:input 'dialog "print")
(qv:input 'dialog "click Cancel")
(qv_elec-customizeWireSizing)

(princ)
