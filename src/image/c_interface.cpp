// SPDX-License-Identifier: MIT
// The loaders of kiro/image_c.h, on top of the image's.
#include <cstring>
#include <memory>
#include <new>

#include "kiro/image.h"
#include "kiro/image_c.h"

namespace {

kiro_load_result refused(const char* reason) { return {reason, 0, 0, 0}; }

// The C image copied into a C++ one and back: the types are alike but distinct.
template <typename Load>
kiro_load_result load_into(kiro_image* image, Load load) {
    if (image == nullptr) return refused("no image");
    kiro_load_result out = refused("out of memory");
    const std::unique_ptr<kiro::Image> work(new (std::nothrow) kiro::Image);
    if (!work) return out;
    std::memcpy(work->bytes, image->bytes, sizeof image->bytes);
    std::memcpy(work->present, image->present, sizeof image->present);
    const kiro::LoadResult result = load(*work);
    std::memcpy(image->bytes, work->bytes, sizeof image->bytes);
    std::memcpy(image->present, work->present, sizeof image->present);
    out.error = result.ok() ? nullptr : result.error.data();  // the reasons are literals
    out.line = result.line;
    out.has_start = result.start.has_value();
    out.start = result.start.value_or(0);
    return out;
}

}  // namespace

extern "C" {

kiro_load_result kiro_load_intel_hex(const char* text, size_t size, kiro_image* image) {
    if (text == nullptr && size > 0) return refused("no text");
    return load_into(image, [&](kiro::Image& work) {
        return kiro::load_intel_hex({text, size}, work);
    });
}

kiro_load_result kiro_load_binary(const uint8_t* bytes, size_t size, uint16_t origin,
                                  kiro_image* image) {
    if (bytes == nullptr && size > 0) return refused("no bytes");
    return load_into(image, [&](kiro::Image& work) {
        return kiro::load_binary({bytes, size}, origin, work);
    });
}

}  // extern "C"
