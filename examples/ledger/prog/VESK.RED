Db*.MOD = ..\db
*.MOD   = .; ..\app; ..\lib
