Files.MOD    = ..\lib\base\posix
Terminal.MOD = ../lib/base/posix
Db*.MOD      = ..\lib\db
*.MOD        = .; ..\lib\base
