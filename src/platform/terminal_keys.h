// SPDX-License-Identifier: MIT
// The terminal's side of key reading, one file per system: one key code a wait, without
// echo; a cursor or function key gives 0 and leaves its second code pending.
#pragma once

#include "key_input.h"

namespace kiro::platform {

// Waits for a key on keys.fd, a terminal. At the end of its input, sets keys.input_ended
// and gives ordinary_key.
int read_terminal_key(KeyReader& keys);

}  // namespace kiro::platform
