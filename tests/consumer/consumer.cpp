// Decodes one instruction of each page through the installed library.
#include <kiro/decoder.h>

#include <cstdio>

int main() {
    const unsigned char code[][4] = {
        {0x3E, 0x01, 0, 0}, {0xCB, 0x46, 0, 0}, {0xED, 0x4B, 0x34, 0x12}, {0xDD, 0x36, 0x05, 0x80}};
    for (const auto& bytes : code) {
        int length = kiro::unprefixed_length(bytes[0]);
        if (length < 0) length = kiro::prefixed_length(bytes[0], bytes[1]);
        const kiro::InstructionText text =
            kiro::decode_instruction(bytes[0], bytes[1], bytes[2], bytes[3]);
        std::printf("%d%.*s\n", length, static_cast<int>(text.view().size()), text.view().data());
    }
    return kiro::hex_pair_value("ff") == 255 ? 0 : 1;
}
