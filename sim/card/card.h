// A card in one of the machine's slots, as the machine builds it from its
// preset: a device on the buses that claims its own ports and memory pages.
#pragma once

#include "sim/bus/bus.h"

namespace sim {

class Card : public BusDevice {
  public:
    // Claims the card's ports and memory pages; called once, when the
    // machine is built.
    virtual void attach(Bus &bus) = 0;
    // Moves the card's own clock to the machine's time.
    virtual void advance_to(uint64_t now_ns) = 0;
};

} // namespace sim
