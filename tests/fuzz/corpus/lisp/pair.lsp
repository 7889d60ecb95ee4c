(setq a (quote (1 . 2)))
(car a)
