// SPDX-License-Identifier: MIT
// kiro.Instruction, kiro.Operand and the enums of their fields.
#include "instruction_object.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <type_traits>

#include "decoder/cpu_names.h"

namespace py = pybind11;

namespace kiro_python {
namespace {

// free_object releases the memory without running a destructor on the value, and
// refill_instruction overwrites a value in place. Both need Instruction to own nothing. A member
// such as a std::string would leak here, so this fails the build first.
static_assert(std::is_trivially_copyable_v<kiro::Instruction> &&
              std::is_trivially_destructible_v<kiro::Instruction>);

// PyObject_HEAD has to come first: Python handles a pointer to the head, and instruction_of casts
// that same pointer back to reach the value stored behind it. The decoded instruction lives inside
// the Python object, so a field can be read without a second allocation.
struct InstructionObject {
    PyObject_HEAD kiro::Instruction value;
};

// Holds its own copy of the operand, not a pointer into the instruction, so an Operand stays valid
// after the Instruction it was read from is gone.
struct OperandObject {
    PyObject_HEAD kiro::Operand value;
};

// Each enum count is the last enumerator plus one, which holds while the enumerators run from 0
// without gaps and the named one stays last. An enumerator added after it would fall outside the
// arrays below, and shared would show it as None.
constexpr std::size_t mnemonic_count = static_cast<std::size_t>(kiro::Mnemonic::sim) + 1;
constexpr std::size_t register_count = static_cast<std::size_t>(kiro::Register::iy) + 1;
constexpr std::size_t condition_count = static_cast<std::size_t>(kiro::Condition::m) + 1;
constexpr std::size_t flow_count = static_cast<std::size_t>(kiro::Flow::restart) + 1;
constexpr std::size_t kind_count = static_cast<std::size_t>(kiro::OperandKind::condition) + 1;
constexpr std::size_t role_count = static_cast<std::size_t>(kiro::OperandRole::port) + 1;
constexpr std::size_t cpu_count = std::size(kiro::cpu_names);

// Made once when the module loads and kept for the interpreter's life: every instruction
// shares these objects, so a field read makes nothing.
PyTypeObject* instruction_type = nullptr;
// Both types are set by add_instruction_types, and the comparisons test for them by address. Until
// then they are null and no object can be made.
PyTypeObject* operand_type = nullptr;
// The index is the enumerator's number. An entry left null, as spelled_enum leaves those without a
// spelling, reads as None in Python.
std::array<PyObject*, mnemonic_count> mnemonic_members{};
std::array<PyObject*, register_count> register_members{};
std::array<PyObject*, condition_count> condition_members{};
std::array<PyObject*, flow_count> flow_members{};
std::array<PyObject*, kind_count> kind_members{};
std::array<PyObject*, role_count> role_members{};
std::array<PyObject*, cpu_count> cpu_strings{};  // "z80", as decode's cpu= takes them
PyObject* form_type = nullptr;                   // kiro.Form, an enum.IntFlag

// Returns a new reference, as a getter must, to the object kept for value. An index past the array
// or a null entry gives None, so an enumerator that has no Python member still reads without an
// error.
template <typename Enum, std::size_t count>
PyObject* shared(const std::array<PyObject*, count>& objects, Enum value) {
    const auto index = static_cast<std::size_t>(value);
    PyObject* object = index < count && objects[index] ? objects[index] : Py_None;
    Py_INCREF(object);
    return object;
}

PyObject* number(long value) { return PyLong_FromLong(value); }
PyObject* none() { Py_RETURN_NONE; }

// The cast checks nothing: self must be an Instruction. The slots, getters and methods get that
// from Python, which calls them on objects of their own type; other callers compare Py_TYPE first,
// as compare_instructions and instruction_in do.
const kiro::Instruction& instruction_of(PyObject* self) {
    return reinterpret_cast<InstructionObject*>(self)->value;
}
const kiro::Operand& operand_of(PyObject* self) {
    return reinterpret_cast<OperandObject*>(self)->value;
}

// Neither kind of object holds a reference to another object.
void free_object(PyObject* self) {
    // The type is read before the memory goes, since it stands in the object's head. An object of
    // a type made at run time holds a reference to that type, taken in PyObject_New; without the
    // last line the type's count would grow with each object.
    PyTypeObject* type = Py_TYPE(self);
    PyObject_Free(self);
    Py_DECREF(type);
}

// PyObject_New sets up the head and leaves the rest of the memory raw, so the value is constructed
// in place rather than assigned. On failure the result is null with Python's MemoryError set,
// which callers pass on as it is.
template <typename Object, typename Value>
PyObject* new_object(PyTypeObject* type, const Value& value) {
    Object* object = PyObject_New(Object, type);
    if (object == nullptr) return nullptr;
    new (&object->value) Value(value);
    return reinterpret_cast<PyObject*>(object);
}

// Property getters, one per field.
template <auto field, auto of>
PyObject* get(PyObject* self, void*) {
    return field(of(self));
}

// The null in third place is the setter: Python answers an assignment to the field with
// AttributeError. Hashing relies on that, as a value changed inside a dict or set could not be
// found again.
template <auto field>
constexpr PyGetSetDef instruction_field(const char* name, const char* doc) {
    return {name, get<field, instruction_of>, nullptr, doc, nullptr};
}
template <auto field>
constexpr PyGetSetDef operand_field(const char* name, const char* doc) {
    return {name, get<field, operand_of>, nullptr, doc, nullptr};
}

// Builds new Operand objects at each read, so two reads of operands give tuples that are equal but
// not identical. Returns a new reference, or null with the Python error set.
PyObject* operand_tuple(const kiro::Instruction& instruction) {
    PyObject* operands = PyTuple_New(instruction.operand_count);
    if (operands == nullptr) return nullptr;
    for (std::size_t k = 0; k < instruction.operand_count; ++k) {
        PyObject* operand = new_object<OperandObject>(operand_type, instruction.operands[k]);
        if (operand == nullptr) {
            // Slots of the tuple not yet filled are null, which its deallocation accepts, so
            // dropping the tuple also frees the operands made so far.
            Py_DECREF(operands);
            return nullptr;
        }
        // The macro takes over the reference to operand, so there is no Py_DECREF after it.
        PyTuple_SET_ITEM(operands, k, operand);
    }
    return operands;
}

// The plus before each lambda turns it into a plain function pointer, the form in which the
// template takes it. Python walks the table up to the row of nulls, which has to stay last.
PyGetSetDef instruction_fields[] = {
    instruction_field<+[](const kiro::Instruction& i) { return number(i.address); }>(
        "address", "Where the instruction stands, 0 to 0xFFFF."),
    instruction_field<+[](const kiro::Instruction& i) { return number(i.length); }>(
        "length", "Its length in bytes, 1 to 4."),
    instruction_field<+[](const kiro::Instruction& i) {
        return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(i.bytes), i.length);
    }>("bytes", "Its bytes."),
    instruction_field<+[](const kiro::Instruction& i) {
        return PyUnicode_FromStringAndSize(i.text.chars, i.text.length);
    }>("text", "The classic text, as the kiro program lists it: ' LD    A,01'."),
    instruction_field<+[](const kiro::Instruction& i) {
        return shared(mnemonic_members, i.mnemonic);
    }>("mnemonic", "The Zilog mnemonic: a Mnemonic (Mnemonic.LD); None for an unknown encoding."),
    instruction_field<operand_tuple>(
        "operands", "The operands in Zilog order, destination first: a tuple of Operand."),
    instruction_field<+[](const kiro::Instruction& i) {
        return shared(register_members, i.jump_register);
    }>("jump_register", "Register.HL, IX or IY for JP (HL), JP (IX), JP (IY); else None."),
    instruction_field<+[](const kiro::Instruction& i) { return PyBool_FromLong(i.documented); }>(
        "documented", "False for an undocumented form and for an unknown encoding."),
    instruction_field<+[](const kiro::Instruction& i) { return shared(flow_members, i.flow); }>(
        "flow", "Its control flow: a Flow."),
    instruction_field<+[](const kiro::Instruction& i) { return PyBool_FromLong(i.conditional); }>(
        "conditional", "True for JP cc, JR cc, CALL cc, RET cc and DJNZ."),
    instruction_field<+[](const kiro::Instruction& i) {
        // The test is for a present target, not for a nonzero one: RST 0 goes to address 0 and
        // gives 0, where an instruction without a target gives None.
        return i.target ? number(*i.target) : none();
    }>("target", "Where JP nn, CALL nn, JR, DJNZ and RST go; else None."),
    instruction_field<+[](const kiro::Instruction& i) {
        return PyObject_CallFunction(form_type, "i", static_cast<int>(i.forms));
    }>("forms",
       "The forms the encoding is, which assemblers disagree on: a Form; Form(0) for none."),
    instruction_field<+[](const kiro::Instruction& i) { return shared(cpu_strings, i.cpu); }>(
        "cpu",
        "The CPU whose own instruction it is, as decode's cpu= names it: \"z80\" for LD "
        "A,B on any CPU, \"z180\" for MLT."),
    instruction_field<+[](const kiro::Instruction& i) { return number(i.t_states); }>(
        "t_states",
        "T-states; when a condition fails or a block instruction ends. 0 where not known."),
    instruction_field<+[](const kiro::Instruction& i) { return number(i.t_states_taken); }>(
        "t_states_taken", "T-states when the condition holds or the block repeats; else t_states."),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Decides both == in Python and which decoding reduce_instruction may pickle. A field added to
// Instruction belongs here too; otherwise instructions that differ in it compare equal, and a
// pickle may come back with another value in it.
bool same(const kiro::Instruction& a, const kiro::Instruction& b) {
    if (a.address != b.address || a.length != b.length || a.text.view() != b.text.view() ||
        a.documented != b.documented || a.flow != b.flow || a.conditional != b.conditional ||
        a.target != b.target || a.t_states != b.t_states || a.t_states_taken != b.t_states_taken ||
        a.mnemonic != b.mnemonic || a.operand_count != b.operand_count ||
        a.jump_register != b.jump_register || a.forms != b.forms || a.cpu != b.cpu)
        return false;
    // Bytes and operands are compared up to their counts, so what the fixed arrays hold beyond
    // them makes no difference. Both lengths and both operand counts are known to be equal by now.
    for (std::size_t k = 0; k < a.length; ++k)
        if (a.bytes[k] != b.bytes[k]) return false;
    for (std::size_t k = 0; k < a.operand_count; ++k)
        if (!(a.operands[k] == b.operands[k])) return false;
    return true;
}

PyObject* compare_instructions(PyObject* self, PyObject* other, int op) {
    // The exact type test is enough because make_type does not allow subclasses. NotImplemented
    // hands the question back to Python: comparing with a string by == then gives False, and <
    // raises TypeError.
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(other) != instruction_type)
        Py_RETURN_NOTIMPLEMENTED;
    // One expression serves both operators: for two unequal instructions same is false, so ==
    // gives false == true, which is False, and != gives false == false, which is True.
    return PyBool_FromLong(same(instruction_of(self), instruction_of(other)) == (op == Py_EQ));
}

// Uses the address, length, bytes and documented flag, all of which same compares, so equal
// instructions hash alike. Fields left out, such as cpu, can cost a collision but no wrong answer.
Py_hash_t hash_instruction(PyObject* self) {
    const kiro::Instruction& i = instruction_of(self);
    Py_hash_t hash = i.address * 1000003 + i.length;
    for (std::size_t k = 0; k < i.length; ++k) hash = hash * 31 + i.bytes[k];
    hash = hash * 2 + i.documented;
    // Python reserves -1 from a hash slot for an error, so a hash that comes out as -1 is given as
    // -2.
    return hash == -1 ? -2 : hash;
}

PyObject* rebuild_function = nullptr;  // kiro._kiro._decoded, which unpickles an instruction

// An instruction pickles as its bytes, address, set and CPU, which decode to it again. A lone
// DD or FD is one byte whose meaning the next byte decides: a NOP after it stands for any.
PyObject* reduce_instruction(PyObject* self, PyObject*) {
    const kiro::Instruction& i = instruction_of(self);
    // Five bytes hold the longest instruction, of 4, and one more. The zeros are the NOP that the
    // second round of lengths adds: a lone DD is first tried as DD, then as DD 00.
    std::array<std::uint8_t, 5> padded{};
    std::copy_n(i.bytes, i.length, padded.begin());
    // Searches for arguments that decode to this very instruction, at most 2 lengths by 6 CPUs by
    // 2 sets, 24 decodings, and takes the first that same accepts. The order prefers the bare
    // bytes, then the Z80, then the documented set. A CPU missing from the list would leave its
    // own instructions without a pickle.
    for (const std::size_t length : {std::size_t{i.length}, std::size_t{i.length} + 1u})
        for (const kiro::Cpu cpu : {kiro::Cpu::z80, kiro::Cpu::z180, kiro::Cpu::z80n,
                                    kiro::Cpu::r800, kiro::Cpu::i8080, kiro::Cpu::i8085})
            for (const kiro::InstructionSet set :
                 {kiro::InstructionSet::documented, kiro::InstructionSet::undocumented})
                if (same(kiro::decode({padded.data(), length}, i.address, set, cpu), i))
                    return Py_BuildValue(
                        "O(Niii)", rebuild_function,
                        PyBytes_FromStringAndSize(reinterpret_cast<const char*>(padded.data()),
                                                  static_cast<Py_ssize_t>(length)),
                        i.address, static_cast<int>(set), static_cast<int>(cpu));
    PyErr_SetString(PyExc_TypeError, "this Instruction is no decoding of its bytes");
    return nullptr;
}

// A plain C function of the module, where pickle finds it by its name.
PyObject* rebuild_instruction(PyObject*, PyObject* arguments) {
    PyObject* data = nullptr;
    int address = 0, set = 0, cpu = 0;
    // S accepts a bytes object and raises TypeError for anything else; data is borrowed from the
    // arguments, so it is not released here.
    if (!PyArg_ParseTuple(arguments, "Siii", &data, &address, &set, &cpu)) return nullptr;
    const kiro::Instruction instruction =
        kiro::decode({reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(data)),
                      static_cast<std::size_t>(PyBytes_GET_SIZE(data))},
                     static_cast<std::uint16_t>(address), static_cast<kiro::InstructionSet>(set),
                     kiro::cpu_of(cpu));
    // A length of 0 means that nothing was decoded, as from empty bytes, and becomes a ValueError
    // rather than an empty Instruction.
    if (instruction.length == 0) {
        PyErr_SetString(PyExc_ValueError, "no instruction in these bytes");
        return nullptr;
    }
    return new_instruction(instruction);
}

PyMethodDef rebuild_definition = {"_decoded", rebuild_instruction, METH_VARARGS,
                                  "Unpickles an Instruction."};

// Immutable: a copy, deep or not, is the object itself, as a tuple's is.
PyObject* same_object(PyObject* self, PyObject*) {
    Py_INCREF(self);
    return self;
}

PyMethodDef instruction_methods[] = {
    {"__reduce__", reduce_instruction, METH_NOARGS, nullptr},
    {"__copy__", same_object, METH_NOARGS, nullptr},
    {"__deepcopy__", same_object, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef operand_methods[] = {
    {"__copy__", same_object, METH_NOARGS, nullptr},
    {"__deepcopy__", same_object, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyObject* instruction_repr(PyObject* self) {
    const kiro::Instruction& i = instruction_of(self);
    char text[64];
    // The precision in %.*s limits the read to text.length characters, so the text needs no
    // closing null. The address prints as four hex digits: 0x1F gives 001F.
    const int length = std::snprintf(text, sizeof text, "<kiro.Instruction %04X '%.*s'>", i.address,
                                     static_cast<int>(i.text.length), i.text.chars);
    return PyUnicode_FromStringAndSize(text, length);
}

// The comparison and the hash belong together: a type that defines a comparison without a hash
// becomes unhashable in Python.
PyType_Slot instruction_slots[] = {
    {Py_tp_doc, const_cast<char*>(
                    "One decoded Z80 instruction, as kiro.decode gives it. Immutable; equal when "
                    "every field is, hashable, copied as itself, and pickled as its bytes, "
                    "address, set and CPU.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(free_object)},
    {Py_tp_getset, instruction_fields},
    {Py_tp_methods, instruction_methods},
    {Py_tp_repr, reinterpret_cast<void*>(instruction_repr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(compare_instructions)},
    {Py_tp_hash, reinterpret_cast<void*>(hash_instruction)},
    {0, nullptr},
};

// Which field of an operand its kind uses.
bool has_register(kiro::OperandKind kind) {
    using K = kiro::OperandKind;
    return kind == K::register8 || kind == K::register_pair || kind == K::indirect ||
           kind == K::indexed;
}
// Kinds in neither list, such as port_c, show neither a register nor a value; condition has its
// own field.
bool has_value(kiro::OperandKind kind) {
    using K = kiro::OperandKind;
    return kind == K::immediate8 || kind == K::immediate16 || kind == K::memory ||
           kind == K::port || kind == K::bit || kind == K::interrupt_mode || kind == K::restart ||
           kind == K::relative;
}

PyGetSetDef operand_fields[] = {
    operand_field<+[](const kiro::Operand& o) { return shared(kind_members, o.kind); }>(
        "kind", "What the operand is: an OperandKind."),
    operand_field<+[](const kiro::Operand& o) {
        return has_register(o.kind) ? shared(register_members, o.reg) : none();
    }>("register",
       "The register (a Register: Register.A, HL, AF_SHADOW for AF', IX) of a REGISTER8, "
       "REGISTER_PAIR, INDIRECT or INDEXED operand; else None."),
    operand_field<+[](const kiro::Operand& o) {
        return has_value(o.kind) ? number(o.value) : none();
    }>("value",
       "The number of an IMMEDIATE8, IMMEDIATE16, MEMORY, PORT, BIT, INTERRUPT_MODE, RESTART "
       "or RELATIVE operand (a relative branch's absolute target); else None."),
    operand_field<+[](const kiro::Operand& o) {
        return o.kind == kiro::OperandKind::indexed ? number(o.displacement) : none();
    }>("displacement", "The signed d of an INDEXED operand (IX+d); else None."),
    operand_field<+[](const kiro::Operand& o) {
        return o.kind == kiro::OperandKind::condition ? shared(condition_members, o.condition)
                                                      : none();
    }>("condition",
       "The condition (a Condition: Condition.NZ, PE) of a CONDITION operand; else None."),
    operand_field<+[](const kiro::Operand& o) { return shared(role_members, o.role); }>(
        "role",
        "What the operand stands for: an OperandRole (a VALUE, the DATA_ADDRESS it reads or "
        "writes, the BRANCH_TARGET it goes to, a PORT; NONE for a condition)."),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Works as compare_instructions does, with the library's own == on the two operands.
PyObject* compare_operands(PyObject* self, PyObject* other, int op) {
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(other) != operand_type) Py_RETURN_NOTIMPLEMENTED;
    return PyBool_FromLong((operand_of(self) == operand_of(other)) == (op == Py_EQ));
}

Py_hash_t hash_operand(PyObject* self) {
    const kiro::Operand& o = operand_of(self);
    // Packs the fields as digits of one number. The displacement goes through uint8_t so that it
    // fills exactly 8 bits: -2 becomes 254 and cannot borrow from the fields above it. The role is
    // left out, so operands that differ in the role alone share a hash, and == tells them apart.
    const Py_hash_t hash = (((static_cast<Py_hash_t>(o.kind) * 64 + static_cast<int>(o.reg)) * 8 +
                             static_cast<int>(o.condition)) *
                                256 +
                            static_cast<std::uint8_t>(o.displacement)) *
                               65536 +
                           o.value;
    return hash == -1 ? -2 : hash;
}

PyObject* operand_repr(PyObject* self) {
    const kiro::Operand& o = operand_of(self);
    // Python calls this as a C function, which no C++ exception may leave. A Python error met
    // while reading the member's name is put back as the current error and reported by null.
    try {
        std::string text = "<kiro.Operand " +
                           py::str(py::handle(kind_members[static_cast<int>(o.kind)]).attr("name"))
                               .cast<std::string>();
        // Registers and conditions are spelled by the library, so AF' shows its quote and not
        // AF_SHADOW. Numbers are decimal: an IMMEDIATE16 of 0x1234 gives <kiro.Operand IMMEDIATE16
        // value=4660>.
        if (has_register(o.kind)) text += " register=" + std::string(kiro::name_of(o.reg));
        if (o.kind == kiro::OperandKind::indexed)
            text += " displacement=" + std::to_string(o.displacement);
        if (has_value(o.kind)) text += " value=" + std::to_string(o.value);
        if (o.kind == kiro::OperandKind::condition)
            text += " condition=" + std::string(kiro::name_of(o.condition));
        text += ">";
        return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    } catch (py::error_already_set& error) {
        error.restore();
        return nullptr;
    }
}

PyType_Slot operand_slots[] = {
    {Py_tp_doc, const_cast<char*>("One operand of an Instruction: its kind and the fields that "
                                  "the kind uses; the others are None. Immutable.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(free_object)},
    {Py_tp_getset, operand_fields},
    {Py_tp_methods, operand_methods},
    {Py_tp_repr, reinterpret_cast<void*>(operand_repr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(compare_operands)},
    {Py_tp_hash, reinterpret_cast<void*>(hash_operand)},
    {0, nullptr},
};

// With instantiation disallowed, calling the type from Python raises TypeError, so new_object is
// the way to make an instance. Without Py_TPFLAGS_BASETYPE it cannot be subclassed either, which
// the exact type tests count on. Returns a new reference that the caller keeps.
PyTypeObject* make_type(const char* name, int size, PyType_Slot* slots) {
    PyType_Spec type_form{name, size, 0, Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                          slots};
    PyObject* type = PyType_FromSpec(&type_form);
    if (type == nullptr) throw py::error_already_set();
    return reinterpret_cast<PyTypeObject*>(type);
}

// str() of a member: its name ("JUMP", "ALIAS|COPY"), where IntEnum's own gives its number.
// format() as str() does, f"{Mnemonic.LD:6}" too; a number's format code ("d", "02X") gives the
// number.
void format_as_text(const py::object& type) {
    type.attr("__format__") = py::cpp_function(
        [](py::handle self, const std::string& code) {
            // The last character of a format code is its type: "02X" ends in X and formats the
            // number, "6" ends in a digit and pads the text, so LD becomes LD and four spaces. An
            // empty code gives the text.
            const bool numeric =
                !code.empty() &&
                std::string_view("bcdoxXneEfFgG%").find(code.back()) != std::string_view::npos;
            const py::object shown = numeric ? py::object(self.attr("value")) : py::str(self);
            return py::module_::import("builtins").attr("format")(shown, code);
        },
        py::is_method(type));
}

// An enum.IntEnum of the Zilog names of a library enum, each member's str() its spelling
// ("LD", "AF'"), kept in members; the value without a name (unknown, none) has no member.
// A quote is no part of a Python name: AF' is AF_SHADOW.
template <typename Enum, std::size_t count>
py::object spelled_enum(const char* name, const char* doc, std::array<PyObject*, count>& members) {
    // Each name is paired with its own number k instead of being numbered by position, so skipping
    // an enumerator without a spelling does not shift those after it.
    py::list pairs;
    for (std::size_t k = 0; k < count; ++k) {
        std::string spelling(kiro::name_of(static_cast<Enum>(k)));
        if (spelling.empty()) continue;
        if (spelling.ends_with('\'')) spelling.replace(spelling.size() - 1, 1, "_SHADOW");
        pairs.append(py::make_tuple(spelling, k));
    }
    py::object type =
        py::module_::import("enum").attr("IntEnum")(name, pairs, py::arg("module") = "kiro");
    type.attr("__doc__") = doc;
    // Calling the type with a number looks up its existing member. release gives up the wrapper's
    // reference without dropping it, and the array holds it from then on.
    for (std::size_t k = 0; k < count; ++k)
        if (!kiro::name_of(static_cast<Enum>(k)).empty()) members[k] = type(k).release().ptr();
    // Spells the member from its number through the library, not from its Python name, which is
    // how AF_SHADOW prints as AF'.
    type.attr("__str__") = py::cpp_function(
        [](py::handle self) {
            const std::string_view spelling =
                kiro::name_of(static_cast<Enum>(self.attr("value").cast<int>()));
            return py::str(spelling.data(), spelling.size());
        },
        py::is_method(type));
    format_as_text(type);
    return type;
}

// An enum.IntEnum of the library's values, in their order, with its members kept in members;
// an older name of a member follows as its alias.
struct Alias {
    const char* name;
    std::size_t value;
};
// names must stand in the order of the enumerators, since the position of a name becomes its value
// and nothing here checks it against the C++ enum.
template <std::size_t count>
py::object int_enum(const char* name, const char* doc, const std::array<const char*, count>& names,
                    std::array<PyObject*, count>& members,
                    std::initializer_list<Alias> aliases = {}) {
    py::list pairs;
    for (std::size_t k = 0; k < count; ++k) pairs.append(py::make_tuple(names[k], k));
    // Aliases come after the main names because enum makes the first name of a value the member
    // and later ones aliases: Flow.RET is then the same object as Flow.RETURN and prints as
    // RETURN.
    for (const Alias& alias : aliases) pairs.append(py::make_tuple(alias.name, alias.value));
    py::object type =
        py::module_::import("enum").attr("IntEnum")(name, pairs, py::arg("module") = "kiro");
    type.attr("__doc__") = doc;
    for (std::size_t k = 0; k < count; ++k) members[k] = type(k).release().ptr();
    name_as_text(type);
    return type;
}

}  // namespace

// A flag value without a name, such as Form(0), has None there and is shown by its number, 0.
void name_as_text(const py::object& type) {
    type.attr("__str__") = py::cpp_function(
        [](py::handle self) {
            const py::object name = self.attr("name");
            return name.is_none() ? py::str(self.attr("value")) : py::str(name);
        },
        py::is_method(type));
    format_as_text(type);
}

PyObject* new_instruction(const kiro::Instruction& instruction) {
    return new_object<InstructionObject>(instruction_type, instruction);
}

// Saves an allocation when a caller makes many instructions in a row. The caller keeps one
// reference in spare and gets another as the result; on failure it gets null and spare stays as it
// was.
PyObject* refill_instruction(PyObject*& spare, const kiro::Instruction& instruction) {
    // A count of 1 means that spare alone still holds the object, so nobody can see it change. If
    // Python code kept the last instruction the count is higher, and a new object takes its place
    // in spare while the kept one stays untouched.
    if (spare != nullptr && Py_REFCNT(spare) == 1) {
        reinterpret_cast<InstructionObject*>(spare)->value = instruction;
    } else {
        PyObject* made = new_instruction(instruction);
        if (made == nullptr) return nullptr;
        Py_XSETREF(spare, made);
    }
    Py_INCREF(spare);
    return spare;
}

// The pointer leads into the object and is good only while the caller keeps that object alive.
// Null means another type, and no Python error is set.
const kiro::Instruction* instruction_in(PyObject* object) {
    return Py_TYPE(object) == instruction_type ? &instruction_of(object) : nullptr;
}

// Has to run before any instruction is made or read, since it fills the types and arrays that the
// functions above use. Any Python error on the way leaves as a C++ exception.
void add_instruction_types(py::module_& module) {
    for (std::size_t k = 0; k < cpu_count; ++k)
        cpu_strings[k] = PyUnicode_InternFromString(std::string(kiro::cpu_names[k]).c_str());
    module.attr("Mnemonic") = spelled_enum<kiro::Mnemonic>(
        "Mnemonic", "A Zilog mnemonic: Mnemonic.LD; str() spells it, 'LD'.", mnemonic_members);
    module.attr("Register") = spelled_enum<kiro::Register>(
        "Register",
        "A register: Register.A, IXH, HL, AF_SHADOW (AF'); str() spells it, 'A', \"AF'\".",
        register_members);
    module.attr("Condition") = spelled_enum<kiro::Condition>(
        "Condition", "A condition of JP, JR, CALL and RET: NZ, Z, NC, C, PO, PE, P or M.",
        condition_members);
    instruction_type = make_type("kiro.Instruction", sizeof(InstructionObject), instruction_slots);
    operand_type = make_type("kiro.Operand", sizeof(OperandObject), operand_slots);
    // Setting a module attribute takes a reference of its own, so the one kept in the static
    // pointer remains even if Python code deletes the name from the module.
    module.attr("Instruction") = py::handle(reinterpret_cast<PyObject*>(instruction_type));
    // The function keeps a pointer to rebuild_definition, which therefore has to be static. Giving
    // it the module as its self lets pickle store it by name.
    rebuild_function = PyCFunction_NewEx(&rebuild_definition, module.ptr(), nullptr);
    if (rebuild_function == nullptr) throw py::error_already_set();
    module.attr("_decoded") = py::handle(rebuild_function);
    module.attr("Operand") = py::handle(reinterpret_cast<PyObject*>(operand_type));
    module.attr("Flow") = int_enum<flow_count>(
        "Flow",
        "An instruction's control flow: NONE (on to the next), JUMP (JP, JR, DJNZ), CALL, RETURN "
        "(RET, RETI, RETN; RET is its older name) or RESTART (RST).",
        {"NONE", "JUMP", "CALL", "RETURN", "RESTART"}, flow_members,
        {{"RET", static_cast<std::size_t>(kiro::Flow::return_)}});
    module.attr("OperandKind") = int_enum<kind_count>(
        "OperandKind",
        "What an operand is. REGISTER8, REGISTER_PAIR, INDIRECT ((HL), (SP), JP's (IX)) and "
        "INDEXED ((IX+d)) use Operand.register, INDEXED also Operand.displacement; "
        "IMMEDIATE8, IMMEDIATE16, MEMORY ((nn)), PORT ((n)), BIT, INTERRUPT_MODE, RESTART and "
        "RELATIVE (the absolute target) use Operand.value; CONDITION uses Operand.condition; "
        "PORT_C is (C).",
        {"NONE", "REGISTER8", "REGISTER_PAIR", "IMMEDIATE8", "IMMEDIATE16", "MEMORY", "INDIRECT",
         "INDEXED", "PORT", "PORT_C", "BIT", "INTERRUPT_MODE", "RESTART", "RELATIVE", "CONDITION"},
        kind_members);
    module.attr("OperandRole") = int_enum<role_count>(
        "OperandRole",
        "What an operand stands for: NONE (a condition), VALUE (a register or number the "
        "instruction works on), DATA_ADDRESS ((HL), (nn), (IX+d)), BRANCH_TARGET (of JP, CALL, "
        "JR, DJNZ, RST) or PORT ((n), (C)).",
        {"NONE", "VALUE", "DATA_ADDRESS", "BRANCH_TARGET", "PORT"}, role_members);
    py::list forms;
    const std::pair<const char*, kiro::Form> form_names[] = {
        {"ALIAS", kiro::Form::alias},
        {"MIRROR", kiro::Form::mirror},
        {"LONE_PREFIX", kiro::Form::lone_prefix},
        {"INDEX_HALF", kiro::Form::index_half},
        {"INDEX_HALF_BEYOND_LOAD", kiro::Form::index_half_beyond_load},
        {"COPY", kiro::Form::copy},
        {"IN_F", kiro::Form::in_f},
        {"OUT_C_ZERO", kiro::Form::out_c_zero},
        {"SLL", kiro::Form::sll},
        {"INIM", kiro::Form::inim},
        {"MULUB", kiro::Form::mulub},
        {"LDWS", kiro::Form::ldws},
        {"INTEL_ONLY", kiro::Form::intel_only},
    };
    // The values are the library's own bits, so the number that the forms getter passes to this
    // type splits into the same names, and a combination such as ALIAS and COPY can be tested with
    // &.
    for (const auto& [name, form] : form_names)
        forms.append(py::make_tuple(name, static_cast<int>(form)));
    py::object form =
        py::module_::import("enum").attr("IntFlag")("Form", forms, py::arg("module") = "kiro");
    form.attr("__doc__") =
        "The forms an encoding is, which assemblers disagree on: ALIAS (a longer encoding of "
        "one with a shorter one, ED 63), MIRROR (a copy the CPU reads the same, ED 4C), "
        "LONE_PREFIX (DD or FD before an instruction without HL), INDEX_HALF (IXH, IXL, IYH, "
        "IYL), INDEX_HALF_BEYOND_LOAD (one outside LD r,IXH with r not A, LD IXH,r, LD IXH,n), "
        "COPY (RLC (IX+d),B), IN_F (IN F,(C)), OUT_C_ZERO (OUT (C),0), SLL, INIM "
        "(the Z180's INIM, INDM, INIMR and INDMR), MULUB (the R800's MULUB A,r, which "
        "binutils assembles at another encoding), LDWS (the Z80N's, which sdas lacks) and "
        "INTEL_ONLY (the 8085's RIM and SIM).";
    name_as_text(form);
    // The static pointer keeps this reference, since the forms getter calls the type on each read.
    form_type = form.release().ptr();
    module.attr("Form") = py::handle(form_type);
}

}  // namespace kiro_python
