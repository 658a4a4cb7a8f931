// Camera position files (LSCAMPOS): read, written back and read again.
#include "engine/model/view/campos.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>

namespace {

void WriteSeeds(const std::string& dir) {
    LSCAMPOS list;
    list.Create(4, int(sizeof(CAMPOS)));
    const CAMPOS items[3] = {{{1, 2, 3, 4, 5, 6, 7, 8, 9}},
                             {{1.5f, -2, 3.25f, 4000, 5, 6, 0.001f, 0, 1}},
                             {{-1e6f, 2, 3, 4, 5, 6, 7, 8, 9}}};
    // The list is not emptied between rounds, so the files hold one, two and three positions.
    for (int n = 1; n <= 3; ++n) {
        list.AddItem(&items[n - 1]);
        const std::string name = "positions" + std::to_string(n) + ".txt";
        FUZZ_CHECK(list.Save(fuzz::Eng(name).c_str()) == 1);
        fuzz::SeedFromFile(dir, name);
    }
    list.Destroy();
    // Written by hand to mix tabs with spaces, CRLF with LF, a leading plus sign, and 1 and 0 in
    // the tenth column.
    fuzz::Seed(dir, "restart.txt",
               "1\t2\t3\t4\t5\t6\t7\t8\t9\t1\r\n1 1 1 1 1 1 1 1 1 0\n"
               "+5\t0\t0\t0\t0\t0\t0\t0\t0\t1\r\n");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.txt"), data, size);
    LSCAMPOS list;
    list.Create(4, int(sizeof(CAMPOS)));
    FUZZ_CHECK(list.Load(fuzz::Eng("in.txt").c_str()) == 1);
    // One more than the newlines, since the last line may lack its own: "a\nb" allows two
    // positions. An empty input allows one.
    const int lines = int(std::count(data, data + size, uint8_t('\n'))) + 1;
    FUZZ_CHECK(list.count >= 0 && list.count <= lines);
    // Whatever was read is written so that it reads back whole.
    const int read = list.count;
    FUZZ_CHECK(list.Save(fuzz::Eng("out.txt").c_str()) == 1);
    // Loading into the same list must replace its items: after three were read, appending would
    // give six and fail the check below. Only the count is compared, not the values.
    FUZZ_CHECK(list.Load(fuzz::Eng("out.txt").c_str()) == 1);
    FUZZ_CHECK(list.count == read);
    list.Destroy();
    return 0;
}
