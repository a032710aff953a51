// SPDX-License-Identifier: MIT
// The walk's lister: every whole instruction of its bytes as a listing line.
#include "listing/walk.h"

#include <cstring>

#include "listing/line_fragments.h"
#include "listing/listing_line.h"

namespace kiro::listing {

void begin_walk(Walk& walk, std::uint16_t start_address) {
    walk.start = start_address;
    walk.listing = false;
    walk.carried = 0;
}

}  // namespace kiro::listing
