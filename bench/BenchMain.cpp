// The one entry of pool-bench; benchmark files only register their cases.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
