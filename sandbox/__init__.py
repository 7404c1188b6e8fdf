"""A publisher and a Windows machine on loopback, for the tests, the benchmarks and the demo."""
