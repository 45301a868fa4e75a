# The benchmark driver's pieces: figures, /proc counters, injectors, clients,
# tables, and one module per kind of desktop (bench/drive.py runs them).
