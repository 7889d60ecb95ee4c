;;; Rooms of the floor plan: light fixtures and receptacles placed as tagged device blocks, then
;;; Office 101 and Office 102 drawn over them with scripted picks, labelled from the project
;;; database, their devices assigned; Electrical 103 and the corridor redrawn from their points.

(princ "\n--- Rooms ---")

;; The plan is drawn for a scale of 1/6" = 1'-0" (72 model units per plotted unit): the room
;; labels' text style of 0.125 plots 9" high, and the leaders bend 7.2" out of the label frame.
(qv:setvar "DIMSCALE" "72")

;; The LISP layer's call-backs that the room functions use: every plan point here belongs to
;; alignment point 1, and the coefficient of utilization comes from a small table by cavity ratio.
(defun util-alignmentPoint-getNumberFromPoint (p) 1)
(defun room-elec-calculateCU (ies rcr wall ceiling floor lumens)
  (cond ((< rcr 2.0) 0.72) ((< rcr 4.0) 0.62) (T 0.5)))

;; Device blocks: a troffer (a 2x4 rectangle), a downlight (a circle) and a duplex receptacle.
(defun qvr-block (name parts)
  (entmake (list '(0 . "BLOCK") (cons 2 name) '(10 0.0 0.0 0.0)))
  (foreach part parts (entmake part))
  (entmake '((0 . "ENDBLK"))))
(qvr-block "QVR-TROFFER"
  '(((0 . "LINE") (10 -12.0 -24.0 0.0) (11 12.0 -24.0 0.0))
    ((0 . "LINE") (10 12.0 -24.0 0.0) (11 12.0 24.0 0.0))
    ((0 . "LINE") (10 12.0 24.0 0.0) (11 -12.0 24.0 0.0))
    ((0 . "LINE") (10 -12.0 24.0 0.0) (11 -12.0 -24.0 0.0))
    ((0 . "LINE") (10 -12.0 -24.0 0.0) (11 12.0 24.0 0.0))))
(qvr-block "QVR-DOWNLIGHT" '(((0 . "CIRCLE") (10 0.0 0.0 0.0) (40 . 6.0))))
(qvr-block "QVR-RECEPTACLE"
  '(((0 . "CIRCLE") (10 0.0 0.0 0.0) (40 . 4.0))
    ((0 . "LINE") (10 -4.0 -1.5 0.0) (11 4.0 -1.5 0.0))
    ((0 . "LINE") (10 -4.0 1.5 0.0) (11 4.0 1.5 0.0))))
(regapp "QUORVANE")

;; A device block of its kind (tag, row key and row index in the project database).
(defun qvr-device (block x y tag key ix)
  (entmake (list '(0 . "INSERT") (cons 2 block) (list 10 x y 0.0) '(8 . "E-DEVICES")
                 (list -3 (list "QUORVANE" (cons 1000 tag) '(1000 . "YES") (cons 1000 key)
                                (cons 1071 ix))))))
(foreach f '((401 690 75) (402 870 75) (403 690 225) (404 870 225) (405 1050 100) (406 1230 100))
  (qvr-device "QVR-TROFFER" (cadr f) (caddr f) "LIGHT" "ixLtgL" (car f)))
(qvr-device "QVR-DOWNLIGHT" 1050 220 "LIGHT" "ixLtgL" 407)
(qvr-device "QVR-DOWNLIGHT" 1230 220 "LIGHT" "ixLtgL" 408)
(princ "\nDevice blocks placed: 8 fixtures.")

;; The label: the number, the room name, the area and two of the lumen-method figures.
(setq qvr-labels '("Number" "Room" "Type" "" "Area" "Area:" "FC Actual" "FC:" "LPD Actual" "W/sf:"))

;; Office 101, picked corner by corner, the label dragged below the lighting group's label.
(defun qvr-pick (points)
  (foreach p points (qv:input 'point (car p) (cadr p)))
  (qv:input 'enter))
(qvr-pick '((600 0) (960 0) (960 300) (600 300)))
(qv:drag 700 140)
(qv:input 'point 730 130)
(princ "\nOffice 101 drawn: ")
(princ (qv_elec-drawRoom 101 "QVR-ARROW" 8.0 qvr-labels))
;; The label was written before the room's fixtures were assigned to it: written again, it
;; shows the lumen-method figures of those fixtures.
(qv_elec-updateRoomLabel (entlast) qvr-labels)

;; Office 102, its label at a fixed width below the room, clear of the photometric grid.
(qvr-pick '((960 0) (1320 0) (1320 300) (960 300)))
(qv:input 'point 1085 -20)
(princ "\nOffice 102 drawn: ")
(princ (qv_elec-drawRoom 102 "QVR-ARROW" 8.0 (cons 110.0 qvr-labels)))
(qv_elec-updateRoomLabel (entlast) (cons 110.0 qvr-labels))

;; The electrical room and the corridor from their points, with their leaders placed.
(setq room (qv_elec-redrawRoom 103 "QVR-ARROW" 8.0 '(1400 200) '("Number" "Room" "Type" "")))
(qv_elec-room-setPoints room '((1320 0) (1800 0) (1800 300) (1320 300)))
(qv_elec-room-toggleLeader room)
(setq corridor (qv_elec-redrawRoom 104 "QVR-ARROW" 8.0 '(1500 420) '("Number" "Corridor" "Type" "")))
(qv_elec-room-setPoints corridor '((600 300) (1800 300) (1800 372) (600 372)))
(qv_elec-room-toggleLeader corridor)

;; What the room functions tell about the drawn rooms.
(princ "\nRoom at (800 150): ")
(princ (qv_elec-findRoom '(800 150)))
(princ "\nRoom at (1500 340): ")
(princ (qv_elec-findRoom '(1500 340)))
(princ "\nOffice 101: ")
(princ (qv_elec-getRoomInfo 101))
(princ "\nElectrical 103 area (sq in): ")
(princ (qv_elec-room-getArea room))
(qv:setvar "DIMSCALE" "1")  ; the drawing scale the other parts of the demo use
(princ)
