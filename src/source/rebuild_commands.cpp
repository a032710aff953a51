// SPDX-License-Identifier: MIT
// Rebuild commands for each assembler: pasmo and z80asm write the binary themselves; sdas
// needs its linker and makebin, which drops what lies below the origin; gas needs objcopy,
// whose binary starts at 0, and tail to drop the bytes below the origin; asm80's binary is all
// 64K, from 0.
#include "source/rebuild_commands.h"

namespace kiro::disasm {
namespace {

// Turns a RebuildPlan into the shell lines that assemble the source and cut the result to the
// image's range. Directories are dropped, so the commands name files in the directory they are run
// in. The source's name is settled first, and its stem then names every file the commands produce;
// each name is compared with the input's before it is quoted, since quoting could change its
// spelling. A line in parentheses is a remark for the reader and no command.
std::string_view base_name(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot, so "game.v2.asm" gives "game.v2". A name whose only dot comes first, such
// as ".bin", stays whole, as its stem would be empty.
std::string_view stem_of(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// stem + extension, or stem-rebuilt + extension where that is the input's name.
std::string file_name(std::string_view stem, std::string_view extension, std::string_view input) {
    std::string name = std::string(stem).append(extension);
    // With the input "game.bin", the stem "game" and ".bin" give "game-rebuilt.bin", so the
    // command does not overwrite the image it is to reproduce.
    if (name == input) name = std::string(stem).append("-rebuilt").append(extension);
    return name;
}

// A file name as the shell takes it: in single quotes where it has any character beyond
// letters, digits and ._+-
std::string quoted(std::string_view name) {
    // An empty name is not plain and becomes '', which keeps its place as an argument; it also
    // means front() below is never called on an empty view.
    const bool plain = !name.empty() && name.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            "abcdefghijklmnopqrstuvwxyz"
                                            "0123456789._+-") == std::string_view::npos;
    if (plain && name.front() != '-') return std::string(name);
    std::string text = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : name) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace

std::vector<std::string> rebuild_commands(const RebuildPlan& plan) {
    const bool gnu_style = plan.syntax == SyntaxName::sdas || plan.syntax == SyntaxName::gas;
    // Standard input has no name to derive others from or to collide with, so "-" is treated as no
    // name.
    const std::string_view input = plan.input == "-" ? "" : base_name(plan.input);
    std::string source_name(base_name(plan.source));
    // Only a missing source name is made up: "game.bin" gives "game.asm" for pasmo, and an input
    // "game.asm" gives "game-rebuilt.asm".
    if (source_name.empty())
        source_name = file_name(input.empty() ? "source" : stem_of(input),
                                plan.syntax == SyntaxName::intel ? ".a80"
                                : gnu_style                      ? ".s"
                                                                 : ".asm",
                                input);
    // A view into source_name, which must not change from here on.
    const std::string_view stem = stem_of(source_name);
    const auto name = [&](std::string_view extension) {
        return quoted(file_name(stem, extension, input));
    };
    const std::string source = quoted(source_name);
    const std::string image = name(".bin");
    std::vector<std::string> lines;
    switch (plan.syntax) {
        case SyntaxName::classic:
        case SyntaxName::pasmo:
            lines.push_back("pasmo " + source + " " + image);
            if (plan.gaps) lines.push_back("(pasmo writes the gaps as 00 bytes)");
            break;
        case SyntaxName::z80asm:
            lines.push_back("z80asm " + source + " -o " + image);
            if (plan.gaps) lines.push_back("(z80asm writes the regions one after another)");
            break;
        case SyntaxName::sdas: {
            const std::string object = name(".rel");
            const std::string linked = name(".ihx");
            lines.push_back("sdasz80 -o " + object + " " + source);
            lines.push_back("sdldz80 -i " + linked + " " + object);
            // makebin is told the origin in decimal, so 0x8000 gives " -o 32768"; an image from 0
            // needs no offset.
            const std::string offset =
                plan.first > 0 ? " -o " + std::to_string(plan.first) : std::string();
            lines.push_back("makebin -s 65536" + offset + " -p " + linked + " " + image);
            if (plan.gaps) lines.push_back("(makebin writes the gaps as FF bytes)");
            break;
        }
        case SyntaxName::gas: {
            const std::string object = name(".o");
            // Any other CPU gets the plain Z80 with the listed extensions switched on.
            const std::string_view march = plan.cpu == Cpu::z180   ? "z180"
                                           : plan.cpu == Cpu::z80n ? "z80n"
                                           : plan.cpu == Cpu::r800 ? "r800"
                                                                   : "z80+xyhl+infc+outc0+sli+xdcb";
            lines.push_back("z80-unknown-coff-as -march=" + std::string(march) + " -o " + object +
                            " " + source);
            if (plan.first == 0) {
                lines.push_back("z80-unknown-coff-objcopy -O binary " + object + " " + image);
            } else {
                // objcopy's binary begins at address 0.
                const std::string whole = name("-from-0.bin");
                lines.push_back("z80-unknown-coff-objcopy -O binary " + object + " " + whole);
                // tail counts bytes from 1, so an image from 0x0100 needs +257 to drop the 256
                // bytes below it.
                lines.push_back("tail -c +" + std::to_string(plan.first + 1u) + " " + whole +
                                " > " + image);
            }
            if (plan.gaps) lines.push_back("(objcopy writes the gaps as 00 bytes)");
            break;
        }
        case SyntaxName::intel: {
            // asm80's binary holds all 64K from address 0.
            const std::string whole = name("-from-0.bin");
            lines.push_back("asm80 -m I8080 -t bin -n -o " + whole + " " + source);
            // head then cuts off what lies above the image: 0x0100 to 0x01FF gives +257 and a
            // count of 256. The sums are wider than 16 bits, so a full image counts 65536 and not
            // 0.
            lines.push_back("tail -c +" + std::to_string(plan.first + 1u) + " " + whole +
                            " | head -c " + std::to_string(plan.last - plan.first + 1u) + " > " +
                            image);
            if (plan.gaps) lines.push_back("(asm80 writes the gaps as 00 bytes)");
            break;
        }
    }
    return lines;
}

}  // namespace kiro::disasm
