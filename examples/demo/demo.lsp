;;; The demo project: scripts/demo.sh copies this folder to build/demo, makes its project database
;;; qv_elecDemo.qv there from data/*.sql (make_project_database.sh), and runs qvhost on this
;;; script, then on every NN-*.lsp in the order of their numbers, then on finish.lsp, all on one
;;; drawing, demo.qvd. The module opens the project database when it attaches the drawing.
;;;
;;; The drawing is a small building, in inches: the one-line diagram stands left of x = 500, the
;;; floor plan (rooms, lighting groups, raceways, photometrics) between x = 600 and x = 1800,
;;; y = 0 to 600.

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
(princ "\nLayer of DEMO NOTES (the DEFAULT key): ")
(princ (qv_elec-getLayer "DEMO NOTES" nil))

;; Dropping the connection: the next function that needs the project connects it again.
(qv_elec-disconnect)
(princ "\nAfter a disconnect, ROOM LABELS: ")
(princ (qv_elec-getLayer "ROOM LABELS" nil))

(princ "\nrtosRound, as the module would call it: ")
(princ (rtosRound 1234.5678 2 2))

(princ)
