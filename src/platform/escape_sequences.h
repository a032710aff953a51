// SPDX-License-Identifier: MIT
// A terminal's escape sequences for cursor and function keys as the DOS console's second
// codes (72 for cursor up, 59 for F1). Plain data, so that it is tested on every system.
#pragma once

#include <string_view>

namespace kiro::platform {

// The bytes after an ESC, as they arrive: complete after a first byte other than '[' and
// 'O' (Alt with a key), after the final byte of ESC [ or ESC O, or at 17 bytes.
bool sequence_complete(std::string_view sequence);

// The second code of the key whose sequence this is; a sequence cut short gives its first
// byte.
int sequence_code(std::string_view sequence);

}  // namespace kiro::platform
