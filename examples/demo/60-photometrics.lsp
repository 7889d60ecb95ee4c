;;; Photometrics: a point-by-point grid in Office 102 (960-1320 x 0-300), lit by its two downlights
;;; 9 ft up with a 7 ft partition between them; contours and values of the total illuminance at
;;; the 30 in work plane.

(princ "\n--- Photometrics in Office 102 ---")

;; The partition, as the LISP layer draws an obstruction: a tagged old-style polyline.
(qv:polyline2d '((1146 30) (1146 270)) nil '(("LOO LINE" . "YES") ("Z1" . 0.0) ("Z2" . 84.0)))

;; The grid: every 24 in, 12 in in from the walls.
(defun photo-range (from to step / out)
  (while (<= from to)
    (setq out (cons from out) from (+ from step)))
  (reverse out))
(setq photo-xs (photo-range 972 1308 24)
      photo-ys (photo-range 12 288 24)
      photo-points nil)
(foreach x photo-xs
  (foreach y photo-ys
    (setq photo-points (cons (list x y 30.0) photo-points))))
(setq photo-points (reverse photo-points))

;; A downlight's type C table: one horizontal angle, 2000 cd at nadir falling off as cos^1.5,
;; nothing above the horizon.
(setq photo-vertical '(0.0 10.0 20.0 30.0 40.0 50.0 60.0 70.0 80.0 90.0)
      photo-candela '(2000.0 1954.0 1822.0 1612.0 1342.0 1030.0 707.0 400.0 145.0 0.0))

(defun photo-fixture (x y)
  (qv_elec-doPointbyPointCalcs T "Calculating point by point" (list x y 108.0) 0.0 0.0 0.0
    1.0 1.0 0.0 0.0 0.0 0.0 "DL-1" nil nil photo-points
    1 1.0 10 1 photo-vertical '(0.0) photo-candela))

(setq photo-a (photo-fixture 1050.0 220.0)
      photo-b (photo-fixture 1230.0 220.0))

;; The total at each point: the two results come in the order of the points.
(setq photo-total nil)
(while photo-a
  (setq photo-total (cons (list (car (car photo-a)) (+ (cdr (car photo-a)) (cdr (car photo-b)))) photo-total)
        photo-a (cdr photo-a)
        photo-b (cdr photo-b)))
(setq photo-total (reverse photo-total))
(princ (strcat "\nPoints calculated: " (itoa (length photo-total))))

;; Contours: rows of (x (y value) ...), in the order of the grid.
(setq photo-rows nil photo-rest photo-total)
(foreach x photo-xs
  (setq photo-row (list x))
  (foreach y photo-ys
    (setq photo-row (cons (list y (cadr (car photo-rest))) photo-row)
          photo-rest (cdr photo-rest)))
  (setq photo-rows (cons (reverse photo-row) photo-rows)))
(setq photo-rows (reverse photo-rows))
(setq photo-contours
  (qv_elec-doDrawContour T (length photo-xs) (length photo-ys)
    '(5.0 10.0 15.0 20.0 25.0 30.0 35.0 40.0 45.0 50.0) photo-rows))
(princ (strcat "\nContour lines drawn: " (itoa (length photo-contours))))

;; Value labels, whole footcandles.
(setq photo-labels (qv_elec-doPrintPointList T (length photo-total) 0 photo-total))
(princ (strcat "\nValue labels written: " (itoa (length photo-labels))))
(princ)
