;;; The demo project: qvhost opens demo.qvd in this folder, loads the module (which prints its
;;; banner) and runs this script.

(princ "\n--- QV Elec demo ---")

;; Functions the module calls back by name: the to-do list when a drawing becomes active, and
;; rtosRound when it formats a number for a label.
(defun c:qv_elec-doToDo ()
  (princ "\nNothing to do for this drawing.")
  T)

(defun rtosRound (value mode precision)
  (rtos value mode precision))

; A function the module has not registered evaluates to nil; a registered one is an EXRXSUBR.
(if (eq (type qv_elec-setDoDocumentActivated) 'EXRXSUBR)
  (progn
    (qv_elec-setDoDocumentActivated T)
    (princ "\nThe to-do call-back is on."))
  (princ "\nThe module does not offer qv_elec-setDoDocumentActivated yet."))

(princ "\nrtosRound, as the module would call it: ")
(princ (rtosRound 1234.5678 2 2))
(princ "\n--- demo done ---\n")
(princ)
