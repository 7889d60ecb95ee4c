;;; The Project Explorer on the demo project: the tree of the project's devices by type, callout
;;; and drawing, opened at the first light fixture; Find returns it with its drawing. The list
;;; queries of the explorer are answered here as the product's LISP layer answers them.
(setq *explorer-db* nil)
(defun projectExplorer_sqlQuery (sql field orderField / values)
  (setq values (qv:sql-select sql field orderField *explorer-db*))
  (list (length values) values))

(princ "\nProject Explorer, opened at light fixture 401:")
(qv:input 'dialog "print")
(qv:input 'dialog "click 1091")
(setq found (qv_elec-doProjectExplorer 401 1 ""))
(princ "\nFound: ")
(prin1 found)
(princ)
