;;; Lighting and raceways: two lighting groups in Office 101 (600-960 x 0-300), a closed one over
;;; the open office and an open wall-wash run along its west wall; a cable tray and a conduit
;;; along the corridor (600-1800 x 300-372), with hangers every eight feet, and a conduit riser
;;; that rises to the floor above.

(princ "\n--- Lighting groups in Office 101 ---")

;; The picks of the drag: the outline points, Enter, then the label's place.
(defun pickAll (points)
  (foreach p points (qv:input 'point (car p) (cadr p))))

(pickAll '((708 36) (924 36) (924 264) (708 264)))
(qv:input 'enter)
(pickAll '((752 252)))
(princ "\nOpen office group drawn: ")
(princ (qv_elec-drawLtgGroup 1 T "LG-ARROW" 6
         '(80.0 "Name" "" "ID" "Group" "Horizontal Area" "Area" "Mounting Height" "MH" "IC" "IC")))

(pickAll '((624 40) (624 260)))
(qv:input 'enter)
(pickAll '((630 165)))
(princ "\nWall-wash run drawn: ")
(princ (qv_elec-drawLtgGroup 2 nil "LG-ARROW" 6
         '(60.0 "Name" "" "Length" "Length" "Vertical Area" "Wall")))
(princ "\nThe group at (800 150): ")
(princ (qv_elec-findLtgGroup '(800 150)))

(princ "\n--- Raceways along the corridor ---")

;; The raceways go on their own layer, the current layer while they are drawn.
(setq previous-layer (qv:getvar "CLAYER"))
(qv:setvar "CLAYER" (qv_elec-getLayer "RACEWAY" nil))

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
(qv:setvar "CLAYER" previous-layer)

(princ)
