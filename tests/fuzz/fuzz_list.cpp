// LIST files: whole lists with their header (LoadWithHeader, ReadWithHeader, LoadData), and
// a list whose items stay in the open file, read through the handle as the engine's readers
// of large files do (GetItem, GetItemField, GetItems, Concat).
#include "engine/base/list.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <vector>

namespace {

#pragma pack(push, 1)
struct Item6 {
    int16_t a;
    int32_t b;
};
#pragma pack(pop)

void WriteSeeds(const std::string& dir) {
    for (int n : {0, 1, 11, 200}) {
        LIST l;
        l.Create(4, int(sizeof(Item6)));
        for (int i = 0; i < n; ++i) {
            Item6 item{int16_t(i), i * 1000};
            l.AddItem(&item);
        }
        const std::string name = "list" + std::to_string(n) + ".lst";
        l.SaveWithHeader(fuzz::Eng(name).c_str());
        fuzz::SeedFromFile(dir, name);
        l.Destroy();
    }
    LIST text;
    text.Create(16, 1);
    text.AddString("a text buffer saved as a list");
    text.SaveWithHeader(fuzz::Eng("text.lst").c_str());
    fuzz::SeedFromFile(dir, "text.lst");
    text.Destroy();
}

void CheckList(const LIST& l) {
    FUZZ_CHECK(l.count >= 0 && l.count <= l.capacity);
    std::vector<char> buffer(size_t(std::max<int>(l.itemSize, 1)));
    for (int i : {0, l.count / 2, l.count - 1})
        if (i >= 0 && i < l.count) FUZZ_CHECK(l.GetItem(buffer.data(), i, 0) == 1);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.lst"), data, size);
    const std::string name = fuzz::Eng("in.lst");
    {
        LIST l;
        l.Create(4, int(sizeof(Item6)));
        if (l.LoadWithHeader(name.c_str())) CheckList(l);
        l.Destroy();
    }
    {
        LIST l;
        l.Create(4, int(sizeof(Item6)));
        if (l.LoadData(name.c_str())) CheckList(l);
        l.Destroy();
    }
    HFILE f = _lopen(name.c_str(), OF_READ);
    FUZZ_CHECK(f != HFILE_ERROR);
    {
        LIST l;
        l.Create(4, int(sizeof(Item6)));
        if (l.ReadWithHeader(f)) CheckList(l);
        l.Destroy();
    }
    // The header alone, its items left in the file.
    LIST lazy{};
    _llseek(f, 0, 0);
    if (_lread(f, &lazy, sizeof lazy) == sizeof lazy) {
        lazy.data = sizeof lazy;
        // A reader's buffer holds what the header says one item is.
        const int item = std::max<int>(lazy.itemSize, 1);
        std::vector<char> buffer(size_t(item) * 4);
        for (int i : {0, 1, lazy.count / 2, std::max(lazy.count, 1) - 1, lazy.count, -1})
            lazy.GetItem(buffer.data(), i, f);
        lazy.GetItemField(buffer.data(), 1, 2, std::min(item, 4), f);
        lazy.GetItems(buffer.data(), 0, std::min(lazy.count, 4) > 0 ? std::min(lazy.count, 4) : 1,
                      f);
        LIST copy;
        copy.Create(4, lazy.itemSize > 0 ? lazy.itemSize : 1);
        copy.Concat(&lazy, f);
        copy.Destroy();
    }
    _lclose(f);
    return 0;
}
