// SPDX-License-Identifier: MIT
// kiro.analyse and kiro.Analysis: one analysis of an image, kept, and read as items, labels,
// references, regions and jumps, or written as source and JSON Lines from what it holds.
#include "analysis_object.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "arguments.h"
#include "image/analysis_state.h"
#include "image_functions.h"
#include "instruction_object.h"
#include "kiro/analysis.h"
#include "source/statements.h"

namespace py = pybind11;

namespace kiro_python {
namespace {

using kiro::disasm::DataKind;

// One statement of the source: an instruction, a word, a text or a row of data.
struct ItemRecord {
    // The record keeps offsets and sizes instead of strings, so a large image costs one small
    // struct per statement. For an instruction data_kind still holds whatever the statement
    // carried, and code must be tested before it is read.
    std::uint16_t address = 0;
    bool code = false;
    DataKind data_kind = DataKind::bytes;
    std::uint32_t length = 0;
    // An offset rather than a pointer, because names grows and may move while the records are
    // collected. It means something only where label_size is above 0.
    std::uint32_t label = 0;  // in Items::names, label_size characters
    std::uint32_t comment = 0;
    std::uint32_t comment_size = 0;
    std::uint8_t label_size = 0;
};

// The items of an analysis, which its item sequence owns. An Item is made when it is read
// and keeps the sequence: a walk over them all holds one or two at a time. An instruction
// is decoded again when asked for: as fast as a copy, and nothing to keep; the last one made
// is refilled for the next where nothing else holds it.
struct Items {
    // Items point straight into this vector, so it must not grow, shrink or be reordered once a
    // sequence owns it.
    std::vector<ItemRecord> records;
    std::string names;                                   // labels and block comments
    // A copy, so that an item can give its bytes and decode its instruction without reaching back
    // to the image object.
    std::array<std::uint8_t, kiro::image_size> bytes{};  // the image's
    kiro::InstructionSet set = kiro::InstructionSet::documented;
    kiro::Cpu cpu = kiro::Cpu::z80;
    // Mutable because the getters see a const Items, yet reading an instruction may replace the
    // spare. free_sequence gives its reference up.
    mutable PyObject* spare = nullptr;  // an Instruction
};

struct ItemObject {
    // An owned reference. It keeps alive the Items that the two plain pointers below lead into,
    // even after the Analysis itself is gone.
    PyObject_HEAD PyObject* owner;  // the sequence
    const Items* items;
    const ItemRecord* record;
};

struct SequenceObject {
    PyObject_HEAD Items* items;
};

// A walk over the sequence. The two items it gave last are kept: one that no other object
// holds any longer is given again for the next record in place of a new one (a loop
// variable still holds the one before while the next is made).
struct IteratorObject {
    PyObject_HEAD PyObject* sequence;
    std::size_t next;
    std::array<PyObject*, 2> given;
};

// This relies on fill being the last DataKind and on the kinds being numbered from 0 without gaps.
// It sizes the member table and bounds the loop that builds the Python enum, so a kind added after
// fill must be named here instead.
constexpr std::size_t data_kind_count = static_cast<std::size_t>(DataKind::fill) + 1;

// The three types are set once by add_analysis_types and stay for the life of the process. They
// must be set before an item, sequence or iterator is made, since PyObject_New is handed these
// pointers.
PyTypeObject* item_type = nullptr;
PyTypeObject* sequence_type = nullptr;
PyTypeObject* iterator_type = nullptr;
// The order matches both the enum values 0 and 1 and the index that the kind getter picks: 0 for
// code, 1 for data.
std::array<PyObject*, 2> item_kind_members{};  // CODE, DATA
std::array<PyObject*, data_kind_count> data_kind_members{};

// A getter must return a reference that its caller owns, so the shared enum member is counted once
// more for each read.
PyObject* member(PyObject* object) {
    Py_INCREF(object);
    return object;
}

const ItemRecord& record_of(PyObject* self) { return *reinterpret_cast<ItemObject*>(self)->record; }
const Items& items_of(PyObject* self) { return *reinterpret_cast<ItemObject*>(self)->items; }

// The size alone decides: 0 gives None whatever the offset says. Otherwise the characters are read
// as UTF-8 from the shared string, where texts stand end to end with nothing between them, so the
// size is needed to know where one stops.
PyObject* text_or_none(const Items& items, std::uint32_t at, std::uint32_t size) {
    if (size == 0) Py_RETURN_NONE;
    return PyUnicode_FromStringAndSize(items.names.data() + at, size);
}

template <auto field>
constexpr PyGetSetDef item_field(const char* name, const char* doc) {
    // The accessor is a template argument, not a capture, so this lambda stays captureless and
    // converts to the plain C function pointer that PyGetSetDef needs. The closure pointer is
    // unused.
    return {name, [](PyObject* self, void*) { return field(items_of(self), record_of(self)); },
            nullptr, doc, nullptr};
}

// The position of a field here is also its index in item_field_names, and the row of nulls at the
// end is the terminator that Python looks for.
PyGetSetDef item_fields[] = {
    item_field<+[](const Items&, const ItemRecord& r) {
        return member(item_kind_members[r.code ? 0 : 1]);
    }>("kind", "ItemKind.CODE for an instruction, ItemKind.DATA for any other item."),
    item_field<+[](const Items&, const ItemRecord& r) { return PyLong_FromLong(r.address); }>(
        "address", "Where the item begins."),
    item_field<+[](const Items&, const ItemRecord& r) { return PyLong_FromLong(r.length); }>(
        "length", "Its length in bytes."),
    item_field<+[](const Items& items, const ItemRecord& r) {
        // A new bytes object is made at each read. The slice starts at the item's address because
        // the copied image is indexed by address from 0, and it relies on the statement ending
        // inside the image.
        return PyBytes_FromStringAndSize(
            reinterpret_cast<const char*>(items.bytes.data() + r.address), r.length);
    }>("bytes", "Its bytes."),
    item_field<+[](const Items& items, const ItemRecord& r) {
        return text_or_none(items, r.label, r.label_size);
    }>("label", "The label that the source defines here ('L8000', a symbol's name), or None."),
    item_field<+[](const Items&, const ItemRecord& r) {
        if (r.code) Py_RETURN_NONE;
        return member(data_kind_members[static_cast<std::size_t>(r.data_kind)]);
    }>("data_kind", "How a DATA item is written (a DataKind); None for code."),
    item_field<+[](const Items& items, const ItemRecord& r) {
        if (!r.code) Py_RETURN_NONE;
        // The decoder gets just the item's own bytes, with the instruction set and CPU of the
        // analysis, so that it finds the same instruction that the analysis did.
        return refill_instruction(
            items.spare, kiro::decode({items.bytes.data() + r.address, r.length}, r.address,
                                      items.set, items.cpu));
    }>("instruction", "The Instruction of a CODE item; None for data."),
    item_field<+[](const Items& items, const ItemRecord& r) {
        return text_or_none(items, r.comment, r.comment_size);
    }>("comment", "The comment of a block that begins here, or None."),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// One less than the array, to leave out the terminating row: its name is null and could not be
// interned.
constexpr std::size_t item_field_count = std::size(item_fields) - 1;
std::array<PyObject*, item_field_count> item_field_names{};  // interned

// The fields found by their interned names, as the interpreter passes them, before the
// generic lookup: an attribute that a type's descriptor gives costs several times more.
PyObject* item_attribute(PyObject* self, PyObject* name) {
    // Pointers are compared, not characters. Attribute names in compiled Python code are interned,
    // so item.kind matches at the first step and item.comment at the eighth. An equal string that
    // is not interned misses here and is still answered by the generic lookup below, through the
    // same getters.
    for (std::size_t k = 0; k < item_field_count; ++k)
        if (name == item_field_names[k]) return item_fields[k].get(self, nullptr);
    return PyObject_GenericGetAttr(self, name);
}

// The type is read first because the object's memory is gone by the time its reference is dropped;
// an instance of a heap type owns one. Releasing the owner may free the sequence with all its
// records, so the record must not be touched after that.
void free_item(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    Py_DECREF(reinterpret_cast<ItemObject*>(self)->owner);
    PyObject_Free(self);
    Py_DECREF(type);
}

PyObject* item_repr(PyObject* self) {
    const ItemRecord& r = record_of(self);
    const Items& items = items_of(self);
    const std::string_view kind = r.code ? "code" : kiro::disasm::name_of(r.data_kind);
    char text[128];
    // The precisions matter, since neither the kind nor the label is known to end in a null. A
    // labelled instruction at 8000 prints as "<kiro.Item 8000 code L8000>"; without a label the
    // separating space goes too.
    const int length =
        std::snprintf(text, sizeof text, "<kiro.Item %04X %.*s%s%.*s>", r.address,
                      static_cast<int>(kind.size()), kind.data(), r.label_size > 0 ? " " : "",
                      static_cast<int>(r.label_size), items.names.data() + r.label);
    return PyUnicode_FromStringAndSize(text, length);
}

// The same item of the same analysis, however often it was read.
PyObject* compare_items(PyObject* self, PyObject* other, int op) {
    // Ordering and foreign types are left for Python to settle. The exact type test is enough
    // because the type does not allow subclasses.
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(other) != item_type) Py_RETURN_NOTIMPLEMENTED;
    // Identity of the record decides, as two Item objects may stand for one record. The second
    // comparison turns the answer round for !=: with the same record, true == (op is ==) gives
    // True for == and False for !=.
    return PyBool_FromLong((&record_of(self) == &record_of(other)) == (op == Py_EQ));
}

Py_hash_t hash_item(PyObject* self) {
    // Equal items share a record, so hashing its address agrees with compare_items. The unsigned
    // shift clears the top three bits, which also keeps the result from being -1, the value Python
    // reserves for a failed hash.
    return static_cast<Py_hash_t>(reinterpret_cast<std::uintptr_t>(&record_of(self)) >> 3);
}

// The getset table is needed although item_attribute answers first: the generic lookup falls back
// on its descriptors, and dir() and help() list them.
PyType_Slot item_slots[] = {
    {Py_tp_doc, const_cast<char*>("One item of an Analysis, a statement of its source: an "
                                  "instruction, or data (a row of bytes, a word, a text, a "
                                  "fill). Immutable; equal to the same item read again.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(free_item)},
    {Py_tp_getset, item_fields},
    {Py_tp_getattro, reinterpret_cast<void*>(item_attribute)},
    {Py_tp_repr, reinterpret_cast<void*>(item_repr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(compare_items)},
    {Py_tp_hash, reinterpret_cast<void*>(hash_item)},
    {0, nullptr},
};

const Items& sequence_items(PyObject* self) {
    return *reinterpret_cast<SequenceObject*>(self)->items;
}

// This runs when no item or iterator is left, since each of them owns a reference to the sequence.
// The spare instruction is released before the Items that holds its pointer, and it is null where
// no instruction was ever read.
void free_sequence(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    Items* items = reinterpret_cast<SequenceObject*>(self)->items;
    Py_XDECREF(items->spare);
    delete items;
    PyObject_Free(self);
    Py_DECREF(type);
}

Py_ssize_t sequence_length(PyObject* self) {
    return static_cast<Py_ssize_t>(sequence_items(self).records.size());
}

// A new item of the sequence for record k, which is in range.
PyObject* new_item(PyObject* self, std::size_t k) {
    // PyObject_New leaves the fields after the header unset, so all three are filled before the
    // object can be seen or freed.
    const Items& items = sequence_items(self);
    ItemObject* object = PyObject_New(ItemObject, item_type);
    if (object == nullptr) return nullptr;
    // This is the reference that free_item gives back; without it the item could outlive the
    // records it points to.
    Py_INCREF(self);
    object->owner = self;
    object->items = &items;
    object->record = &items.records[k];
    return reinterpret_cast<PyObject*>(object);
}

PyObject* sequence_item(PyObject* self, Py_ssize_t k) {
    // Negative numbers are errors here, as callers have already added the length. For three items,
    // index -4 arrives as -1 and is refused instead of counting from the end a second time.
    if (k < 0 || k >= sequence_length(self)) {
        PyErr_SetString(PyExc_IndexError, "item index out of range");
        return nullptr;
    }
    return new_item(self, static_cast<std::size_t>(k));
}

// Each call starts its own walk at record 0, so nested loops over one sequence do not disturb each
// other. The walk keeps the sequence alive.
PyObject* sequence_iterator(PyObject* self) {
    IteratorObject* iterator = PyObject_New(IteratorObject, iterator_type);
    if (iterator == nullptr) return nullptr;
    Py_INCREF(self);
    iterator->sequence = self;
    iterator->next = 0;
    // The slots must be null and not merely unset, because next_item and free_iterator both test
    // them.
    iterator->given = {};
    return reinterpret_cast<PyObject*>(iterator);
}

PyObject* next_item(PyObject* self) {
    IteratorObject& iterator = *reinterpret_cast<IteratorObject*>(self);
    const Items& items = sequence_items(iterator.sequence);
    // Null with no exception set is how an iterator reports its end. The position stays there, so
    // asking again gives the same answer.
    if (iterator.next >= items.records.size()) return nullptr;
    const std::size_t k = iterator.next++;
    // Even records use slot 0 and odd ones slot 1. When record 2 is made in a plain for loop, the
    // variable still holds item 1 from slot 1, while item 0 in slot 0 has been let go and can be
    // refilled. list() keeps hold of them all, so there each item is made new.
    PyObject*& kept = iterator.given[k % iterator.given.size()];
    // A count of 1 means that this slot holds the last reference, so no one can see the item
    // change. Without the test, an item that a caller had stored would silently turn into another.
    if (kept != nullptr && Py_REFCNT(kept) == 1) {
        // Changing the record is enough: the owner and the items are the same for the whole walk.
        reinterpret_cast<ItemObject*>(kept)->record = &items.records[k];
    } else {
        PyObject* made = new_item(iterator.sequence, k);
        if (made == nullptr) return nullptr;
        // The new item is stored before the old one is released, so the slot never holds a freed
        // object. The old one lives on where someone else still holds it.
        Py_XSETREF(kept, made);
    }
    // One reference stays with the slot and one goes to the caller. The count falls back to 1 when
    // the caller lets go, which is what the test above waits for.
    Py_INCREF(kept);
    return kept;
}

void free_iterator(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    IteratorObject* iterator = reinterpret_cast<IteratorObject*>(self);
    for (PyObject* item : iterator->given) Py_XDECREF(item);
    Py_DECREF(iterator->sequence);
    PyObject_Free(self);
    Py_DECREF(type);
}

// An iterator must return itself from iter(), so that it can be used in a for loop directly.
PyType_Slot iterator_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(free_iterator)},
    {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(next_item)},
    {0, nullptr},
};

// An index, from the end where negative, or a slice: a tuple of its items.
PyObject* sequence_subscript(PyObject* self, PyObject* key) {
    const Py_ssize_t size = sequence_length(self);
    if (PyIndex_Check(key)) {
        // Anything with __index__ is taken, and a number too large for Py_ssize_t becomes an
        // IndexError.
        Py_ssize_t k = PyNumber_AsSsize_t(key, PyExc_IndexError);
        // -1 is a good index, the last item, so the error state has to be asked before it counts
        // as a failure.
        if (k == -1 && PyErr_Occurred()) return nullptr;
        return sequence_item(self, k < 0 ? k + size : k);
    }
    if (!PySlice_Check(key)) {
        PyErr_Format(PyExc_TypeError, "items are indexed by integers or slices, not %s",
                     Py_TYPE(key)->tp_name);
        return nullptr;
    }
    Py_ssize_t start = 0, stop = 0, step = 0;
    if (PySlice_Unpack(key, &start, &stop, &step) < 0) return nullptr;
    // The bounds are clipped to the length, and count is the number of steps that fit. For five
    // items, [::-2] becomes start 4, step -2 and count 3, which gives items 4, 2 and 0. Indexes
    // worked out this way are in range.
    const Py_ssize_t count = PySlice_AdjustIndices(size, &start, &stop, step);
    PyObject* tuple = PyTuple_New(count);
    for (Py_ssize_t k = 0; tuple != nullptr && k < count; ++k) {
        // The tuple takes over the item's reference. If an item cannot be made, clearing the tuple
        // frees those already in it, ends the loop and makes the function return null with the
        // exception still set.
        PyObject* item = sequence_item(self, start + k * step);
        if (item == nullptr)
            Py_CLEAR(tuple);
        else
            PyTuple_SET_ITEM(tuple, k, item);
    }
    return tuple;
}

// Where value stands in the sequence: an Item of its own, found by its record; -1 for any
// other object.
Py_ssize_t position_of(PyObject* self, PyObject* value) {
    if (Py_TYPE(value) != item_type) return -1;
    const ItemObject* item = reinterpret_cast<ItemObject*>(value);
    const Items& items = sequence_items(self);
    // The owner is compared first because subtracting pointers is defined only inside one array.
    // The difference is the index itself, so no search is needed: an item pointing seven records
    // past the first stands at 7.
    return item->items == &items ? item->record - items.records.data() : -1;
}

// The comparison gives 0 or 1. Returning the position itself would be wrong, as Python reads -1
// from this slot as an error.
int sequence_contains(PyObject* self, PyObject* value) { return position_of(self, value) >= 0; }

PyObject* sequence_index(PyObject* self, PyObject* value) {
    const Py_ssize_t k = position_of(self, value);
    if (k >= 0) return PyLong_FromSsize_t(k);
    PyErr_SetString(PyExc_ValueError, "not an item of these items");
    return nullptr;
}

// A record has one place in the vector, so an item can occur once at most.
PyObject* sequence_count(PyObject* self, PyObject* value) {
    return PyLong_FromLong(position_of(self, value) >= 0);
}

PyMethodDef sequence_methods[] = {
    {"index", sequence_index, METH_O, "index(item) -> int: where the item stands."},
    {"count", sequence_count, METH_O, "count(item) -> int: 1 for an item of these, else 0."},
    {nullptr, nullptr, 0, nullptr},
};

// Both protocols are filled: square brackets in Python go to the mapping subscript, which knows
// slices and negative numbers, while C code that uses the sequence protocol reaches sequence_item.
PyType_Slot sequence_slots[] = {
    {Py_tp_doc, const_cast<char*>("The items of an Analysis in address order: a sequence, each "
                                  "Item made as it is read.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(free_sequence)},
    {Py_sq_length, reinterpret_cast<void*>(sequence_length)},
    {Py_sq_item, reinterpret_cast<void*>(sequence_item)},
    {Py_tp_iter, reinterpret_cast<void*>(sequence_iterator)},
    {Py_sq_contains, reinterpret_cast<void*>(sequence_contains)},
    {Py_tp_methods, sequence_methods},
    {Py_mp_length, reinterpret_cast<void*>(sequence_length)},
    {Py_mp_subscript, reinterpret_cast<void*>(sequence_subscript)},
    {0, nullptr},
};

// The statements of the source in pasmo's syntax, as --json gives them, without their text.
void collect(void* context, const kiro::disasm::Statement& statement) {
    // An origin statement gives no item, so it has to be turned away before a record is added for
    // it.
    if (statement.kind == kiro::disasm::StatementKind::origin) return;
    Items& items = *static_cast<Items*>(context);
    // The reference holds until the next record is added. That happens in the next call, so it can
    // be filled in here at leisure.
    ItemRecord& record = items.records.emplace_back();
    record.address = statement.address;
    record.length = statement.length;
    record.data_kind = statement.data_kind;
    // The presence of a decoded instruction is what marks code. The instruction itself is not
    // kept, as the item's getter decodes it again from the bytes.
    record.code = statement.instruction != nullptr;
    if (!statement.label.name.empty()) {
        // The label is spelled out on the stack and then appended. Its size goes into 8 bits
        // below, so longest_label must not go above 255.
        char spelled[kiro::disasm::longest_label];
        const std::size_t size = kiro::disasm::spell_label(statement.label, spelled);
        // The offset is taken before the text is appended. With names empty, the label L8000 gets
        // offset 0 and size 5; a block comment of 20 characters then starts at 5, and the next
        // text at 25.
        record.label = static_cast<std::uint32_t>(items.names.size());
        record.label_size = static_cast<std::uint8_t>(size);
        items.names.append(spelled, size);
    }
    if (!statement.block_comment.empty()) {
        record.comment = static_cast<std::uint32_t>(items.names.size());
        record.comment_size = static_cast<std::uint32_t>(statement.block_comment.size());
        items.names.append(statement.block_comment);
    }
}

struct AnalysisObject {
    py::object image_object;  // the kiro.Image, kept while the analysis views it
    // Points into the C++ object behind image_object, so the two are set together and image_object
    // must stay as long as this is used.
    const PythonImage* image = nullptr;
    // The unique pointer makes an AnalysisObject movable but not copyable, and the analysis stays
    // at one address when the object is moved out of analyse.
    std::unique_ptr<HeldAnalysis> held;
    // This and the two below are null until first read and then kept, so reading the property
    // again gives the same object. Equates, unresolved and jump_tables are built anew at each
    // read.
    py::object items;  // the sequence, made when first read
    py::object labels;
    py::object refs;
};

// The proxy is a view, not a copy. It is read-only in effect because callers pass a dict that
// nothing else keeps once they return.
py::object read_only(const py::dict& mapping) {
    return py::module_::import("types").attr("MappingProxyType")(mapping);
}

py::object items(AnalysisObject& self) {
    if (self.items) return self.items;
    auto items = std::make_unique<Items>();
    const PythonImage& image = *self.image;
    {
        // Plain C++ work follows, up to the end of this block. No Python object may be made,
        // counted or released inside it.
        py::gil_scoped_release released;
        std::copy(std::begin(image.image->bytes), std::end(image.image->bytes),
                  items->bytes.begin());
        items->set = self.held->analysis->set;
        items->cpu = self.held->analysis->cpu;
        // No more statements than bytes: only the pages used are touched.
        std::size_t present = 0;
        // The total serves as capacity alone. No item exists yet, so even a reallocation in this
        // phase would leave no pointer behind.
        for (const std::uint8_t held : image.image->present) present += held;
        items->records.reserve(present);
        // The syntax is fixed here, so items and labels are spelled alike whichever syntax
        // source() or json() is later asked for.
        const kiro::disasm::Disassembly disassembly =
            disassembly_of(image, *self.held, kiro::syntax_profile(kiro::SyntaxName::pasmo), 16);
        kiro::disasm::for_each_statement(disassembly, collect, items.get(),
                                         kiro::disasm::Texts::left_out);
    }
    // The one stored first wins, and the copy made here is dropped with its unique pointer.
    // Keeping a second sequence would make items of one analysis unequal, as they compare by
    // record.
    if (self.items) return self.items;  // made by another thread meanwhile
    SequenceObject* sequence = PyObject_New(SequenceObject, sequence_type);
    if (sequence == nullptr) throw py::error_already_set();
    // Ownership passes to the sequence only once it exists. If the allocation fails, the unique
    // pointer still frees the items; from here on free_sequence does.
    sequence->items = items.release();
    self.items = py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(sequence));
    return self.items;
}

py::object labels(AnalysisObject& self) {
    if (self.labels) return self.labels;
    // Reading the items first builds them if needed. The reference stays good because self keeps
    // the sequence.
    const Items& found = sequence_items(items(self).ptr());
    py::dict labels;
    for (const ItemRecord& record : found.records)
        if (record.label_size > 0)
            labels[py::int_(record.address)] =
                py::str(found.names.data() + record.label, record.label_size);
    self.labels = read_only(labels);
    return self.labels;
}

// The mapping goes from name to address, the reverse of labels, since several names can stand for
// one address and would overwrite each other as keys.
py::object equates(const AnalysisObject& self) {
    py::dict equates;
    const kiro::Analysis& analysis = *self.held->analysis;
    for (std::size_t k = 0; k < analysis.symbols.size(); ++k)
        if (kiro::disasm::is_equate(analysis, k))
            equates[py::str(analysis.symbols[k].name.data(), analysis.symbols[k].name.size())] =
                analysis.symbols[k].address;
    return read_only(equates);
}

py::object refs(AnalysisObject& self) {
    if (self.refs) return self.refs;
    const std::vector<kiro::Reference>& references = references_of(*self.image, *self.held);
    py::dict refs;
    for (std::size_t k = 0; k < references.size();) {
        // Each round takes a run of references with the same target. For targets 8003, 8003, 8020
        // the first run ends at 2 and gives a tuple of two sources, and the next starts there.
        // Equal targets must therefore stand side by side in the vector: a later run would replace
        // the earlier tuple.
        std::size_t end = k;
        while (end < references.size() && references[end].to == references[k].to) ++end;
        py::tuple from(end - k);
        for (std::size_t j = k; j < end; ++j) from[j - k] = references[j].from;
        refs[py::int_(references[k].to)] = from;
        k = end;
    }
    self.refs = read_only(refs);
    return self.refs;
}

py::tuple unresolved(const AnalysisObject& self) {
    const std::vector<std::uint16_t> jumps = kiro::unresolved_jumps(*self.held->analysis);
    py::tuple found(jumps.size());
    for (std::size_t k = 0; k < jumps.size(); ++k) found[k] = jumps[k];
    return found;
}

// Every computed jump that tracing followed, with the targets of all its tables in order.
py::object jump_tables(const AnalysisObject& self) {
    // Targets are gathered in lists first, because one jump may own several tables and a tuple
    // cannot grow.
    py::dict tables;
    const kiro::Image& image = *self.image->image;
    for (const kiro::JumpTable& table : kiro::jump_tables(*self.held->analysis)) {
        const py::int_ jump(table.jump);
        // A jump met before continues its list. Two tables of 3 and 2 entries at one jump give
        // five targets, in table order, and targets that repeat are kept.
        py::list targets = tables.contains(jump) ? py::list(tables[jump]) : py::list();
        for (std::size_t k = 0; k < table.count; ++k)
            targets.append(kiro::jump_target(image, table, k));
        tables[jump] = targets;
    }
    // The lists become tuples at the end, since the read-only mapping guards its keys and values
    // but not the inside of a list it holds.
    py::dict found;
    for (const auto [jump, targets] : tables)
        found[jump] = py::tuple(py::reinterpret_borrow<py::list>(targets));
    return read_only(found);
}

AnalysisObject analyse(py::object image, py::iterable entries, py::object blocks,
                       py::object symbols, py::object inline_data, bool undocumented,
                       const std::string& cpu, bool vectors, py::iterable no_return,
                       std::optional<std::string> name) {
    // Tested ahead of the cast, so that a wrong argument gives a TypeError naming its type.
    if (!py::isinstance<PythonImage>(image))
        throw py::type_error("image is a kiro.Image, not " + type_name(image));
    AnalysisObject result;
    result.image = &image.cast<const PythonImage&>();
    result.image_object = image;
    // The braces fill their struct by position, and no_return comes before undocumented there,
    // unlike in this function's own parameters. An exception from the call leaves nothing half
    // made, as result is local.
    result.held = analyse_arguments(*result.image, {entries, blocks, symbols, inline_data,
                                                    no_return, undocumented, cpu, vectors, name});
    return result;
}

std::string source(AnalysisObject& self, const std::string& syntax, bool address, bool bytes,
                   bool timing) {
    return write_output(*self.image, *self.held, Output::source, syntax, {address, bytes, timing});
}

}  // namespace

void add_analysis_types(py::module_& module) {
    // Without the base type flag Python code cannot derive from Item, which the exact type tests
    // in compare_items and position_of rely on. The spec may be a local, but the field table it
    // leads to has to be static, as the type goes on using it.
    PyType_Spec item_form{"kiro.Item", sizeof(ItemObject), 0,
                          Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, item_slots};
    item_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&item_form));
    if (item_type == nullptr) throw py::error_already_set();
    module.attr("Item") = py::handle(reinterpret_cast<PyObject*>(item_type));
    // Interning gives the same string object that compiled attribute names use, which is what
    // item_attribute compares. It has to be done before the first item is read.
    for (std::size_t k = 0; k < item_field_count; ++k)
        item_field_names[k] = PyUnicode_InternFromString(item_fields[k].name);
    PyType_Spec sequence_form{"kiro.ItemSequence", sizeof(SequenceObject), 0,
                              Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                              sequence_slots};
    sequence_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&sequence_form));
    if (sequence_type == nullptr) throw py::error_already_set();
    PyType_Spec iterator_form{"kiro.ItemIterator", sizeof(IteratorObject), 0,
                              Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                              iterator_slots};
    iterator_type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&iterator_form));
    if (iterator_type == nullptr) throw py::error_already_set();
    // Registering makes isinstance(items, Sequence) true but adds no methods, which is why index
    // and count are written out above.
    py::module_::import("collections.abc")
        .attr("Sequence")
        .attr("register")(py::handle(reinterpret_cast<PyObject*>(sequence_type)));

    const py::object int_enum = py::module_::import("enum").attr("IntEnum");
    // The functional form of an enum counts from 1 unless told otherwise. Starting at 0 makes each
    // value its index in item_kind_members.
    const py::object item_kind = int_enum("ItemKind", py::make_tuple("CODE", "DATA"),
                                          py::arg("module") = "kiro", py::arg("start") = 0);
    item_kind.attr("__doc__") = "What an Item is, as --json names it: CODE or DATA.";
    py::list data_kinds;
    for (std::size_t k = 0; k < data_kind_count; ++k) {
        std::string spelling(kiro::disasm::name_of(static_cast<DataKind>(k)));
        // Moves a letter from lower to upper case by its distance from 'a': 'f' is 5 letters on
        // and becomes 'F'. This holds for the letters a to z, so the names must have no other
        // characters.
        for (char& c : spelling) c = static_cast<char>(c - 'a' + 'A');
        data_kinds.append(py::make_tuple(spelling, k));
    }
    const py::object data_kind = int_enum("DataKind", data_kinds, py::arg("module") = "kiro");
    data_kind.attr("__doc__") =
        "How a DATA item is written, as --json's \"item\" names it: BYTES (a row), WORDS, "
        "TEXT or FILL (a run of one byte).";
    // Calling the enum with a value gives its one member. The reference is released into the table
    // and kept for the life of the process, so getters can hand members out without a lookup.
    for (std::size_t k = 0; k < item_kind_members.size(); ++k)
        item_kind_members[k] = item_kind(k).release().ptr();
    for (std::size_t k = 0; k < data_kind_count; ++k)
        data_kind_members[k] = data_kind(k).release().ptr();
    name_as_text(item_kind);
    name_as_text(data_kind);
    module.attr("ItemKind") = item_kind;
    module.attr("DataKind") = data_kind;

    // No constructor is bound, so Python code gets an Analysis from analyse, with image and held
    // already set.
    py::class_<AnalysisObject>(module, "Analysis",
                               R"(What kiro.analyse found in an image: its items in address order,
labels, references, regions, the indirect jumps it followed and did not, and the
source and JSON Lines that kiro-disasm writes of it. Made by kiro.analyse.)")
        .def_property_readonly(
            "image", [](const AnalysisObject& self) { return self.image_object; },
            "The Image analysed.")
        .def_property_readonly("items", items,
                               "The items in address order, a sequence of Item: one per "
                               "statement of the source,\nas --json gives them, each made as it "
                               "is read.")
        .def_property_readonly("labels", labels,
                               "The labels the source defines: a read-only mapping of addresses "
                               "to names.")
        .def_property_readonly(
            "equates", equates,
            "The symbols the source defines as equates (outside the image, inside an item,\n"
            "a second name): a read-only mapping of names to addresses.")
        .def_property_readonly("refs", refs,
                               "Who refers to each item: a read-only mapping of an item's "
                               "address to the\naddresses of the instructions and words that "
                               "refer to it, in order.")
        .def_property_readonly(
            "regions", [](const AnalysisObject& self) { return regions(*self.image); },
            "The image's regions: a tuple of half-open ranges, as Image.regions.")
        .def_property_readonly("unresolved", unresolved,
                               "The JP (HL), (IX) and (IY) of the code that no table was "
                               "followed through\nand that do not return: a tuple of addresses.")
        .def_property_readonly("jump_tables", jump_tables,
                               "The computed jumps that tracing followed through their tables: "
                               "a read-only\nmapping of a jump's address to the targets of its "
                               "entries.")
        .def("source", source, py::arg("syntax") = "pasmo", py::kw_only(),
             py::arg("address") = false, py::arg("bytes") = false, py::arg("timing") = false,
             R"(source(syntax="pasmo", *, address=False, bytes=False, timing=False) -> str

The source that kiro.disassemble gives for the same image and arguments, from
this analysis.)")
        .def(
            "json",
            [](AnalysisObject& self, const std::string& syntax) {
                return write_output(*self.image, *self.held, Output::json, syntax, {});
            },
            py::arg("syntax") = "pasmo",
            R"(json(syntax="pasmo") -> str

The JSON Lines that kiro-disasm --json writes for the same image and options.)")
        .def(
            "symbol_file",
            [](AnalysisObject& self) {
                return write_output(*self.image, *self.held, Output::symbol_file, "pasmo", {});
            },
            R"(symbol_file() -> str

The symbol file that kiro-disasm --write-symbols writes: every label and symbol
as "NAME EQU 08000H".)")
        .def("__repr__", [](const AnalysisObject& self) {
            // Python's own repr puts the quotes round the name and escapes what cannot be printed.
            return "<kiro.Analysis of " + py::repr(py::str(self.held->shown)).cast<std::string>() +
                   ">";
        });

    // The names pair with the C++ parameters by position, so both lists must keep the same order.
    // The spelling can differ: inline is a keyword in C++ and arrives as inline_data.
    module.def(
        "analyse", analyse, py::arg("image"), py::arg("entries") = py::tuple(), py::kw_only(),
        py::arg("blocks") = py::none(), py::arg("symbols") = py::none(),
        py::arg("inline") = py::dict(), py::arg("undocumented") = false, py::arg("cpu") = "z80",
        py::arg("vectors") = false, py::arg("noreturn") = py::tuple(), py::arg("name") = py::none(),
        R"(analyse(image, entries=(), *, blocks=None, symbols=None, inline={}, undocumented=False, cpu="z80", vectors=False, noreturn=(), name=None) -> Analysis

The image analysed as kiro.disassemble analyses it, its arguments read as
disassemble reads them, kept: read its items, labels, refs, regions, unresolved
and jump_tables, and write it with source() and json() without analysing again.

    >>> analysis = kiro.analyse(image, [0x8000])
    >>> [(hex(i.address), i.label) for i in analysis.items if i.label]

Raises as kiro.disassemble does. The work runs without the GIL.)");
}

}  // namespace kiro_python
