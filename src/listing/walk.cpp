// SPDX-License-Identifier: MIT
// A walk made ready for its first record; the walk itself is inline, in walk.h.
#include "listing/walk.h"

namespace kiro::listing {

void begin_walk(Walk& walk, std::uint16_t start_address) {
    walk.start = start_address;
    walk.listing = false;
    walk.carried = 0;
}

}  // namespace kiro::listing
