// Lines put into a dictionary in one sorted pass against the same lines inserted one by one,
// the way the catalogue's dictionary was rebuilt: the same lines, strings and file bytes.
#include "test_dico_support.h"

#include "engine/base/dico_lines.h"

#include <random>

using dicotest::DicoTest;
using dicotest::StringOf;

namespace {

class DicoLines : public DicoTest {
  protected:
    // Keys of few letters, many of them skipped by the loose comparison ('a', 'e', '_', '&',
    // spaces, accented letters), so that runs of loosely equal keys and exact repeats are
    // common; now and then an empty identifier.
    static std::vector<DICOLINE> RandomLines(unsigned seed, int n) {
        static const char kLetters[] = {'a', 'e', '_', '&', ' ', 'b', 'c', 'B', 'x', '\xE9', '?'};
        std::mt19937 random(seed);
        std::vector<DICOLINE> lines;
        for (int i = 0; i < n; ++i) {
            DICOLINE l;
            const int length = 1 + int(random() % 6);
            for (int k = 0; k < length; ++k)
                l.key += kLetters[random() % sizeof kLetters];
            if (random() % 5 != 0) l.ident = "$" + std::to_string(i);
            lines.push_back(l);
        }
        return lines;
    }

    // Every string of every language, line by line.
    static std::vector<std::string> Strings(const DICO& d) {
        std::vector<std::string> out;
        for (int k = 0; k < d.langs.count; ++k)
            for (int i = 0; i < d.GetLinesNb(); ++i)
                out.push_back(std::to_string(k) + ":" + std::to_string(i) + ":" +
                              StringOf(d, k, i));
        return out;
    }
};

TEST_F(DicoLines, OnePassGivesWhatInsertingLineByLineGives) {
    struct Case {
        unsigned seed;
        int lines;
        int keyLang;
    };
    const Case cases[] = {{1, 0, 1}, {2, 1, 1}, {3, 40, 1}, {4, 400, 1}, {5, 2000, 2}, {6, 300, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const std::vector<DICOLINE> lines = RandomLines(c.seed, c.lines);
        DICO inserted, sorted;
        for (DICO* d : {&inserted, &sorted}) {
            d->Init();
            d->keyLang = int16_t(c.keyLang);
            ASSERT_TRUE(d->AddMissingLanguages());
        }
        for (const DICOLINE& l : lines)
            ASSERT_GE(inserted.InsertLine(l.ident.c_str(), l.key.c_str(), nullptr), 0);
        ASSERT_EQ(DICO_InsertLines(&sorted, lines), 1);
        EXPECT_EQ(sorted.GetLinesNb(), inserted.GetLinesNb());
        EXPECT_EQ(Strings(sorted), Strings(inserted));
        ASSERT_EQ(inserted.Save(Engine("inserted.lng").c_str()), 1);
        ASSERT_EQ(sorted.Save(Engine("sorted.lng").c_str()), 1);
        EXPECT_EQ(Bytes("sorted.lng"), Bytes("inserted.lng"));
        inserted.Destroy();
        sorted.Destroy();
    }
}

// A dictionary that already has lines takes the new ones as insertions would.
TEST_F(DicoLines, ADictionaryWithLinesTakesThemOneByOne) {
    const std::vector<DICOLINE> first = RandomLines(7, 50), second = RandomLines(8, 50);
    DICO inserted, sorted;
    for (DICO* d : {&inserted, &sorted}) {
        d->Init();
        ASSERT_TRUE(d->AddMissingLanguages());
        for (const DICOLINE& l : first)
            ASSERT_GE(d->InsertLine(l.ident.c_str(), l.key.c_str(), nullptr), 0);
    }
    for (const DICOLINE& l : second)
        ASSERT_GE(inserted.InsertLine(l.ident.c_str(), l.key.c_str(), nullptr), 0);
    ASSERT_EQ(DICO_InsertLines(&sorted, second), 1);
    EXPECT_EQ(Strings(sorted), Strings(inserted));
    inserted.Destroy();
    sorted.Destroy();
}

} // namespace
