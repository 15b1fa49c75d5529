// What tests and the soak use to watch the program from outside the simulated
// machine: how many heap blocks it took and gave back, a way to refuse its
// requests as a DOS with no memory left would, a hook that sees each request
// and free as it happens, and a bound on port reads that ends a run stuck
// polling a port.
#pragma once

#include <functional>
#include <stdexcept>

namespace simulated {

struct HeapCounts {
    long granted = 0; // rt_alloc calls met with a block
    long freed = 0;   // rt_free calls that gave a block back
};

HeapCounts heap_counts();
void reset_heap_counts();

// The next count requests are refused (count < 0: every request from now on;
// 0: none). Reset by reset_heap_counts.
void refuse_heap_requests(long count);

enum class HeapEvent { Request, Free };
// Called after each rt_alloc and before each rt_free does its work, inside the
// program's call; the block is the one given out or given back (null for a
// refused request). An empty function removes the hook.
void set_heap_observer(std::function<void(HeapEvent event, void *block)> observer);

// Ends the run with PortReadLimit at the limit-th port read from now on
// (0: no limit). A program waiting on a status bit that never changes reads
// the port without end; a sound run reads a bounded number of times per key.
struct PortReadLimit : std::runtime_error {
    PortReadLimit() : std::runtime_error("port read limit reached") {}
};
void limit_port_reads(unsigned long long limit);

} // namespace simulated
