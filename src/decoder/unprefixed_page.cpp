// SPDX-License-Identifier: MIT
// The unprefixed page: every opcode but the four prefixes, the same in both sets.
#include "page_makers.h"

namespace kiro::detail {

extern constexpr Page unprefixed_page = make_unprefixed_page();

}  // namespace kiro::detail
