// SPDX-License-Identifier: MIT
// The registers of a snapshot as the source's header notes.
#include "image/snapshot_registers.h"

namespace kiro::file_loaders {

// Writes what a loader read from a snapshot into the contents: two notes of registers and, through
// add_pages_note, one on a 128K machine's pages. A PC from 4000 up also becomes an entry point.
// Below that it points into ROM, so a note says why there is no entry.
void add_state(const SnapshotRegisters& s, FileContents& contents) {
    contents.notes.push_back("AF=" + hex4(s.af) + " BC=" + hex4(s.bc) + " DE=" + hex4(s.de) +
                             " HL=" + hex4(s.hl) + " IX=" + hex4(s.ix) + " IY=" + hex4(s.iy) +
                             " SP=" + hex4(s.sp) + " PC=" + hex4(s.pc));
    std::string line = "AF'=" + hex4(s.af2) + " BC'=" + hex4(s.bc2) + " DE'=" + hex4(s.de2) +
                       " HL'=" + hex4(s.hl2) + " I=" + hex2(s.i) + " R=" + hex2(s.r) + " IM " +
                       decimal(s.im);
    if (s.iff1 >= 0) line += " IFF1=" + decimal(s.iff1);
    line += " IFF2=" + decimal(s.iff2) + " border " + decimal(s.border);
    contents.notes.push_back(line);
    if (s.pc >= 0x4000)
        contents.entries.push_back(s.pc);
    else
        contents.notes.push_back("PC " + hex4(s.pc) + " lies in ROM: no entry point");
}

void add_pages_note(unsigned paged, FileContents& contents) {
    std::string left_out;
    // Page 0 at C000 leaves "1, 3, 4, 6, 7"; page 5 or 2 there leaves six numbers, since it is
    // skipped already.
    for (unsigned page = 0; page < 8; ++page) {
        if (page == page_at_4000 || page == page_at_8000 || page == paged) continue;
        left_out += (left_out.empty() ? "" : ", ") + decimal(page);
    }
    contents.notes.push_back("128K: pages 5, 2 and " + decimal(paged) +
                             " at 4000, 8000 and C000; pages " + left_out +
                             " are not disassembled");
}

}  // namespace kiro::file_loaders
