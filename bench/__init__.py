"""The benchmarks: each *_bench.py drives the program of the same name."""
