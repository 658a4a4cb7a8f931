// A plug-in for the event benchmark: a handful of handlers that answer at once, so that the
// benchmark measures the engine's side (the block registered for each call, the lookups of
// the handlers the library lacks, once each).
#include <cstdint>

#define BENCH_HANDLER(name)                                                                        \
    extern "C" __attribute__((visibility("default"))) int name(uint32_t) {                         \
        return 1;                                                                                  \
    }

BENCH_HANDLER(OnAppStartBefore)
BENCH_HANDLER(OnFileOpenAfter)
BENCH_HANDLER(OnFileSaveBefore)
BENCH_HANDLER(OnObjectPlaceBefore)
BENCH_HANDLER(OnObjectPlaceAfter)
BENCH_HANDLER(OnObjectCatalogPrices)
BENCH_HANDLER(OnObjectGrossSellingPrice)
BENCH_HANDLER(OnOrderGetEmailSubject)
