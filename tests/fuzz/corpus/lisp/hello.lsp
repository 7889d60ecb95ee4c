(princ "\nhello")
