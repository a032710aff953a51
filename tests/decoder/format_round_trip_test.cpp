// SPDX-License-Identifier: MIT
// Every encoding of every page, formatted in a profile's syntax and assembled by that
// profile's own assembler, gives back exactly its bytes, or the profile says it has no
// spelling for it. One source per page and set, one assembler run each.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kiro/format.h"

namespace {

namespace fs = std::filesystem;

// Turns decoded encodings into assembler source, runs a real assembler on it and compares the
// bytes that come back. page_source walks the opcodes of one page and hands each candidate to add,
// which decodes it, formats it and keeps text and bytes side by side. The test writes those texts
// to in.asm, runs the profile's shell command in that folder, and first_difference matches the
// output to the lines by offset. Branch targets depend on the address, so this origin has to agree
// with the one set in the prologues.
constexpr std::uint16_t origin = 0x8000;

struct Page {
    const char* name;
    std::vector<std::uint8_t> prefix;
    bool displacement_first;  // DDCB and FDCB: the displacement comes before the opcode
};

const Page pages[] = {
    {"unprefixed", {}, false},    {"bit", {0xCB}, false}, {"extended", {0xED}, false},
    {"dd", {0xDD}, false},        {"fd", {0xFD}, false},  {"ddcb", {0xDD, 0xCB}, true},
    {"fdcb", {0xFD, 0xCB}, true},
};

// The bytes after the opcode: displacements and immediates of both signs and both ends.
constexpr std::uint8_t tails[][2] = {{0x05, 0x99}, {0xFE, 0x00}, {0x80, 0x7F}, {0x7F, 0x80}};
// The DDCB and FDCB forms have no immediate, so one byte per candidate is enough: 5, -2, -128, 127
// and 0.
constexpr std::uint8_t displacements[] = {0x05, 0xFE, 0x80, 0x7F, 0x00};

struct Line {
    std::string text;
    std::vector<std::uint8_t> bytes;
};

// bytes is the lines' bytes joined in order, so its size is also the offset of the next
// instruction. A form that cannot be written adds to neither.
struct Source {
    std::vector<Line> lines;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> previous;  // the last instruction's bytes, expressible or not
    int not_expressible = 0;
};

bool is_prefix(std::uint8_t op) { return op == 0xCB || op == 0xDD || op == 0xED || op == 0xFD; }

// Returns nothing because a fatal gtest assertion needs a void function; a failure leaves only
// this call, and the caller goes on with the next candidate.
void add(Source& source, const std::vector<std::uint8_t>& code, kiro::InstructionSet set,
         const kiro::Syntax& syntax) {
    const auto address = static_cast<std::uint16_t>(origin + source.bytes.size());
    const kiro::Instruction instruction = kiro::decode(code, address, set);
    ASSERT_GT(instruction.length, 0);
    const std::vector<std::uint8_t> bytes(code.begin(), code.begin() + instruction.length);
    // Candidates of one opcode come in a row, so comparing with the last one is enough. NOP with
    // four tails gives 00 four times and is kept once; LD B,n gives four different pairs and is
    // kept four times.
    if (bytes == source.previous) return;  // a tail that the instruction does not have
    // Stored before formatting, so that a form without a spelling is counted once and not again
    // for each tail it ignores.
    source.previous = bytes;
    char text[64];
    const int length = kiro::format(instruction, syntax, text);
    ASSERT_NE(length, kiro::format_buffer_too_small);
    if (length == kiro::format_not_expressible) {
        ++source.not_expressible;
        return;
    }
    source.lines.push_back({std::string(text, length), bytes});
    source.bytes.insert(source.bytes.end(), bytes.begin(), bytes.end());
}

Source page_source(const Page& page, kiro::InstructionSet set, const kiro::Syntax& syntax) {
    Source source;
    for (int op = 0; op < 256; ++op) {
        if (page.prefix.empty() && is_prefix(static_cast<std::uint8_t>(op))) continue;
        // Only after DD and FD does CB open a further page. After CB itself it is an ordinary
        // opcode, SET 1,E, and has to be kept.
        if (page.prefix.size() == 1 && page.prefix[0] != 0xED && page.prefix[0] != 0xCB &&
            op == 0xCB) {
            continue;  // the DDCB and FDCB pages
        }
        if (page.displacement_first) {
            for (const std::uint8_t d : displacements) {
                std::vector<std::uint8_t> code = page.prefix;
                code.insert(code.end(), {d, static_cast<std::uint8_t>(op)});
                add(source, code, set, syntax);
            }
            continue;
        }
        for (const auto& tail : tails) {
            std::vector<std::uint8_t> code = page.prefix;
            code.insert(code.end(), {static_cast<std::uint8_t>(op), tail[0], tail[1]});
            add(source, code, set, syntax);
        }
    }
    return source;
}

struct Assembler {
    kiro::SyntaxName syntax;
    const char* name;
    std::string prologue;
    // The shell command that assembles the source "in.asm" of the current directory into "out",
    // whose bytes from origin on are the code; "" when a tool it needs is not installed.
    std::string command;
    std::size_t skip = 0;  // bytes of out before origin
};

std::string quoted(const char* path) { return std::string("'") + path + "'"; }

std::vector<Assembler> assemblers() {
    const char* pasmo = KIRO_PASMO;
    const char* z80asm = KIRO_Z80ASM;
    const char* sdas = KIRO_SDASZ80;
    const char* sdld = KIRO_SDLDZ80;
    const char* makebin = KIRO_MAKEBIN;
    const char* as = KIRO_Z80_AS;
    const char* objcopy = KIRO_Z80_OBJCOPY;
    const auto all = [](std::initializer_list<const char*> tools) {
        for (const char* tool : tools) {
            if (*tool == '\0') return false;
        }
        return true;
    };
    std::vector<Assembler> list;
    list.push_back({kiro::SyntaxName::pasmo, "pasmo", "\tORG 8000h\n",
                    all({pasmo}) ? quoted(pasmo) + " in.asm out" : ""});
    list.push_back({kiro::SyntaxName::z80asm, "z80asm", "\torg $8000\n",
                    all({z80asm}) ? quoted(z80asm) + " -o out in.asm" : ""});
    // Three steps: assemble, link to Intel HEX, convert to a binary. The image covers the whole
    // 64K from address 0, so the code starts 8000 hex bytes into it, which is what skip is set to.
    list.push_back({kiro::SyntaxName::sdas, "sdas", "\t.area CODE (ABS)\n\t.org 0x8000\n",
                    all({sdas, sdld, makebin})
                        ? quoted(sdas) + " -o in.rel in.asm && " + quoted(sdld) +
                              " -i in.ihx in.rel && " + quoted(makebin) + " -s 65536 in.ihx out"
                        : "",
                    origin});
    // The branches are written relative to the instruction, so the code need not stand at
    // its address.
    list.push_back({kiro::SyntaxName::gas, "gas", "",
                    all({as, objcopy})
                        ? quoted(as) + " -march=z80+xyhl+infc+outc0+sli+xdcb -o in.o in.asm && " +
                              quoted(objcopy) + " -O binary in.o out"
                        : ""});
    return list;
}

// Binary mode keeps 0A and 0D bytes as they are. A file that cannot be opened gives an empty
// vector, which the comparison then reports.
std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string read_text(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
    std::string text;
    for (std::size_t k = from; k < from + count && k < bytes.size(); ++k) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X ", bytes[k]);
        text += pair;
    }
    return text;
}

// The first line whose bytes the assembler gave otherwise, or "" when all agree.
std::string first_difference(const Source& source, const std::vector<std::uint8_t>& assembled) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < source.lines.size(); ++k) {
        const Line& line = source.lines[k];
        // Both ends are clamped to the output's size, so output that stops early gives a short or
        // empty slice and a reported line, not an iterator past the end.
        const std::vector<std::uint8_t> got(
            assembled.begin() + static_cast<std::ptrdiff_t>(std::min(at, assembled.size())),
            assembled.begin() +
                static_cast<std::ptrdiff_t>(std::min(at + line.bytes.size(), assembled.size())));
        if (got != line.bytes) {
            return "line " + std::to_string(k + 1) + " \"" + line.text + "\": expected " +
                   hex(line.bytes, 0, line.bytes.size()) + "got " + hex(assembled, at, 4);
        }
        at += line.bytes.size();
    }
    // Too few bytes have already failed at some line; this catches bytes left over after the last
    // one.
    if (assembled.size() != at) return "assembled " + std::to_string(assembled.size()) + " bytes";
    return "";
}

void PrintTo(const Assembler& assembler, std::ostream* out) { *out << assembler.name; }

class RoundTrip : public testing::TestWithParam<Assembler> {};

TEST_P(RoundTrip, EveryEncodingAssemblesBackToItsBytesOrIsNotExpressible) {
    const Assembler& assembler = GetParam();
    if (assembler.command.empty()) GTEST_SKIP() << assembler.name << " is not installed";
    const kiro::Syntax& syntax = kiro::syntax_profile(assembler.syntax);
    const fs::path work = fs::path(KIRO_ROUND_TRIP_DIR) / assembler.name;
    // Results of an earlier run are removed, so a stale out file cannot pass for a fresh one.
    fs::remove_all(work);
    for (const kiro::InstructionSet set :
         {kiro::InstructionSet::documented, kiro::InstructionSet::undocumented}) {
        const char* set_name =
            set == kiro::InstructionSet::documented ? "documented" : "undocumented";
        for (const Page& page : pages) {
            SCOPED_TRACE(std::string(page.name) + " page, " + set_name + " set");
            const Source source = page_source(page, set, syntax);
            const fs::path folder = work / (std::string(page.name) + "_" + set_name);
            fs::create_directories(folder);
            // The stream is a temporary and closes at the end of this statement, so the source is
            // written out before the assembler starts.
            std::ofstream(folder / "in.asm") << assembler.prologue << [&] {
                std::string text;
                for (const Line& line : source.lines) text += "\t" + line.text + "\n";
                return text;
            }();
            // The parentheses put the whole chain under one redirection, so the log has the
            // messages of each step, and the exit status is that of the first step to fail.
            const std::string command =
                "cd '" + folder.string() + "' && (" + assembler.command + ") > log 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0)
                << assembler.name << " failed on " << (folder / "in.asm").string() << ":\n"
                << read_text(folder / "log");
            std::vector<std::uint8_t> assembled = read_file(folder / "out");
            if (assembler.skip > 0) {
                // The length is asserted before erasing, since the iterators must lie inside the
                // vector; the resize then drops the rest of the image behind the code.
                ASSERT_GE(assembled.size(), assembler.skip + source.bytes.size());
                assembled.erase(assembled.begin(),
                                assembled.begin() + static_cast<std::ptrdiff_t>(assembler.skip));
                assembled.resize(source.bytes.size());
            }
            EXPECT_EQ(first_difference(source, assembled), "") << (folder / "in.asm").string();
            std::printf("%s, %s page, %s set: %zu assembled back, %d not expressible\n",
                        assembler.name, page.name, set_name, source.lines.size(),
                        source.not_expressible);
        }
    }
}

// A missing tool still has its entry, so its test appears as skipped and does not vanish. The name
// becomes part of the test name, where gtest takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, RoundTrip, testing::ValuesIn(assemblers()),
                         [](const testing::TestParamInfo<Assembler>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
