;;; Lighting and raceways: a cable tray and a conduit along the corridor (600-1800 x 300-372),
;;; with hangers every eight feet, and a conduit riser that rises to the floor above.

(princ "\n--- Raceways along the corridor ---")

;; The cable tray, 9'-0" above the floor, in the middle of the corridor.
(setq tray (qv_elec-insertCableTray 1 '(612 336 108) '(1788 336 108)))
(setq hangers '())
(setq d 48.0)
(while (< d 1176.0)
  (setq hangers (append hangers (list d)))
  (setq d (+ d 96.0)))
(qv_elec-setCableTrayInfo tray (cons "HANGERDIST" hangers))
(princ "\nCable tray hangers: ")
(princ (length (qv_elec-cableTray-getHangerList tray)))

;; A conduit run beside the tray that slopes down to its riser, with a braced hanger at its end.
(setq conduit (qv_elec-insertConduit 1 '(620 318 120) '(1296 318 114)))
(qv_elec-setConduitInfo conduit (list "HANGERDIST" 96.0 288.0 480.0 -640.0))
(princ "\nConduit hangers: ")
(princ (qv_elec-conduit-getHangerList conduit))

;; The riser at the conduit's end: from 9'-6" up to the next floor.
(setq riser (qv_elec-insertConduit 2 '(1300 318 114) '(1300 318 264)))
(qv_elec-setConduitInfo riser (list "ixConduit3d" 2) (list "dZ2" 276.0))
(princ "\nRiser inserted.")

(princ)
