/* SPDX-License-Identifier: MIT */
/* The floor of a listing: read the input in 64 KiB blocks and write an output of the
   listing's size in 64 KiB blocks, doing nothing else.
     io_floor INPUT OUTPUT_BYTES > OUTPUT */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv) {
    static char block[1 << 16];
    if (argc < 3) return 2;
    const int input = open(argv[1], O_RDONLY);
    if (input < 0) return 1;
    while (read(input, block, sizeof block) > 0) {
    }
    memset(block, ' ', sizeof block);
    for (long long left = atoll(argv[2]); left > 0;) {
        const size_t size = left < (long long)sizeof block ? (size_t)left : sizeof block;
        const ssize_t written = write(1, block, size);
        if (written <= 0) return 1;
        left -= written;
    }
    return 0;
}
