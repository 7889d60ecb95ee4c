;;; The demo project: qvhost opens demo.qvd in this folder, loads the module (which prints its
;;; banner) and runs this script.

(princ "\n--- QV Elec demo ---")

;; Functions the module calls back by name (acedInvoke).
(defun c:qv_elec-doToDo ()
  (princ "\nNothing to do for this drawing.")
  T)

(defun rtosRound (value mode precision)
  (rtos value mode precision))

; A function the module has not registered evaluates to nil; a registered one is an EXRXSUBR.
(if (eq (type qv_elec-setDoDocumentActivated) 'EXRXSUBR)
  (progn
    (princ "\nTurning the to-do call-back on: ")
    (prin1 (qv_elec-setDoDocumentActivated T)))
  (princ "\nThe module does not offer qv_elec-setDoDocumentActivated yet."))

(princ "\nA call-back as the module makes it: ")
(princ (rtosRound 1234.5678 2 2))
(princ "\n--- demo done ---\n")
(princ)
