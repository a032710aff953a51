// SPDX-License-Identifier: MIT
// kiro.Image, kiro.disassemble and the errors of their inputs, over the library's image and
// analysis and the writers of kiro-disasm.
#include "image_functions.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "arguments.h"
#include "disasm/analyse_image.h"
#include "disasm/block_file.h"
#include "disasm/files.h"
#include "disasm/symbol_file.h"
#include "disasm/writers.h"
#include "format_function.h"
#include "kiro/analysis.h"
#include "kiro/image.h"

namespace py = pybind11;

namespace kiro_python {
namespace {

PyObject* input_error = nullptr;  // kiro.InputError(ValueError)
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
    PyErr_SetObject(kind, error.ptr());
    throw py::error_already_set();
}

struct PythonImage {
    std::unique_ptr<kiro::Image> image = std::make_unique<kiro::Image>();
    std::optional<std::uint16_t> start;
    std::string name;
};

// A path is read whole; a str that holds a line end or begins with ':' is the text itself,
// as are bytes.
py::bytes text_or_file(py::handle source, std::string& name) {
    const py::module_ os = py::module_::import("os");
    const bool is_text = py::isinstance<py::bytes>(source) ||
                         (py::isinstance<py::str>(source) &&
                          (source.cast<std::string>().find('\n') != std::string::npos ||
                           py::str(source).attr("lstrip")().attr("startswith")(":").cast<bool>()));
    if (is_text) {
        if (name.empty()) name = "<text>";
        return py::isinstance<py::bytes>(source)
                   ? py::reinterpret_borrow<py::bytes>(source)
                   : py::reinterpret_steal<py::bytes>(
                         PyUnicode_AsEncodedString(source.ptr(), "ascii", "replace"));
    }
    const py::object path = os.attr("fspath")(source);
    if (name.empty()) name = py::str(path).cast<std::string>();
    return py::module_::import("io").attr("open")(path, "rb").attr("read")();
}

PythonImage from_intel_hex(py::handle source, std::optional<std::string> name) {
    PythonImage result;
    result.name = name.value_or("");
    const py::bytes text = text_or_file(source, result.name);
    const std::string_view view(PyBytes_AS_STRING(text.ptr()),
                                static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr())));
    kiro::LoadResult loaded;
    {
        py::gil_scoped_release released;
        loaded = kiro::load_intel_hex(view, *result.image);
    }
    if (!loaded.ok()) raise_input_error(hex_error, result.name, loaded.line, loaded.error);
    result.start = loaded.start;
    return result;
}

PythonImage from_binary(py::handle data, py::handle origin, std::optional<std::string> name) {
    PythonImage result;
    result.name = name.value_or("<binary>");
    const std::uint16_t at = address_argument(origin, "origin");
    const ByteView view(data);
    const kiro::LoadResult loaded = kiro::load_binary(view.bytes(), at, *result.image);
    if (!loaded.ok()) raise_input_error(input_error, result.name, loaded.line, loaded.error);
    return result;
}

py::list regions(const PythonImage& image) {
    py::list found;
    const std::uint8_t* present = image.image->present;
    for (std::size_t at = 0; at < kiro::image_size;) {
        if (!present[at]) {
            ++at;
            continue;
        }
        const std::size_t first = at;
        while (at < kiro::image_size && present[at]) ++at;
        found.append(py::make_tuple(first, at - 1));
    }
    return found;
}

bool is_path(py::handle value) {
    return py::isinstance<py::str>(value) || py::hasattr(value, "__fspath__");
}

// A block file, or symbol file, read and parsed as the program does.
std::string file_text(py::handle path, std::string& name) {
    name = py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
    return py::module_::import("io").attr("open")(name, "rb").attr("read")().cast<std::string>();
}

struct Request {
    std::vector<std::uint16_t> entries;
    kiro::disasm::BlockList blocks;
    std::vector<kiro::disasm::NamedAddress> named;
};

void read_blocks(py::handle blocks, Request& request) {
    if (blocks.is_none()) return;
    if (!is_path(blocks))
        throw py::type_error("blocks is a path (str or os.PathLike), not " + type_name(blocks));
    std::string name;
    const std::string text = file_text(blocks, name);
    kiro::disasm::TextError error;
    if (!kiro::disasm::read_block_file(text, request.blocks, error))
        raise_input_error(input_error, name, error.line, error.reason);
    request.entries.insert(request.entries.end(), request.blocks.entries.begin(),
                           request.blocks.entries.end());
}

void read_symbol_file(py::handle file, Request& request) {
    if (!is_path(file))
        throw py::type_error("symbols holds paths (str or os.PathLike), not " + type_name(file));
    std::string name;
    const std::string text = file_text(file, name);
    kiro::disasm::TextError error;
    if (!kiro::disasm::read_symbol_file(text, request.named, error))
        raise_input_error(input_error, name, error.line, error.reason);
}

// A mapping of names to addresses, a symbol file, or symbol files. The names go through the
// program's checks: those no assembler takes are passed over.
void read_symbols(py::handle symbols, Request& request) {
    if (is_path(symbols)) return read_symbol_file(symbols, request);
    if (py::hasattr(symbols, "items")) {
        for (const py::handle item : symbols.attr("items")()) {
            const py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
            request.named.push_back({text_argument(pair[0], "a name in symbols"),
                                     address_argument(pair[1], "an address in symbols")});
        }
        return;
    }
    if (!py::isinstance<py::iterable>(symbols))
        throw py::type_error("symbols is a mapping of names to addresses or paths, not " +
                             type_name(symbols));
    for (const py::handle file : symbols) read_symbol_file(file, request);
}

std::string hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

py::object disassemble(const PythonImage& image, py::iterable entries,
                       const std::string& syntax_name, bool undocumented, py::object blocks,
                       py::object symbols, bool address, bool bytes, bool timing, bool json,
                       bool symbol_file, std::optional<std::string> name) {
    if (json && symbol_file) throw py::value_error("json and symbol_file: one output at a time");
    const kiro::Syntax& syntax = syntax_argument(syntax_name);
    if (syntax.name == kiro::SyntaxName::classic)
        throw py::value_error("unknown syntax 'classic' (pasmo, z80asm, sdas or gas)");
    const std::string shown = name.value_or(image.name);
    Request request;
    for (const py::handle entry : entries) {
        const std::uint16_t at = address_argument(entry, "entry point");
        if (!image.image->present[at])
            throw py::value_error("entry point " + hex4(at) + " lies outside the image");
        request.entries.push_back(at);
    }
    if (image.start) request.entries.push_back(*image.start);
    read_blocks(blocks, request);
    read_symbols(symbols, request);
    bool any = false;
    for (const std::uint8_t present : image.image->present) any = any || present;
    if (!any) raise_input_error(input_error, shown, 0, "holds no bytes");

    const std::vector<kiro::Symbol> named =
        kiro::disasm::usable_symbols(request.named, *image.image, request.entries);
    const kiro::disasm::ImageRequest image_request{
        .entries = request.entries,
        .blocks = request.blocks,
        .symbols = named,
        .set = undocumented ? kiro::InstructionSet::undocumented : kiro::InstructionSet::documented,
        .syntax = syntax,
        .commented = address || bytes || timing};
    std::string text;
    {
        py::gil_scoped_release released;
        const auto analysis = std::make_unique<kiro::Analysis>();
        const kiro::disasm::Disassembly disassembly =
            kiro::disasm::analyse_image(*image.image, image_request, *analysis);
        const auto output = std::make_unique<kiro::disasm::Output>();
        output->collected = &text;
        if (json)
            kiro::disasm::write_json_lines(disassembly, *output);
        else if (symbol_file)
            kiro::disasm::write_symbol_file(disassembly, *output);
        else
            kiro::disasm::write_source(disassembly, {address, bytes, timing}, shown, *output);
        kiro::disasm::flush(*output);
    }
    return py::str(text);
}

}  // namespace

void add_image_functions(py::module_& module) {
    input_error = PyErr_NewExceptionWithDoc(
        "kiro.InputError",
        "An input that cannot be used, with the message kiro-disasm gives: 'name:line: "
        "reason'. Its attributes filename, line (0 for the input as a whole) and reason.",
        PyExc_ValueError, nullptr);
    hex_error = PyErr_NewExceptionWithDoc(
        "kiro.HexError", "A bad Intel HEX record: an InputError with the record's line.",
        input_error, nullptr);
    if (input_error == nullptr || hex_error == nullptr) throw py::error_already_set();
    module.attr("InputError") = py::handle(input_error);
    module.attr("HexError") = py::handle(hex_error);

    py::class_<PythonImage>(module, "Image",
                            R"(A Z80 memory image: 64 KiB, and which addresses hold a byte.

Made by Image.from_intel_hex or Image.from_binary. image[address] is the byte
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
        .def_property_readonly(
            "start", [](const PythonImage& image) { return image.start; },
            "The start address of a HEX start record (types 03, 05), or None.")
        .def_property_readonly(
            "name", [](const PythonImage& image) { return image.name; },
            "What the input is called in messages and the source's header.")
        .def("regions", regions,
             "regions() -> list[tuple[int, int]]\n\nThe runs of addresses that hold bytes, as "
             "(first, last) pairs in address order.")
        .def("__len__",
             [](const PythonImage& image) {
                 std::size_t count = 0;
                 for (const std::uint8_t present : image.image->present) count += present;
                 return count;
             })
        .def("__contains__",
             [](const PythonImage& image, py::handle address) {
                 return image.image->present[address_argument(address)] != 0;
             })
        .def("__getitem__",
             [](const PythonImage& image, py::handle address) {
                 const std::uint16_t at = address_argument(address);
                 if (!image.image->present[at]) throw py::key_error(hex4(at));
                 return image.image->bytes[at];
             })
        .def("__repr__", [](const PythonImage& image) {
            return "<kiro.Image " + py::repr(py::str(image.name)).cast<std::string>() + ">";
        });

    module.def(
        "disassemble", disassemble, py::arg("image"), py::arg("entries") = py::tuple(),
        py::arg("syntax") = "pasmo", py::kw_only(), py::arg("undocumented") = false,
        py::arg("blocks") = py::none(), py::arg("symbols") = py::tuple(),
        py::arg("address") = false, py::arg("bytes") = false, py::arg("timing") = false,
        py::arg("json") = false, py::arg("symbol_file") = false, py::arg("name") = py::none(),
        R"(disassemble(image, entries=(), syntax="pasmo", *, undocumented=False, blocks=None, symbols=(), address=False, bytes=False, timing=False, json=False, symbol_file=False, name=None) -> str

The image as labelled source that the syntax's assembler ("pasmo", "z80asm",
"sdas" or "gas") turns back into its bytes, exactly as kiro-disasm writes it.

Code is traced from the entry points (and the image's start) by control flow;
without any, every region is decoded from its first byte. blocks is a block file
(its lines "code|bytes|words|text START END [comment]" and "entry ADDR");
symbols names addresses: a mapping of names to addresses, or a symbol file
(a path: str or os.PathLike) or several, of the kinds -S reads (pasmo, z80asm,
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
