;;; The demo project: qvhost opens demo.qvd in this folder, loads the module (which prints its
;;; banner) and runs this script. The folder's project database is qv_elecDemo.qv
;;; (make_project_database.sh rebuilds it); the module opens it when it attaches the drawing.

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

;; The project database repairs a damaged file through this call-back; the demo's file is sound,
;; so it only says why it was called.
(defun compactDatabase (path options mode)
  (princ (strcat "\nThe module asked to repair " path))
  nil)

;; Layers by key: the project's layer keys name the layer, the drawing gets it when it lacks it.
(princ "\nLayer of ROOM OUTLINES: ")
(princ (qv_elec-getLayer "ROOM OUTLINES" nil))
(princ "\nLayer of ROOM OUTLINES in layer system 1: ")
(princ (qv_elec-getLayer "ROOM OUTLINES" 1))
(princ "\nLayer of LIGHTING GROUP LABEL (the DEFAULT key): ")
(princ (qv_elec-getLayer "LIGHTING GROUP LABEL" nil))

;; Dropping the connection: the next function that needs the project connects it again.
(qv_elec-disconnect)
(princ "\nAfter a disconnect, ROOM LABELS: ")
(princ (qv_elec-getLayer "ROOM LABELS" nil))

(princ "\nrtosRound, as the module would call it: ")
(princ (rtosRound 1234.5678 2 2))
(princ "\n--- demo done ---\n")
(princ)
