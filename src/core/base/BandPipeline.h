#pragma once

#include <cstdint>
#include <functional>

namespace ov {

// A producer and its consumers over a ring of band buffers: the calling
// thread produces bands one after the other (decodes rows of a file into a
// buffer it owns for the moment), while up to Helpers workers of the pool
// consume the bands it has produced (turn the rows into planes), each band by
// one of them, in any order. The producer waits for a free buffer only while
// no produced band is left to consume; else it consumes one itself, so the run
// ends even when no worker is free to help, and it helps with the last bands
// once it is done.
//
//   RunBandPipeline(slots, helpers,
//                   [&](int32_t slot) { return DecodeBand(bands[slot]); },  // false: no more
//                   [&](int32_t slot) { StoreBand(bands[slot]); });
//
// Produce(slot) fills buffer Slot (0 .. Slots - 1) and returns true, or
// returns false (the buffer unused) when there is nothing more to produce.
// Consume(slot) takes the buffer's band; the buffer is free again when it
// returns. An exception from either ends the run: the bands produced are
// dropped, every helper is joined, and the first exception is rethrown.
// Without helpers the bands are consumed as they are produced.
void RunBandPipeline(int32_t slots, int32_t helpers, const std::function<bool(int32_t)>& produce,
                     const std::function<void(int32_t)>& consume);

} // namespace ov
