// SPDX-License-Identifier: MIT
// The error messages.
#include "app/fail.h"

#include <string_view>

#include "platform/standard_output.h"

namespace kiro::app {
namespace {

std::string_view message_of(ErrorCode error) {
    switch (error) {
        case ErrorCode::file_error: return "File error\n";
        case ErrorCode::format_error: return "File Format Error\n";
        case ErrorCode::cannot_analyse: return "Can't Analisis this File\n";
    }
    return "Error\n";  // a value outside the table
}

}  // namespace

void fail(ErrorCode error) {
    platform::write_output(message_of(error));
    platform::end_program(1);
}

}  // namespace kiro::app
