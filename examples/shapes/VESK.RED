Geo*.MOD = geometry
*.MOD    = .; lib
