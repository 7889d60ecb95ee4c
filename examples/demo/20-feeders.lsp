;;; The feeders of the one-line diagram: 10-oneline.lsp connects the symbols (service to MSB, MSB
;;; to T1 and HP1, T1 to LP1, HP1 to AHU-1); here the feeders the switchboard and HP1 protect get
;;; their breakers, every feeder its circuit labels (breaker and wires, from the tblCircuit rows),
;;; the long run to LP1 a wire break picked on the wire, and a grip edit moves AHU-1, whose
;;; feeder follows it and keeps its breaker on the wire.

(princ "\n--- one-line feeders ---")

;; The feeder that ends at the row (kind index), found from its DXF groups 2 and 91.
(defun fdr-to (kind index / found)
  (foreach f (ssgetx-oneLineConnection)
    (if (and (equal (cdr (assoc 2 (entget f))) kind) (equal (cdr (assoc 91 (entget f))) index))
      (setq found f)))
  found)

;; Labels (key prefix suffix) one below the other from the point, with values from the circuit.
(defun fdr-labels (f x y labels)
  (foreach label labels
    (qv_elec-oneLineDiagram-insertLabel f (car label) (cadr label) (caddr label) (list x y 0.0))
    (setq y (- y (* 1.5 fdr-height))))
  (qv_elec-oneLineDiagram-updateTextFieldValues f fdr-height ol-style))

(setq fdr-height 9.0
      service (fdr-to "Panel" 2)
      to-t1 (fdr-to "Panel" 3)
      to-lp1 (fdr-to "Panel" 4)
      to-hp1 (fdr-to "Panel" 5)
      to-ahu (fdr-to "EquL" 1))

(foreach f (list service to-t1 to-lp1 to-hp1 to-ahu)
  (qv_elec-oneLineDiagram-setWireLayers f ol-layer ol-text-layer))

;; Breakers on the feeders that leave MSB and HP1 (the service enters MSB's own main breaker),
;; drawn a size larger than the feeders were made with.
(foreach f (list to-t1 to-hp1 to-ahu)
  (qv_elec-oneLineDiagram-setWireBlocks f "FDR-BREAKER" nil nil)
  (qv_elec-oneLineDiagram-setBlockScale f 3.0))

(fdr-labels service -95.0 730.0 '(("HR_WIRES" "" "")))
(fdr-labels to-t1 150.0 630.0 '(("breakerAndPoles" "" "") ("HR_WIRES" "" "")))
(fdr-labels to-lp1 -40.0 520.0 '(("breakerAndPoles" "" "") ("HR_WIRES" "" "")))
(fdr-labels to-hp1 255.0 577.0 '(("breakerAndPoles" "" "") ("HR_WIRES" "" "")))
(fdr-labels to-ahu 250.0 385.0 '(("breakerAndPoles" "" "") ("HR_WIRES" "" "")))

;; The feeders to T1 and HP1 leave MSB together; the breaker of the one to HP1 is dragged by its
;; grip (the first after its two labels' 12) onto its own run down to HP1, and the breaker of the
;; feeder to AHU-1 down its run.
(qv:grip to-hp1 12 85.0 -89.0)
(qv:grip to-ahu 12 0.0 -45.0)

;; A wire break on the run from T1 down to LP1, picked on the wire.
(qv:input 'entity 70.0 500.0)
(qv_elec-oneLineDiagram-insertWireBreak)

;; AHU-1 moved 40 to the right by its insertion grip (after its four labels' 24 grips): the end
;; of its feeder follows, the path stays square and the breaker stays on the wire.
(qv:grip ahu 24 40.0 0.0)
(princ "\nThe feeder to AHU-1 now ends at ")
(princ (cdr (assoc 11 (entget to-ahu))))

(princ "\nFeeders: ")
(princ (length (ssgetx-oneLineConnection)))
(princ "\nLabels of the feeder to T1: ")
(princ (qv_elec-oneLineDiagram-getLabelList to-t1))
(princ)
