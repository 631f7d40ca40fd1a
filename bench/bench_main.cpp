// The benchmark program: one temporary board drive for the whole run, so the
// device benchmarks measure their writes and not the drive's set-up.
#include "device/device_link.h"
#include "temp_drive.h"

#include <benchmark/benchmark.h>

#include <cstdio>

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    testsupport::TempDrive drive;
    if (!drive.ok() || findDevice(0) == 0) {
        std::fprintf(stderr, "kavo_bench: %s\n",
                     drive.ok() ? "discovery did not find the temporary drive"
                                : drive.error().c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
