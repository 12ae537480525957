// main() of the whole-program benchmarks: the flashes by pelcor are set beside the bare client's,
// in the benchmark's process and as a program of its own.
#include "bench/ratio_reporter.h"

int main(int argc, char** argv) {
    return runWithRatios(argc, argv, {{"PelcorFlash/OverTcp", "BareFlash/OverTcp"},
                                      {"PelcorFlash/OverPty", "BareFlash/OverPty"},
                                      {"PelcorFlash/OverTcp", "BareProgramFlash/OverTcp"},
                                      {"PelcorFlash/OverPty", "BareProgramFlash/OverPty"}});
}
