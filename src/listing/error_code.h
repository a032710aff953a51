// SPDX-License-Identifier: MIT
// The program's error codes, as fail() reports them.
#pragma once

namespace kiro {

enum class ErrorCode {
    file_error = 1,    // "File error": the file cannot be opened or read
    format_error = 2,  // "File Format Error": a line is not an Intel HEX record
    // "Can't Analisis this File" belongs to the table, but nothing produces it: every line
    // that is a record is listed, whatever its fields hold.
    cannot_analyse = 3,
};

}  // namespace kiro
