// SPDX-License-Identifier: MIT
// kiro.format: an instruction as source text in one assembler's syntax, with names for
// addresses from a mapping or a function.
#include "format_function.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "instruction_object.h"
#include "kiro/format.h"

namespace py = pybind11;

namespace kiro_python {

// Renders one decoded instruction as text in a chosen assembler syntax, and turns syntax names
// into the library's profiles for the other bindings as well. format checks its Python arguments,
// wraps the caller's labels in a LabelSource and gives the library a plain function pointer with
// that object as context. The library calls back through lookup, which asks Python for a name and
// keeps any failure in the LabelSource instead of letting it pass through the formatter. format
// has to look at that kept error before it uses the result.
const kiro::Syntax& syntax_argument(const std::string& name) {
    const std::optional<kiro::SyntaxName> syntax = kiro::syntax_named(name);
    if (!syntax)
        throw py::value_error("unknown syntax '" + name +
                              "' (classic, pasmo, z80asm, sdas, gas or intel)");
    return kiro::syntax_profile(*syntax);
}

namespace {

// The caller's labels seen through the formatter's lookup. The formatter is built without
// exceptions, so a Python error is kept here and raised once it has returned.
struct LabelSource {
    py::object labels;
    bool callable;
    // A deque, as emplace_back leaves references to its earlier elements valid; a growing vector
    // would move the strings.
    std::deque<std::string> names;  // the names found, alive until the text is written
    std::optional<py::error_already_set> error;

    // A mapping is asked through get, so a missing key gives None just as a function may, and both
    // yield the empty label.
    kiro::Label label(std::uint16_t address) {
        const py::object found = callable ? labels(address) : labels.attr("get")(address);
        if (found.is_none()) return {};
        if (py::isinstance<py::str>(found))
            return {names.emplace_back(text_argument(found, "a name in labels"))};
        if (py::isinstance<py::tuple>(found) && py::len(found) == 2) {
            const auto pair = found.cast<py::tuple>();
            const std::uint16_t offset = address_argument(pair[1], "an offset in labels");
            return {names.emplace_back(text_argument(pair[0], "a name in labels")), offset};
        }
        throw py::type_error("a label is a str, a (str, offset) tuple or None, not " +
                             py::repr(found).cast<std::string>());
    }

    static kiro::Label lookup(const void* context, std::uint16_t address) {
        // The callback's context is const by type only: it points to the non-const local in
        // format, so writing through it is defined.
        auto& source = *static_cast<LabelSource*>(const_cast<void*>(context));
        // After a first failure Python is not called again, so the first error is the one raised.
        if (source.error) return {};
        try {
            return source.label(address);
        } catch (py::error_already_set& error) {
            source.error.emplace(std::move(error));
        } catch (const py::builtin_exception& error) {
            // Errors thrown from C++, such as the type_error above, are not Python errors yet:
            // set_error makes this one pending and the empty emplace takes it over.
            error.set_error();
            source.error.emplace();
        }
        return {};
    }
};

py::object format(py::handle instruction_object, const std::string& syntax_name,
                  py::object labels) {
    const kiro::Instruction* instruction = instruction_in(instruction_object.ptr());
    if (instruction == nullptr)
        throw py::type_error("format takes a kiro.Instruction, not " +
                             py::repr(py::type::handle_of(instruction_object)).cast<std::string>());
    const kiro::Syntax& syntax = syntax_argument(syntax_name);
    // An object that is both callable and has get is called.
    if (!labels.is_none() && !PyCallable_Check(labels.ptr()) && !py::hasattr(labels, "get"))
        throw py::type_error("labels is a mapping of addresses to names or a function, not " +
                             type_name(labels));
    LabelSource source{labels, !labels.is_none() && PyCallable_Check(labels.ptr()) != 0, {}, {}};
    kiro::Labels lookup;
    if (!labels.is_none()) lookup = {LabelSource::lookup, &source};
    // Long names need more room than an instruction alone.
    std::vector<char> buffer(64);
    int length;
    // The room grows 64, 256, 1024 and so on. Each try runs the lookups again, so a labels
    // function can be asked for one address several times.
    while ((length = kiro::format(*instruction, syntax, buffer, lookup)) ==
               kiro::format_buffer_too_small &&
           !source.error)
        buffer.resize(buffer.size() * 4);
    // Tested before length, since a failed lookup returned an empty label and the text may look
    // complete without its name.
    if (source.error) throw std::move(*source.error);
    // A marker and not a length, so it must be caught before the cast below.
    if (length == kiro::format_not_expressible) return py::none();
    return py::str(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace

void add_format_function(py::module_& module) {
    module.def("format", format, py::arg("instruction"), py::arg("syntax") = "pasmo",
               py::arg("labels") = py::none(),
               R"(format(instruction, syntax="pasmo", labels=None) -> str | None

The instruction as source text in an assembler's syntax: "pasmo", "z80asm"
(Debian's), "sdas" (sdcc's sdasz80), "gas" (binutils' as), "intel" (asm80's
Intel mnemonics, for cpu="8080" and "8085") or "classic" (its text, exactly). The text has no leading blank, padding or trailing blank; a
relative branch shows its absolute target (gas: relative to the instruction).
None where the syntax has no spelling for the instruction (an unknown encoding,
or a form its assembler lacks): write its bytes as data.

labels names addresses in place of numbers for branch targets and 16-bit
operands: a mapping of addresses to names, or a function of an address. A name
is a str, or a (str, offset) tuple for an address offset bytes inside what the
name labels (written name+offset); None or a missing key leaves the number.

Raises ValueError for an unknown syntax or an offset outside 0 to 0xFFFF,
TypeError for what is not an Instruction, labels that are neither a mapping nor
a function, or a label that is neither str, tuple nor None; an error in labels
is raised as it is.)");
}

}  // namespace kiro_python
