;;; The one-line diagram of the demo building, left of x = 500: the utility service, the main
;;; switchboard MSB with its main breaker, the transformer T1 feeding panel LP1, panel HP1 with
;;; its main breaker, and the air handler AHU-1. Every symbol gets label fields whose texts the
;;; module computes from the project database rows of data/10-oneline.sql; the values that only
;;; the LISP layer knows come from the call-backs below. The symbol blocks (OL-*.dxf) are found
;;; on the support path.

(princ "\n--- one-line diagram ---")

;; Call-backs the labels use. Calculated and connected kVA are formatted through rtosRound in
;; mode 3, which the product's LISP layer shows as decimals; other modes stay as demo.lsp has them.
(setq ol-rtos rtosRound)
(defun rtosRound (value mode precision)
  (if (= mode 3) (rtos value 2 precision) (ol-rtos value mode precision)))

(defun panel-getTotalCalculatedKVA (ixPanel / row)
  (setq row (assoc ixPanel '((2 . 118.4) (3 . 36.0) (4 . 31.9) (5 . 52.6))))
  (if row (cdr row) 0.0))

(defun rtolength (inches mode)
  (strcat (itoa (fix (/ inches 12))) "'-" (itoa (fix (rem inches 12))) "\""))

(defun equ-getOneLineHP (ixEquL) "10 HP")
(defun equ-getWireCallout (ixEquL) "3#10,1#10G")
(defun panel-getWireSize (ixPanel which) "4#3/0,1#4G")

(setq ol-layer (qv_elec-getLayer "ONE LINE" nil)
      ol-text-layer (qv_elec-getLayer "ONE LINE TEXT" nil)
      ol-bus-layer (qv_elec-getLayer "ONE LINE BUS" nil)
      ol-style "Standard"
      ol-height 12.0
      ol-scale 2.0
      ol-bus-block-scale 1.0)
(qv:setvar "CLAYER" ol-layer)

;; Places labels (key prefix suffix) one below the other from the point.
(defun ol-labels (ent x y labels)
  (foreach label labels
    (qv_elec-oneLineDiagram-insertLabel ent (car label) (cadr label) (caddr label) (list x y 0.0))
    (setq y (- y (* 1.6 ol-height)))))

(defun ol-block (kind index block x y / ent)
  (if (qv_elec-oneLineDiagram-insertBlock kind index block (list x y 0.0) ol-style ol-height ol-text-layer ol-scale)
    (setq ent (entlast))
    (progn (princ (strcat "\nCould not place " block)) nil)))

(defun ol-panel (index x1 y1 x2 y2 start / ent)
  (if (qv_elec-oneLineDiagram-insertPanel "Panel" index (list x1 y1 0.0) (list x2 y2 0.0) start nil nil
                                          ol-style ol-height ol-text-layer ol-bus-block-scale)
    (progn
      (setq ent (entlast))
      (qv_elec-oneLineDiagram-setPanelLayers ent ol-bus-layer nil ol-layer nil nil)
      ent)))

;; The utility service and the main switchboard with its main breaker.
(setq utility (ol-block "Panel" 1 "OL-UTILITY" 60.0 760.0))
(ol-labels utility 100.0 775.0 '(("sDescription" "" " SERVICE") ("VOLTS" "" "") ("AIC" "" " AIC")))

(setq msb (ol-panel 2 20.0 700.0 260.0 640.0 "OL-MCB"))
(ol-labels msb 270.0 700.0 '(("sDescription" "" "") ("VOLTS" "" "") ("iBusAmps" "" "A BUS")
                             ("ixBreakerMain" "" "A MAIN") ("KVA_CAL" "" " KVA CALC.")
                             ("FAULT_PN" "" " A FAULT")))

;; The transformer and the panel it feeds.
(setq t1 (ol-block "Panel" 3 "OL-XFMR" 60.0 600.0))
(ol-labels t1 100.0 586.0 '(("sDescription" "" "") ("dXFMRKva" "" " KVA")
                            ("sPrimaryVolts" "" " PRI.") ("VOLTS" "" " SEC.")
                            ("SEC_LENGTH1" "SEC. " "")))

(setq lp1 (ol-panel 4 40.0 460.0 100.0 340.0 nil))
(ol-labels lp1 110.0 460.0 '(("sDescription" "" "") ("VOLTS" "" "") ("ixBreakerMain" "" "")
                             ("KVA_CAL" "" " KVA")))

;; Panel HP1 with its main breaker, and the air handler it feeds.
(setq hp1 (ol-panel 5 300.0 520.0 360.0 400.0 "OL-MCB"))
(ol-labels hp1 370.0 520.0 '(("sDescription" "" "") ("VOLTS" "" "") ("ixBreakerMain" "" "A MAIN")
                             ("KVA_CAL" "" " KVA")))

(setq ahu (ol-block "EquL" 1 "OL-MOTOR" 330.0 330.0))
(ol-labels ahu 370.0 330.0 '(("EQU_CALLOUT" "" "") ("equipmentHP" "" "") ("ixCircuit1" "CKT " "")
                             ("equipmentWireCallout" "" "")))

;; The feeders between the symbols, when the module offers them.
(if (eq (type qv_elec-oneLineDiagram-connect) 'EXRXSUBR)
  (foreach feeder (list (list 1 utility msb 1) (list 2 msb t1 1) (list 3 t1 lp1 1) (list 4 msb hp1 1)
                        (list 5 hp1 ahu 1))
    (qv_elec-oneLineDiagram-connect (car feeder) (cadr feeder) (caddr feeder) (cadddr feeder) nil
                                    ol-style ol-height ol-scale)))

;; Refresh every label from the database, as the LISP layer does after an edit.
(foreach ent (ssgetx-oneLineDevice)
  (qv_elec-oneLineDiagram-updateTextFieldValues ent ol-height ol-style))

(princ "\nOne-line symbols: ")
(princ (length (ssgetx-oneLineDevice)))
(princ "\nLabels of MSB: ")
(princ (qv_elec-oneLineDiagram-getLabelList msb))
(princ)
