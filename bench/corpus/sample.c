/* SPDX-License-Identifier: MIT */
/* Ordinary Z80 code for the benchmark corpus: sorting, checksums, text and fixed-point
   arithmetic, compiled with sdcc -mz80. */
#include <stdint.h>
#include <string.h>

/* Runs a chain of small integer and string jobs, each feeding the next in main. Pseudo-random
   words fill table, which is sorted and then checksummed; the checksum and a distance go into text
   as digits, and text is reversed. A word count and a sum of products end in port_value, whose
   volatile accesses the compiler must keep. */
#define TABLE_SIZE 64

static uint16_t table[TABLE_SIZE];
static char text[96];
static volatile uint8_t port_value;

static uint16_t crc16(const uint8_t *data, uint16_t length) {
    uint16_t crc = 0xFFFF;
    while (length--) {
        crc ^= (uint16_t)(*data++) << 8;
        for (uint8_t bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? (uint16_t)((crc << 1) ^ 0x1021) : (uint16_t)(crc << 1);
        }
    }
    return crc;
}

static void insertion_sort(uint16_t *values, uint8_t count) {
    for (uint8_t i = 1; i < count; ++i) {
        uint16_t key = values[i];
        /* Signed, because j falls to -1 when key is the smallest so far; i - 1 must therefore stay
           within 127. */
        int8_t j = (int8_t)(i - 1);
        while (j >= 0 && values[j] > key) {
            values[j + 1] = values[j];
            --j;
        }
        values[j + 1] = key;
    }
}

static uint8_t format_unsigned(char *out, uint16_t value, uint8_t base) {
    /* Six places hold 65535 in base 7 and up; base 6 would need seven. */
    char digits[6];
    uint8_t count = 0, written = 0;
    do {
        uint8_t digit = (uint8_t)(value % base);
        digits[count++] = (char)(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= base;
    } while (value != 0);
    while (count) out[written++] = digits[--count];
    out[written] = 0;
    return written;
}

static int32_t fixed_multiply(int32_t a, int32_t b) { return (a >> 8) * (b >> 8); }

static uint16_t random_state = 0xACE1;
static uint16_t next_random(void) {
    uint16_t lsb = random_state & 1;
    random_state >>= 1;
    /* From 0xACE1 the low bit is 1: the shift gives 0x5670, the XOR 0xE270. A state of 0 would
       stay 0. */
    if (lsb) random_state ^= 0xB400;
    return random_state;
}

struct point { int16_t x, y; };

static int16_t manhattan(const struct point *a, const struct point *b) {
    int16_t dx = a->x - b->x, dy = a->y - b->y;
    return (int16_t)((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
}

static uint8_t count_words(const char *s) {
    uint8_t words = 0, inside = 0;
    for (; *s; ++s) {
        if (*s == ' ' || *s == '\t' || *s == '\n') inside = 0;
        else if (!inside) { inside = 1; ++words; }
    }
    return words;
}

static void reverse(char *s) {
    uint8_t length = (uint8_t)strlen(s);
    for (uint8_t i = 0; i < length / 2; ++i) {
        char c = s[i];
        s[i] = s[length - 1 - i];
        s[length - 1 - i] = c;
    }
}

void main(void) {
    struct point points[4] = {{1, 2}, {-5, 7}, {30, -4}, {0, 0}};
    int32_t accumulator = 0;
    for (uint8_t i = 0; i < TABLE_SIZE; ++i) table[i] = next_random();
    insertion_sort(table, TABLE_SIZE);
    uint16_t crc = crc16((const uint8_t *)table, sizeof table);
    uint8_t length = format_unsigned(text, crc, 16);
    /* Overwrites the terminating zero, so that the second number continues the same string. */
    text[length++] = ' ';
    format_unsigned(text + length, (uint16_t)manhattan(&points[1], &points[2]), 10);
    reverse(text);
    for (uint8_t i = 0; i < 4; ++i) accumulator += fixed_multiply(points[i].x << 8, points[i].y << 8);
    /* The products sum to 2 - 35 - 120 + 0 = -153, which is 103 in eight bits; 4 words make it
       107, so the loop below adds 1 21 times to reach 0x80. */
    port_value = (uint8_t)(count_words("the quick brown fox") + (uint8_t)accumulator);
    for (;;) {
        if (port_value & 0x80) break;
        port_value = (uint8_t)(port_value + 1);
    }
}
