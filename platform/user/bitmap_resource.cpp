/*
 * Keeps a list, shared by the whole process, of monochrome pictures filed under module and
 * resource name, and makes 1-bit GDI bitmaps from them. RegisterBitmap checks a picture before
 * storing it, so LoadBitmapA can index its pixels without further tests. LoadBitmapA copies the
 * picture while holding the mutex and packs it into bits after letting go. UnregisterBitmaps drops
 * a module's entries; bitmaps already made from them are separate GDI objects.
 */
#include "platform/user/bitmap_resource.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/last_error.h"
#include "platform/user/window_internal.h"
#include <algorithm>
#include <mutex>
#include <string>

namespace {

struct Entry {
    HINSTANCE module;
    std::string key;
    platform::ui::MonoImage image;
};

std::mutex g_mutex;
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// The caller must hold g_mutex, and may use the pointer only while holding it: adding or erasing
// an entry can move the others.
Entry* Find(HINSTANCE module, const std::string& key) {
    for (Entry& e : Entries())
        if (e.module == module && platform::Cp1252EqualNoCase(e.key, key)) return &e;
    return nullptr;
}

bool ValidName(LPCSTR name) {
    // The number test comes first because a numeric name is not an address and must not be read
    // through.
    return name && (IS_INTRESOURCE(name) || *name);
}

} // namespace

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    platform::ui::MonoImage image;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const Entry* e = Find(module, platform::user::ResourceKey(name));
        if (!e) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        image = e->image;
    }
    // Monochrome bitmap rows are padded to 16 bits, the most significant bit first.
    const int stride = (image.width + 15) / 16 * 2;
    // A width of 17 gives a stride of (17 + 15) / 16 * 2 = 4 bytes. The zero fill leaves the
    // padding bits clear.
    std::vector<uint8_t> bits(size_t(stride) * size_t(image.height), 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[size_t(y) * size_t(image.width) + size_t(x)])
                bits[size_t(y) * size_t(stride) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    return CreateBitmap(image.width, image.height, 1, 1, bits.data());
}

namespace platform::ui {

bool RegisterBitmap(HINSTANCE module, LPCSTR name, const MonoImage& image) {
    if (!ValidName(name) || image.width < 1 || image.height < 1 || image.width > 256 ||
        image.height > 256 || image.pixels.size() != size_t(image.width) * size_t(image.height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    const std::string key = platform::user::ResourceKey(name);
    // Registering a name again replaces the picture, so a module has at most one entry per key.
    if (Entry* e = Find(module, key))
        e->image = image;
    else
        Entries().push_back({module, key, image});
    return true;
}

void UnregisterBitmaps(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& entries = Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.module == module; }),
                  entries.end());
}

} // namespace platform::ui
