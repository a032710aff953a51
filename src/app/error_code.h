// SPDX-License-Identifier: MIT
// The program's error codes, as fail() reports them.
#pragma once

namespace kiro::app {

enum class ErrorCode {
    file_error = 1,    // "File error": the file cannot be opened or read
    format_error = 2,  // "File Format Error": a line is not an Intel HEX record
    // fail() keeps this message of its table, though no run of this program reaches it.
    cannot_analyse = 3,
};

}  // namespace kiro::app
