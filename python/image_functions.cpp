// SPDX-License-Identifier: MIT
// kiro.Image, kiro.disassemble and the errors of their inputs, over the library's image and
// analysis and its writers.
#include "image_functions.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "arguments.h"
#include "decode_functions.h"
#include "decoder/cpu_names.h"
#include "format_function.h"
#include "image/analysis_state.h"
#include "kiro/analysis.h"
#include "kiro/file_formats.h"
#include "kiro/image.h"
#include "platform/output_buffer.h"
#include "source/address_text.h"
#include "source/analyse_image.h"
#include "source/block_file.h"
#include "source/file_contents.h"
#include "source/symbol_file.h"
#include "source/writers.h"

namespace py = pybind11;

namespace kiro_python {
namespace {

// Loads memory images from Intel HEX, raw bytes or files, analyses them, and writes the result as
// source, JSON lines or a symbol file. The loaders fill a PythonImage; analyse_arguments then
// turns the Python arguments into plain C++ data in a HeldAnalysis and runs the analysis, and
// write_output renders what that holds. Python objects are read with the GIL held, while analysis
// and writing run without it on data already converted. The exception types below are set by
// add_image_functions, which must run before anything here can raise them.
PyObject* input_error = nullptr;  // kiro.InputError(ValueError)
// Both pointers own a reference for as long as the module's code may raise them, so
// raise_input_error only borrows.
PyObject* hex_error = nullptr;    // kiro.HexError(InputError)

// The program's message, "name:line: reason" ("name: reason" for line 0), raised as kind
// with the three parts as attributes.
[[noreturn]] void raise_input_error(PyObject* kind, const std::string& name, std::uint32_t line,
                                    std::string_view reason) {
    std::string message = name;
    if (line > 0) message += ":" + std::to_string(line);
    message += ": " + std::string(reason);
    py::object error = py::reinterpret_borrow<py::object>(kind)(message);
    error.attr("filename") = name;
    error.attr("line") = line;
    error.attr("reason") = std::string(reason);
    // The finished instance is set, not just the class and a message, so the three attributes
    // reach the caller; error_already_set then takes over the pending error.
    PyErr_SetObject(kind, error.ptr());
    throw py::error_already_set();
}

// Four digits with leading zeros, so 0x1F gives "001F". A 16-bit value never needs more, which
// leaves room for the terminator.
std::string hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// A path is read whole; a str that holds a line end or begins with ':' is the text itself,
// as are bytes.
py::bytes text_or_file(py::handle source, std::string& name) {
    const py::module_ os = py::module_::import("os");
    // Leading blanks are skipped before the ':' test, so "  :00000001FF" is a record while
    // "game.hex" is a path.
    const bool is_text = py::isinstance<py::bytes>(source) ||
                         (py::isinstance<py::str>(source) &&
                          (source.cast<std::string>().find('\n') != std::string::npos ||
                           py::str(source).attr("lstrip")().attr("startswith")(":").cast<bool>()));
    if (is_text) {
        // An empty name counts as none given, which is how from_intel_hex passes a missing one.
        if (name.empty()) name = "<text>";
        // With "replace" a character outside ASCII becomes '?' and is left to the loader to judge,
        // where strict encoding would raise a UnicodeEncodeError. The encoder returns a new
        // reference, hence the steal; the caller's own bytes are borrowed.
        return py::isinstance<py::bytes>(source)
                   ? py::reinterpret_borrow<py::bytes>(source)
                   : py::reinterpret_steal<py::bytes>(
                         PyUnicode_AsEncodedString(source.ptr(), "ascii", "replace"));
    }
    // fspath also refuses what is neither a str nor path-like with a TypeError, before anything is
    // opened.
    const py::object path = os.attr("fspath")(source);
    if (name.empty()) name = py::str(path).cast<std::string>();
    // One byte past the longest text that loads: enough for the loader to refuse a longer one.
    return py::module_::import("io")
        .attr("open")(path, "rb")
        .attr("read")(kiro::longest_intel_hex + 1);
}

PythonImage from_intel_hex(py::handle source, std::optional<std::string> name) {
    PythonImage result;
    result.name = name.value_or("");
    const py::bytes text = text_or_file(source, result.name);
    // The view points into the bytes object, which text keeps alive while the GIL is released
    // below.
    const std::string_view view(PyBytes_AS_STRING(text.ptr()),
                                static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr())));
    // Declared outside the block so that the error is raised after the GIL has been taken back;
    // building a Python exception needs it.
    kiro::LoadResult loaded;
    {
        py::gil_scoped_release released;
        loaded = kiro::load_intel_hex(view, *result.image);
    }
    if (!loaded.ok()) raise_input_error(hex_error, result.name, loaded.line, loaded.error);
    // Copied only after a load without errors, so start stays unset for a HEX text without a start
    // record.
    result.start = loaded.start;
    return result;
}

PythonImage from_binary(py::handle data, py::handle origin, std::optional<std::string> name) {
    PythonImage result;
    result.name = name.value_or("<binary>");
    // Checked before the buffer is opened, so a bad origin is reported ahead of unusable data.
    const std::uint16_t at = address_argument(origin, "origin");
    const ByteView view(data);
    const kiro::LoadResult loaded = kiro::load_binary(view.bytes(), at, *result.image);
    if (!loaded.ok()) raise_input_error(input_error, result.name, loaded.line, loaded.error);
    return result;
}

// A path as text.
std::string text_name(py::handle path) {
    return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

bool is_path(py::handle value) {
    return py::isinstance<py::str>(value) || py::hasattr(value, "__fspath__");
}

// A block file, or symbol file, read and parsed as the program does.
std::string file_text(py::handle path, std::string& name) {
    name = text_name(path);
    // Read in binary mode and cast from bytes, so the contents arrive unchanged: no decoding and
    // no translation of line ends.
    return py::module_::import("io").attr("open")(name, "rb").attr("read")().cast<std::string>();
}

// A block or symbol file as a path (str or os.PathLike), a file object (its read()), or the
// text itself: a str that holds a line end, or bytes. A str without one is a path, as a file
// name never holds a line end in practice and a file's text nearly always does.
bool is_file_source(py::handle value) {
    // Any str passes here, path or text; source_text tells the two apart.
    return is_path(value) || py::isinstance<py::bytes>(value) || py::hasattr(value, "read");
}

// Settles the kind of source in turn: a str with a line end is text, any other str or path-like
// object is opened, bytes stand for themselves, and what remains must have a read method. An
// object with both __fspath__ and read is therefore opened by its path.
std::string source_text(py::handle source, const char* what, std::string& name) {
    const bool text =
        py::isinstance<py::str>(source) && py::str(source).attr("__contains__")("\n").cast<bool>();
    if (!text && is_path(source)) return file_text(source, name);
    const py::object contents = text || py::isinstance<py::bytes>(source)
                                    ? py::reinterpret_borrow<py::object>(source)
                                    : source.attr("read")();
    // A file object's name is used only if it is a str, since a file opened from a descriptor has
    // a number there. Otherwise messages show the argument, as in "<blocks>".
    name = py::hasattr(source, "name") && py::isinstance<py::str>(source.attr("name"))
               ? source.attr("name").cast<std::string>()
               : std::string("<") + what + ">";
    if (py::isinstance<py::bytes>(contents)) return contents.cast<std::string>();
    return text_argument(contents, what);
}

// A file in its format, named or told, with what the format says beside its bytes.
PythonImage from_file(py::handle path, const std::string& format_name, py::handle origin,
                      std::optional<std::string> name) {
    PythonImage result;
    const std::optional<kiro::FileFormat> named = kiro::file_format_named(format_name);
    // "auto" goes on with named empty and is settled once the bytes are known; any other unknown
    // name is refused before the file is opened.
    if (format_name != "auto" && !named)
        throw py::value_error("unknown format '" + format_name +
                              "' (auto, binary, ihex, com, msxrom, sna, z80 or tap)");
    // No origin stays distinct from origin 0, so load_file can tell a default from a choice.
    const std::optional<std::uint16_t> at =
        origin.is_none() ? std::nullopt : std::optional(address_argument(origin, "origin"));
    const std::string text = file_text(path, result.name);
    // Replaces the path that file_text stored, so errors and the source's header show the caller's
    // name.
    if (name) result.name = *name;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    // Detection gets the real path, not result.name: a display name must not change which
    // extension is seen.
    const kiro::FileFormat format =
        named ? *named : kiro::detect_file_format(bytes, text_name(path));
    kiro::FileLoad loaded;
    {
        py::gil_scoped_release released;
        loaded = kiro::load_file(format, bytes, at, *result.image, result.contents);
    }
    if (!loaded.ok()) {
        // For a loader that reports a position, offset 27 puts "offset 27: " before the reason,
        // after the name and any line.
        const std::string where =
            loaded.offset ? "offset " + std::to_string(*loaded.offset) + ": " : std::string();
        raise_input_error(format == kiro::FileFormat::intel_hex ? hex_error : input_error,
                          result.name, loaded.line, where + loaded.error);
    }
    // The format's first entry doubles as the image's start; the full list stays in contents.
    if (!result.contents.entries.empty()) result.start = result.contents.entries.front();
    return result;
}

// A mapping of routines to what follows their calls: a count, "string" or "bit7".
void read_inline_data(py::handle inline_data, HeldAnalysis& request) {
    for (const auto item : inline_data.attr("items")()) {
        const auto pair = item.cast<py::tuple>();
        const std::uint16_t routine = address_argument(pair[0], "inline data's routine");
        // Through str, so the count 3 and the text "3" are parsed alike.
        const std::string extent = py::str(pair[1]).cast<std::string>();
        std::optional<kiro::InlineData> data = kiro::disasm::parse_inline_extent(extent);
        if (!data)
            throw py::value_error("bad inline data '" + extent + "' " +
                                  kiro::disasm::inline_extent_error);
        // The parsed extent does not know its routine; the mapping's key supplies it here.
        data->routine = routine;
        request.inline_data.push_back(*data);
    }
}

// A word of a block line from Python: a str without blanks or line ends.
std::string block_word(py::handle value, const char* what) {
    std::string word = text_argument(value, what);
    // The words are joined with blanks into a line, so a blank inside one would shift the fields
    // after it and a line end would begin another block.
    if (word.empty() || word.find_first_of(" \t\r\n") != std::string::npos)
        throw py::value_error(std::string(what) + " " + py::repr(value).cast<std::string>() +
                              " is not one word");
    return word;
}

std::string address_word(py::handle value, const char* what) {
    // Turns 0x8000 into "$8000", the form in which the generated lines carry their addresses.
    return "$" + hex4(address_argument(value, what));
}

// Blocks as Python data, each item the line of a block file it stands for: (kind, start, end)
// with end exclusive, or (kind, range), either with a comment after; ("entry", address),
// ("noreturn", address), ("inline", address, extent).
std::string block_lines(py::handle blocks) {
    // Python blocks become block file text so that read_block_file applies the same rules to both.
    // Each item adds exactly one line, so the line in an error tells which item is meant.
    std::string lines;
    for (const py::handle item : blocks) {
        if (!py::isinstance<py::tuple>(item) && !py::isinstance<py::list>(item))
            throw py::type_error("a block is a tuple (kind, start, end[, comment]), not " +
                                 type_name(item));
        const py::sequence parts = py::reinterpret_borrow<py::sequence>(item);
        const std::size_t size = parts.size();
        // An empty tuple gets an empty kind and falls through to the size check below, which
        // refuses it.
        const std::string kind = size ? block_word(parts[0], "a block's kind") : "";
        if (kind == "entry" || kind == "noreturn" || kind == "inline") {
            // These kinds take no comment, so the count must match exactly: three items for
            // inline, two for the others.
            if (size != (kind == "inline" ? 3u : 2u))
                throw py::value_error(kind + (kind == "inline"
                                                  ? " takes an address and what follows"
                                                  : " takes one address"));
            lines += kind + " " + address_word(parts[1], "a block's address");
            // The extent may be a number, so it is made a str before the one-word check.
            if (kind == "inline") lines += " " + block_word(py::str(parts[2]), "inline data");
            lines += "\n";
            continue;
        }
        const bool ranged =
            size >= 2 && py::isinstance(parts[1], py::module_::import("builtins").attr("range"));
        // The number of items before the optional comment, and so also the comment's index: 2
        // after a range, 3 after a start and an end.
        const std::size_t words = ranged ? 2 : 3;
        if (size < words || size > words + 1)
            throw py::value_error(
                "a block is (kind, start, end[, comment]) or (kind, range[, "
                "comment]), not " +
                py::repr(item).cast<std::string>());
        const py::object start = ranged ? py::object(parts[1].attr("start")) : py::object(parts[1]);
        const py::object end = ranged ? py::object(parts[1].attr("stop")) : py::object(parts[2]);
        // A larger step would leave gaps and a negative one would run backwards; a block line
        // holds only a first and a last address.
        if (ranged && parts[1].attr("step").cast<py::int_>().cast<long>() != 1)
            throw py::value_error("a block's range has a step of 1");
        const std::uint16_t first = address_argument(start, "a block's start");
        // Not address_argument, because an exclusive end may be 0x10000, one past the highest
        // 16-bit address.
        const long stop = py::int_(end.attr("__index__")()).cast<long>();
        // Refuses empty and reversed blocks too, so stop - 1 below is never less than first.
        if (stop <= first || stop > 0x10000)
            throw py::value_error("a block's end " + py::str(end).cast<std::string>() +
                                  " is not past its start and at most 0x10000");
        // The end is exclusive in Python but inclusive in the line: 0x8000 and 0x8010 give "$8000
        // $800F". Subtracting before the cast lets 0x10000 become $FFFF and not wrap to zero.
        lines += kind + " $" + hex4(first) + " $" + hex4(static_cast<std::uint16_t>(stop - 1));
        if (size > words) {
            const std::string comment = text_argument(parts[words], "a block's comment");
            // A line end would turn the rest of the comment into a block line of its own.
            if (comment.find_first_of("\r\n") != std::string::npos)
                throw py::value_error("a block's comment is one line");
            lines += " " + comment;
        }
        lines += "\n";
    }
    return lines;
}

// Parses the blocks into the request, then adds their entry points to those already gathered. The
// parser never sees the image, so whether an entry can be used is checked here.
void read_blocks(py::handle blocks, const kiro::Image& image, HeldAnalysis& request) {
    if (blocks.is_none()) return;
    if (!is_file_source(blocks) && !py::isinstance<py::iterable>(blocks))
        throw py::type_error(
            "blocks is a path (str or os.PathLike), a file, its text or a list of blocks, not " +
            type_name(blocks));
    // Stays as it is for a list of blocks; source_text replaces it for a file or text.
    std::string name = "<blocks>";
    // The file test comes first because str, bytes and file objects are iterable as well and would
    // otherwise be walked as lists of blocks.
    const std::string text =
        is_file_source(blocks) ? source_text(blocks, "blocks", name) : block_lines(blocks);
    kiro::disasm::TextError error;
    if (!kiro::disasm::read_block_file(text, request.blocks, error))
        raise_input_error(input_error, name, error.line, error.reason);
    for (std::size_t k = 0; k < request.blocks.entries.size(); ++k) {
        const std::uint16_t entry = request.blocks.entries[k];
        // entries and entry_lines run in parallel, so index k gives the line on which the refused
        // entry stands.
        if (const std::string refusal = kiro::disasm::entry_refusal(image, entry); !refusal.empty())
            raise_input_error(input_error, name, request.blocks.entry_lines[k], refusal);
        request.entries.push_back(entry);
    }
}

// Parses one file into request.named, which the files of a list share. An error carries that
// file's own name and line.
void read_symbol_file(py::handle file, HeldAnalysis& request) {
    if (!is_file_source(file))
        throw py::type_error("symbols holds paths (str or os.PathLike), files or their text, not " +
                             type_name(file));
    std::string name;
    const std::string text = source_text(file, "symbols", name);
    kiro::disasm::TextError error;
    if (!kiro::disasm::read_symbol_file(text, request.named, error))
        raise_input_error(input_error, name, error.line, error.reason);
}

// A mapping of names to addresses, a symbol file, or symbol files. The names go through the
// program's checks: those no assembler takes are passed over.
void read_symbols(py::handle symbols, HeldAnalysis& request) {
    if (symbols.is_none()) return;
    // Tested before the iterable case at the end, since a path given as a str would be walked
    // character by character there.
    if (is_file_source(symbols)) return read_symbol_file(symbols, request);
    // Mappings have to be caught before plain iteration, which would give only their keys and
    // treat each name as a path.
    if (py::hasattr(symbols, "items")) {
        for (const py::handle item : symbols.attr("items")()) {
            const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
            // The pair is name first and address second, the reverse of the labels mapping that
            // kiro.format takes.
            request.named.push_back({text_argument(pair[0], "a name in symbols"),
                                     address_argument(pair[1], "an address in symbols")});
        }
        return;
    }
    if (!py::isinstance<py::iterable>(symbols))
        throw py::type_error("symbols is a mapping of names to addresses or paths, not " +
                             type_name(symbols));
    // Each item must itself be a file source: a list of (name, address) tuples is refused with a
    // TypeError. An empty tuple, the default, adds nothing.
    for (const py::handle file : symbols) read_symbol_file(file, request);
}

// As kiro-disasm refuses them: "classic" and a syntax that cannot spell the CPU.
const kiro::Syntax& source_syntax(const std::string& name, kiro::Cpu cpu) {
    const kiro::Syntax& syntax = syntax_argument(name);
    // syntax_argument knows "classic", as kiro.format accepts it, so it has to be refused
    // separately for whole sources.
    if (syntax.name == kiro::SyntaxName::classic)
        throw py::value_error("unknown syntax 'classic' (pasmo, z80asm, sdas, gas or intel)");
    if (kiro::spells(syntax, cpu)) return syntax;
    std::string others;
    // Collects the syntaxes that can spell this CPU for the message; if pasmo and gas could, it
    // would end in "(pasmo or gas can)".
    for (const char* other : {"pasmo", "z80asm", "sdas", "gas", "intel"})
        if (kiro::spells(syntax_argument(other), cpu))
            others += (others.empty() ? "" : " or ") + std::string(other);
    throw py::value_error("syntax '" + name + "' cannot spell the " +
                          std::string(kiro::cpu_name(cpu)) + " (" + others + " can)");
}

py::object disassemble(const PythonImage& image, py::iterable entries,
                       const std::string& syntax_name, bool undocumented, py::object blocks,
                       py::object symbols, bool address, bool bytes, bool timing, bool json,
                       bool symbol_file, std::optional<std::string> name, py::object inline_data,
                       py::iterable no_return, bool vectors, const std::string& cpu) {
    // Without this check the choice of output below would silently prefer JSON.
    if (json && symbol_file) throw py::value_error("json and symbol_file: one output at a time");
    // Called only for its errors; write_output looks the profile up again. The syntax is thus
    // checked even where a symbol file is asked for, which does not use it.
    source_syntax(syntax_name, cpu_named(cpu));  // refused before any input is read, as there
    // The braces fill AnalysisArguments by position, so their order must follow its fields.
    const std::unique_ptr<HeldAnalysis> held = analyse_arguments(
        image,
        {entries, blocks, symbols, inline_data, no_return, undocumented, cpu, vectors, name});
    const Output output = json ? Output::json : symbol_file ? Output::symbol_file : Output::source;
    return py::str(write_output(image, *held, output, syntax_name, {address, bytes, timing}));
}

}  // namespace

// Half-open, as Python's ranges are: range(0x8000, 0x8010) holds 8000 to 800F.
py::tuple regions(const PythonImage& image) {
    // Walks the image once, skipping absent addresses and closing a range at the first gap after
    // each run.
    py::list found;
    const std::uint8_t* present = image.image->present;
    // A size_t can reach image_size itself, where a 16-bit counter would wrap and never end the
    // loop. A run that reaches the top gets image_size as its exclusive end.
    for (std::size_t at = 0; at < kiro::image_size;) {
        if (!present[at]) {
            ++at;
            continue;
        }
        const std::size_t first = at;
        while (at < kiro::image_size && present[at]) ++at;
        found.append(py::module_::import("builtins").attr("range")(first, at));
    }
    return py::tuple(found);
}

// Gathers everything the analysis needs before starting it. Entry points arrive in a fixed order:
// the caller's, the image's start, those of the file format, then those of the blocks. Any bad
// argument raises on the way, and the half-filled request is freed with held.
std::unique_ptr<HeldAnalysis> analyse_arguments(const PythonImage& image,
                                                const AnalysisArguments& arguments) {
    // On the heap, so its members keep their addresses when ownership passes to the caller.
    auto held = std::make_unique<HeldAnalysis>();
    HeldAnalysis& request = *held;
    // The name for messages and the header: the argument overrides the image's own name without
    // changing the image.
    request.shown = arguments.name.value_or(image.name);
    const kiro::Cpu cpu = cpu_named(arguments.cpu);
    bool any = false;
    for (const std::uint8_t present : image.image->present) any = any || present;
    // Tested before the entry points, so an empty image is reported as such and not as a refused
    // entry.
    if (!any) raise_input_error(input_error, request.shown, 0, "holds no bytes");
    for (const py::handle entry : arguments.entries) {
        const std::uint16_t at = address_argument(entry, "entry point");
        // A refused entry from the caller is a plain ValueError, whereas the image's own start
        // below is a fault of the input and raises InputError with its name.
        if (const std::string refusal = kiro::disasm::entry_refusal(*image.image, at);
            !refusal.empty())
            throw py::value_error(refusal);
        request.entries.push_back(at);
    }
    if (image.start) {
        if (const std::string refusal = kiro::disasm::entry_refusal(*image.image, *image.start);
            !refusal.empty())
            raise_input_error(input_error, request.shown, 0, refusal);
        request.entries.push_back(*image.start);
    }
    // For an image from from_file, start repeats the first of these.
    request.entries.insert(request.entries.end(), image.contents.entries.begin(),
                           image.contents.entries.end());
    // The format's blocks go in ahead of the caller's, while its labels below follow the caller's
    // names. Moving either call changes the order in which the lists are filled.
    kiro::disasm::add_file_blocks(image.contents, request.blocks);
    read_blocks(arguments.blocks, *image.image, request);
    read_symbols(arguments.symbols, request);
    kiro::disasm::add_file_labels(image.contents, request.named);
    read_inline_data(arguments.inline_data, request);
    for (const py::handle routine : arguments.no_return)
        request.no_return.push_back(address_argument(routine, "routine"));

    // Has to follow all the readers above, as it filters the names against the complete list of
    // entry points.
    request.symbols = kiro::disasm::usable_symbols(request.named, *image.image, request.entries);
    // The analysis is always given pasmo's profile; the syntax asked for matters only in
    // write_output, which takes it with each call.
    const kiro::disasm::ImageRequest image_request{
        .entries = request.entries,
        .blocks = request.blocks,
        .symbols = request.symbols,
        .set = arguments.undocumented ? kiro::InstructionSet::undocumented
                                      : kiro::InstructionSet::documented,
        .cpu = cpu,
        .syntax = kiro::syntax_profile(kiro::SyntaxName::pasmo),
        .inline_data = request.inline_data,
        .no_return = request.no_return,
        .vectors = arguments.vectors,
        .notes = image.contents.notes};
    // All Python arguments have been converted by now, so the analysis needs only C++ data. The
    // GIL is taken back when released goes out of scope on return.
    py::gil_scoped_release released;
    kiro::disasm::analyse_image(*image.image, image_request, *request.analysis);
    return held;
}

// Finds the references on first use and keeps them in held. Once set they are not replaced here,
// so a reference returned earlier stays good while held lives and its references are left alone.
const std::vector<kiro::Reference>& references_of(const PythonImage& image, HeldAnalysis& held) {
    if (held.references) return *held.references;
    // A local result, so nothing shared is written without the GIL. Two threads may both do the
    // search; the first to finish stores its result and the other's is dropped.
    std::vector<kiro::Reference> found;
    {
        py::gil_scoped_release released;
        found = kiro::disasm::find_references(*image.image, *held.analysis);
    }
    // Set with the GIL held: another thread may have found them meanwhile.
    if (!held.references) held.references = std::move(found);
    return *held.references;
}

kiro::disasm::Disassembly disassembly_of(const PythonImage& image, const HeldAnalysis& held,
                                         const kiro::Syntax& syntax, std::size_t row_bytes) {
    // Filled by position, so the order must follow the fields of Disassembly. The references are
    // left empty, as only JSON output needs them.
    return {*image.image,         *held.analysis,       syntax, row_bytes, held.blocks.blocks,
            held.blocks.comments, image.contents.notes, {}};
}

std::string write_output(const PythonImage& image, HeldAnalysis& held, Output output,
                         const std::string& syntax_name, kiro::disasm::Comments comments) {
    // A symbol file ignores syntax_name and uses pasmo's profile. Source and JSON check the name
    // against the CPU that was analysed, as a caller may bring a different syntax to a finished
    // analysis.
    const kiro::Syntax& syntax = output == Output::symbol_file
                                     ? kiro::syntax_profile(kiro::SyntaxName::pasmo)
                                     : source_syntax(syntax_name, held.analysis->cpu);
    // Any one of the three comments lowers the row from 16 bytes to 8.
    const bool commented = comments.address || comments.bytes || comments.timing;
    kiro::disasm::Disassembly disassembly =
        disassembly_of(image, held, syntax, commented ? 8u : 16u);
    // Must come before the GIL is released below, since references_of releases it itself and
    // expects to hold it on entry.
    if (output == Output::json) disassembly.references = references_of(image, held);
    std::string text;
    py::gil_scoped_release released;
    const auto buffer = std::make_unique<kiro::platform::OutputBuffer>();
    // Directs the output into text, which therefore has to outlive the writing and the flush.
    buffer->collected = &text;
    if (output == Output::json)
        kiro::disasm::write_json_lines(disassembly, *buffer);
    else if (output == Output::symbol_file)
        kiro::disasm::write_symbol_file(disassembly, false, *buffer);
    else
        kiro::disasm::write_source(disassembly, comments, {held.shown, held.shown, ""}, *buffer);
    // Moves what is still buffered into text; without it the end of the output would be missing.
    kiro::platform::flush_buffer(*buffer);
    return text;
}

void add_image_functions(py::module_& module) {
    // Created first because HexError takes it as its base. With ValueError beneath, "except
    // ValueError" catches both.
    input_error = PyErr_NewExceptionWithDoc(
        "kiro.InputError",
        "An input that cannot be used, with the message kiro-disasm gives: 'name:line: "
        "reason'. Its attributes filename, line (0 for the input as a whole) and reason.",
        PyExc_ValueError, nullptr);
    hex_error = PyErr_NewExceptionWithDoc(
        "kiro.HexError", "A bad Intel HEX record: an InputError with the record's line.",
        input_error, nullptr);
    // A failed creation leaves its Python error pending, and error_already_set picks that up.
    if (input_error == nullptr || hex_error == nullptr) throw py::error_already_set();
    // Setting the attribute takes a reference of its own, so the static pointer stays valid even
    // if Python code deletes or rebinds the name.
    module.attr("InputError") = py::handle(input_error);
    module.attr("HexError") = py::handle(hex_error);

    // No constructor is bound, so calling kiro.Image() raises a TypeError; images come from the
    // static functions.
    py::class_<PythonImage>(module, "Image",
                            R"(A Z80 memory image: 64 KiB, and which addresses hold a byte.

Made by Image.from_file, Image.from_intel_hex or Image.from_binary. image[address] is the byte
there (KeyError where there is none), address in image whether there is one,
len(image) how many addresses hold one.)")
        .def_static("from_intel_hex", from_intel_hex, py::arg("source"), py::kw_only(),
                    py::arg("name") = py::none(),
                    R"(from_intel_hex(source, *, name=None) -> Image

Intel HEX records from a path (str or os.PathLike), or the records themselves
(bytes, or a str holding a line end or beginning with ':'). Types 00 and 01;
02 and 04 where addresses stay within 16 bits; 03 and 05 give Image.start.
name is what messages and the source's header call the input (default: the
path).

Raises HexError for a bad record (its line), OSError for a file that cannot be
read.)")
        .def_static("from_binary", from_binary, py::arg("data"), py::arg("origin") = 0,
                    py::kw_only(), py::arg("name") = py::none(),
                    R"(from_binary(data, origin=0, *, name=None) -> Image

The bytes of data (any buffer) at origin on. Raises InputError where they pass
FFFF, ValueError for an origin outside 0 to 0xFFFF.)")
        .def_static("from_file", from_file, py::arg("path"), py::arg("format") = "auto",
                    py::arg("origin") = py::none(), py::kw_only(), py::arg("name") = py::none(),
                    R"(from_file(path, format="auto", origin=None, *, name=None) -> Image

The file at path (str or os.PathLike) in its format, as kiro-disasm -f reads
it: "binary", "ihex", "com" (CP/M, at 0100), "msxrom" (an MSX cartridge with
its AB header), "sna" or "z80" (Spectrum snapshots) or "tap" (a Spectrum
tape); "auto" tells Intel HEX and MSX cartridges by their contents and the
others by the extension, and reads anything else as a binary. origin places a
binary (default 0) and an MSX cartridge. The entry points, names, header words
and notes that the format gives go into disassemble's source.

Raises HexError for a bad record, InputError for a file cut short or with a
bad header (its offset in the message), ValueError for an unknown format, OSError
for a file that cannot be read.)")
        .def_property_readonly(
            "start", [](const PythonImage& image) { return image.start; },
            "The start address of a HEX start record (types 03, 05), or the first entry\n"
            "point of Image.from_file's format, or None.")
        .def_property_readonly(
            "entries",
            [](const PythonImage& image) {
                py::tuple entries(image.contents.entries.size());
                for (std::size_t k = 0; k < image.contents.entries.size(); ++k)
                    entries[k] = image.contents.entries[k];
                return entries;
            },
            "The entry points that Image.from_file's format gives, as a tuple.")
        .def_property_readonly(
            "name", [](const PythonImage& image) { return image.name; },
            "What the input is called in messages and the source's header.")
        .def_property_readonly("regions", regions,
                               "The runs of addresses that hold bytes, in address order: a tuple "
                               "of ranges,\nhalf-open (range(0x8000, 0x8010) is 8000 to 800F).")
        .def("__len__",
             [](const PythonImage& image) {
                 // Adds up the flags themselves, so the result is a count only as long as present
                 // holds nothing but 0 and 1.
                 std::size_t count = 0;
                 for (const std::uint8_t present : image.image->present) count += present;
                 return count;
             })
        .def("__contains__",
             [](const PythonImage& image, py::handle address) {
                 // The argument goes through address_argument first, so what is not an address
                 // raises an error and does not give False.
                 return image.image->present[address_argument(address)] != 0;
             })
        .def("__getitem__",
             [](const PythonImage& image, py::handle address) {
                 const std::uint16_t at = address_argument(address);
                 // The key in the error is the address in hex: a missing 0x8000 gives
                 // KeyError('8000').
                 if (!image.image->present[at]) throw py::key_error(hex4(at));
                 return image.image->bytes[at];
             })
        .def("__repr__", [](const PythonImage& image) {
            // The name goes through Python's repr, which quotes it and escapes odd characters, as
            // in <kiro.Image 'game.hex'>.
            return "<kiro.Image " + py::repr(py::str(image.name)).cast<std::string>() + ">";
        });

    // The py::arg entries must stay in the order of disassemble's parameters; those after kw_only
    // can be passed by name only. The default tuples and dict are made once and shared by all
    // calls, which is harmless as long as they are only read.
    module.def(
        "disassemble", disassemble, py::arg("image"), py::arg("entries") = py::tuple(),
        py::arg("syntax") = "pasmo", py::kw_only(), py::arg("undocumented") = false,
        py::arg("blocks") = py::none(), py::arg("symbols") = py::tuple(),
        py::arg("address") = false, py::arg("bytes") = false, py::arg("timing") = false,
        py::arg("json") = false, py::arg("symbol_file") = false, py::arg("name") = py::none(),
        py::arg("inline") = py::dict(), py::arg("noreturn") = py::tuple(),
        py::arg("vectors") = false, py::arg("cpu") = "z80",
        R"(disassemble(image, entries=(), syntax="pasmo", *, undocumented=False, blocks=None, symbols=(), address=False, bytes=False, timing=False, json=False, symbol_file=False, name=None, inline={}, noreturn=(), vectors=False, cpu="z80") -> str

The image as labelled source that the syntax's assembler ("pasmo", "z80asm",
"sdas" or "gas") turns back into its bytes, exactly as kiro-disasm writes it.

Code is traced from the entry points (and the image's start) by control flow;
without any, every region is decoded from its first byte. blocks is a block file
(its lines "code|bytes|words|pointers|text START END [comment]", "entry ADDR",
"inline ADDR EXTENT" and "noreturn ADDR"), or its lines as a list of tuples:
(kind, start, end[, comment]) with end exclusive or (kind, range[, comment]),
("entry", address), ("noreturn", address), ("inline", address, extent). A block
or symbol file is a path (str or os.PathLike), a file object (its read()), or
the text itself: bytes, or a str that holds a line end (a str without one is a
path). inline maps routines to the data after
their calls (a count 1-255, "string" or "bit7"), noreturn gives routines whose
calls do not come back, and vectors=True traces 0000, the restart vectors and
0066 too, as --inline, --noreturn and --vectors; cpu ("z80", "z180" or
"z80n") decodes as that CPU runs the bytes, as --cpu;
symbols names addresses: a mapping of names to addresses, or a symbol file
or a list of them, of the kinds -S reads (pasmo, z80asm,
sdcc, rgbds, WLA, no$gmb, z88dk); names that some assembler would not take (A,
HL, NZ, HIGH, "a b", longer than 64 characters) are passed over, as the program
passes them over in a file. address, bytes and timing add the comments of
-a, -t and --timing; json=True gives JSON Lines in place of source, and
symbol_file=True the symbol file of --write-symbols (every label and symbol as
"NAME EQU 08000H"). name is the
input's name in the header (default: the image's).

Raises ValueError for an unknown syntax, an entry point outside the image or
an address outside 0 to 0xFFFF, TypeError for an argument of the wrong type
(each naming the argument), InputError for a bad block or symbol file line or
an image without bytes, OSError for a file that cannot be read. The work runs without the GIL.)");
}

}  // namespace kiro_python
