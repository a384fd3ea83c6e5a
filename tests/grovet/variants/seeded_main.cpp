// grovet with its random generator started from a fixed state, so that the
// k-means paths give the same report on every run; for golden tests only.
#include <iostream>

#include "driver.h"
#include "pipeline/kmeans.h"
#include "pipeline/uniform_random.h"
#include "seqio/interruption.h"
#include "settings.h"

int main(int argc, char** argv) {
    grovet::seed_uniform(12345, 67890);
    seqio::end_cleanly_on_signals("grovet");
    const grovet::console io{std::cout, std::cerr, false};
    int status = grovet::run(argc, argv, io, grovet::compiled_settings());
    std::cout.flush();
    return status;
}
