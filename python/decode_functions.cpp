// SPDX-License-Identifier: MIT
// kiro.decode, kiro.decode_all and kiro.decode_many.
#include "decode_functions.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "decoder/cpu_names.h"
#include "instruction_object.h"
#include "kiro/decoder.h"

namespace py = pybind11;

namespace kiro_python {

// Shared by the functions that take an address. The value is turned into an integer, read with
// overflow noted, and then checked against the 16-bit range, so a bad one is refused and never cut
// down to fit.
std::uint16_t address_argument(py::handle value, const char* what) {
    // Takes an int or an object with __index__; a float or a str is refused, even 1.0.
    const py::object number = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!number) {
        // Building this object takes the pending Python error over, so that another can be raised
        // in its place. Errors other than TypeError, such as one raised inside a caller's
        // __index__, pass on unchanged.
        py::error_already_set error;  // what is no integer: the argument named
        if (!error.matches(PyExc_TypeError)) throw error;
        throw py::type_error(std::string(what) + ": " + py::str(error.value()).cast<std::string>());
    }
    // An integer beyond 64 bits sets overflow to 1 or -1 and returns -1 without an exception. That
    // is why -1 counts as a failure only with an error pending, and why overflow is tested along
    // with the range.
    int overflow = 0;
    const long long address = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (address == -1 && PyErr_Occurred()) throw py::error_already_set();
    // A small negative number is shown in decimal and the rest in hex: -1 reads "address -1 is
    // outside 0 to 0xFFFF", and 65536 reads "address 0x10000 is outside 0 to 0xFFFF".
    if (overflow != 0 || address < 0 || address > 0xFFFF)
        throw py::value_error(std::string(what) + " " +
                              py::str(overflow == 0 && address < 0 ? "{}" : "{:#x}")
                                  .format(number)
                                  .cast<std::string>() +
                              " is outside 0 to 0xFFFF");
    return static_cast<std::uint16_t>(address);
}

std::string type_name(py::handle value) {
    return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
}

std::string text_argument(py::handle value, const std::string& what) {
    if (!py::isinstance<py::str>(value))
        throw py::type_error(what + " is a str, not " + type_name(value));
    Py_ssize_t size = 0;
    // The text belongs to the str object and is copied on return. Going by its size keeps a null
    // character in the middle.
    const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (text == nullptr) {
        // The encoding error is cleared first, so that one naming the argument can take its place.
        // The message uses repr because that escapes the very character that could not be spelled.
        PyErr_Clear();
        throw py::value_error(what + " " + py::repr(value).cast<std::string>() +
                              " holds a character that UTF-8 cannot spell");
    }
    return {text, static_cast<std::size_t>(size)};
}

namespace {

kiro::InstructionSet set_of(bool undocumented) {
    return undocumented ? kiro::InstructionSet::undocumented : kiro::InstructionSet::documented;
}

py::object decode(py::handle data, py::handle address_value, bool undocumented,
                  const std::string& cpu) {
    // The address and the CPU are checked before the buffer is taken, so a bad argument never
    // locks the caller's data.
    const std::uint16_t address = address_argument(address_value);
    const kiro::Cpu processor = cpu_named(cpu);
    const ByteView view(data);
    const kiro::Instruction instruction =
        kiro::decode(view.bytes(), address, set_of(undocumented), processor);
    // Length 0 is the decoder's sign that the bytes ran out, which covers empty data as well. An
    // unknown encoding has a length and is returned as an instruction.
    if (instruction.length == 0) {
        char message[80];
        // The text takes 78 characters at most, with a 64-bit count of 20 digits, so it fits with
        // its ending null.
        std::snprintf(message, sizeof message,
                      "the bytes end before the instruction at %04X does (%zu given)", address,
                      view.bytes().size());
        throw py::value_error(message);
    }
    return py::reinterpret_steal<py::object>(new_instruction(instruction));
}

// The GIL is let go only where decoding takes longer than letting it go and taking it back.
constexpr std::size_t chunk_instructions = 4096;
constexpr std::size_t bytes_worth_releasing = 1024;

py::list decode_many(py::handle data, py::handle address_value, bool undocumented,
                     const std::string& cpu) {
    std::uint16_t address = address_argument(address_value);
    const kiro::Cpu processor = cpu_named(cpu);
    const ByteView view(data);
    std::span<const std::uint8_t> rest = view.bytes();
    // An instruction takes at least one byte, so short data needs no more places than it has
    // bytes: 3 bytes get a chunk of 3. Empty data gets an empty chunk.
    std::vector<kiro::Instruction> chunk(std::min(chunk_instructions, rest.size()));
    py::list list;
    for (;;) {
        std::size_t count;
        {
            // The optional ends with this block and takes the GIL back before Python objects are
            // made below. What counts is the data still left, so a last piece under 1024 bytes is
            // decoded with the GIL held.
            std::optional<py::gil_scoped_release> released;
            if (rest.size() >= bytes_worth_releasing) released.emplace();
            count = kiro::decode_many(rest, address, chunk, set_of(undocumented), processor);
        }
        std::size_t used = 0;
        for (std::size_t k = 0; k < count; ++k) {
            PyObject* instruction = new_instruction(chunk[k]);
            // The list takes a reference of its own, so ours is dropped on both paths. It may be
            // null here when the instruction could not be made.
            if (instruction == nullptr || PyList_Append(list.ptr(), instruction) != 0) {
                Py_XDECREF(instruction);
                throw py::error_already_set();
            }
            Py_DECREF(instruction);
            used += chunk[k].length;
        }
        // A chunk that is not full means the data ended or its last instruction is cut short.
        // After a full one another round is needed: 4096 one-byte instructions fill the first, and
        // the second finds nothing and stops. The test for 0 covers empty data, where 0 < 0 would
        // not end the loop.
        if (count < chunk.size() || count == 0) break;
        // The next address follows from the last instruction and wraps at 16 bits: one byte at
        // FFFF is followed by 0000.
        address = static_cast<std::uint16_t>(chunk[count - 1].address + chunk[count - 1].length);
        rest = rest.subspan(used);
    }
    return list;
}

// The iterator of decode_all: it holds the buffer until it ends.
struct DecodeIterator {
    PyObject_HEAD Py_buffer view;
    // Tells whether view is filled. It also marks the end: once the buffer is given back, the
    // iterator has nothing more to yield.
    bool holds_view;
    kiro::InstructionSet set;
    std::uint16_t address;
    // Kept apart from address, which wraps at 10000 hex while the place in a longer buffer must go
    // on counting.
    std::size_t offset;
};

PyTypeObject* iterator_type = nullptr;

// Harmless to call twice, which happens when a finished iterator is later freed.
void release(DecodeIterator& iterator) {
    if (iterator.holds_view) PyBuffer_Release(&iterator.view);
    iterator.holds_view = false;
}

void free_iterator(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    release(*reinterpret_cast<DecodeIterator*>(self));
    PyObject_Free(self);
    Py_DECREF(type);
}

PyObject* next_instruction(PyObject* self) {
    auto& iterator = *reinterpret_cast<DecodeIterator*>(self);
    // A finished iterator must not look at view again, as its memory may have been moved or freed
    // by then.
    if (!iterator.holds_view) return nullptr;
    const std::span<const std::uint8_t> rest(
        static_cast<const std::uint8_t*>(iterator.view.buf) + iterator.offset,
        static_cast<std::size_t>(iterator.view.len) - iterator.offset);
    const kiro::Instruction instruction = kiro::decode(rest, iterator.address, iterator.set);
    // Where decode raises an error for an instruction cut short, the walk simply ends, just as it
    // does at the end of the data.
    if (instruction.length == 0) {
        release(iterator);  // the buffer may change size again
        return nullptr;
    }
    iterator.offset += instruction.length;
    iterator.address = static_cast<std::uint16_t>(iterator.address + instruction.length);
    return new_instruction(instruction);
}

PyType_Slot iterator_slots[] = {
    {Py_tp_doc, const_cast<char*>("The instructions of a buffer, one after another.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(free_iterator)},
    {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(next_instruction)},
    {0, nullptr},
};

py::object decode_all(py::handle data, py::handle address_value, bool undocumented) {
    const std::uint16_t address = address_argument(address_value);
    DecodeIterator* iterator = PyObject_New(DecodeIterator, iterator_type);
    if (iterator == nullptr) throw py::error_already_set();
    // Set before anything can fail, because free_iterator reads it and PyObject_New leaves it
    // unset. Should PyObject_GetBuffer fail, the owner made on the next line frees the iterator,
    // which then has no buffer to release.
    iterator->holds_view = false;
    auto object = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(iterator));
    if (PyObject_GetBuffer(data.ptr(), &iterator->view, PyBUF_SIMPLE) != 0)
        throw py::error_already_set();
    iterator->holds_view = true;
    iterator->set = set_of(undocumented);
    iterator->address = address;
    iterator->offset = 0;
    return object;
}

}  // namespace

kiro::Cpu cpu_named(const std::string& name) {
    // The qualified name matters: without kiro:: the call would find this function itself. An
    // unknown name becomes a ValueError that lists the choices.
    if (const std::optional<kiro::Cpu> cpu = kiro::cpu_named(name)) return *cpu;
    throw py::value_error("cpu must be " + kiro::cpu_choices("\"") + ", not \"" + name + "\"");
}

void add_decode_functions(py::module_& module) {
    // The type has to be ready before decode_all can be called, since that makes its objects from
    // iterator_type. It is not added to the module, so Python code meets it only through the
    // iterators it is given.
    PyType_Spec type_form{"kiro.InstructionIterator", sizeof(DecodeIterator), 0,
                          Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, iterator_slots};
    iterator_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&type_form));
    if (iterator_type == nullptr) throw py::error_already_set();

    module.def("decode", decode, py::arg("data"), py::arg("address") = 0, py::kw_only(),
               py::arg("undocumented") = false, py::arg("cpu") = "z80",
               R"(decode(data, address=0, *, undocumented=False, cpu="z80") -> Instruction

The instruction at the start of data, which stands at address.

data is any object with the buffer protocol (bytes, bytearray, memoryview, mmap,
array), read in place. undocumented=True decodes the undocumented instructions
that real Z80 software uses (SLL, IXH and the other index halves, the DDCB forms
that copy their result to a register, IN F,(C), OUT (C),0); in the documented
set they are unknown encodings: documented False, mnemonic None, their CPU length.
t_states and t_states_taken are 0 where a count is not known.
cpu="z180" decodes as the Z180 runs the bytes: its own ED instructions (IN0, OUT0,
TST, MLT, TSTIO, SLP, INIM to OTDMR) with their counts, none of the undocumented
ones, and t_states 0 for the Z80's instructions, whose counts on it are not known.
cpu="z80n" decodes as the ZX Spectrum Next's Z80N: the Z80's instructions and its
own ED ones (LDIX, MUL D,E, NEXTREG, PUSH nn big-endian, ...) with their counts.
cpu="r800" decodes as the MSX turbo R's R800: the Z80's instructions, MULUB and
MULUW, and in the undocumented set the Z80's forms but SLL, the DDCB copies and
OUT (C),0; its counts are not known: t_states and t_states_taken 0.
cpu="8080" and cpu="8085" decode the Z80's unprefixed instructions but JR, DJNZ,
EX AF,AF' and EXX (those bytes and the prefixes are unknown, one byte long), the
8085's RIM and SIM too, with the makers' counts; both sets alike.

Raises ValueError when data ends before the instruction does, or when address is
outside 0 to 0xFFFF; TypeError when data has no buffer protocol.)");
    // There is no cpu argument here: next_instruction passes none on, so the decoder's default
    // holds for the whole walk.
    module.def("decode_all", decode_all, py::arg("data"), py::arg("address") = 0, py::kw_only(),
               py::arg("undocumented") = false,
               R"(decode_all(data, address=0, *, undocumented=False) -> Iterator[Instruction]

The instructions of data one after another, the first at address, as decode gives
them; it ends before an instruction that data cuts short. Addresses past 0xFFFF
wrap to 0. The iterator holds data's buffer until it ends (a bytearray cannot
change size until then).

Raises ValueError for an address outside 0 to 0xFFFF, TypeError when data has
no buffer protocol.)");
    module.def(
        "decode_many", decode_many, py::arg("data"), py::arg("address") = 0, py::kw_only(),
        py::arg("undocumented") = false, py::arg("cpu") = "z80",
        R"(decode_many(data, address=0, *, undocumented=False, cpu="z80") -> list[Instruction]

The instructions of decode_all(data, address, undocumented=...) as a list, made
faster: the decoding runs without the GIL. cpu= decodes as decode's does.)");
}

}  // namespace kiro_python
