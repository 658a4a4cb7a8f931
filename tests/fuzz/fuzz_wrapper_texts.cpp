// The automation wrapper's text scanning on texts from outside: keyword texts, table templates
// and finish configurations, with values from fixed callbacks. Every expression handed to a
// callback runs from an "@" to the first ")" after it, what is not an expression comes back
// byte for byte, the placeholders are all gone from the rows and a configuration either
// splits into numbers or is refused.
#include "tests/fuzz/fuzz_support.h"
#include "wrapper/scene_texts.h"

#include <cstdlib>
#include <string>

namespace texts = orvantis::texts;

namespace {

void WriteSeeds(const std::string& dir) {
    // The input holds its texts separated by NUL: keyword text, then the four templates, then
    // a finish configuration.
    using namespace std::string_literals;
    fuzz::Seed(dir, "text.txt", "x@Scene.Width()y write to a@b.fr (home)"s);
    fuzz::Seed(dir, "table.txt",
               "x\0H##\0R\xA7\xA7 @Object.Width()\0A\xA7\xA7**\0F##\0001,2;;1,0"s);
    fuzz::Seed(dir, "finishes.txt", "\0\0\0\0\0003,1,2,;;0,-1,2,"s);
    fuzz::Seed(dir, "damaged.txt", "@@@)))(\0##\xA7\0**\0\0\0;;;,,;;"s);
}

// Every expression is "<" + its length + ">": the expansion without them is the text without
// them.
std::string Expand(std::string_view text, std::string* stripped) {
    std::string out;
    texts::ExpandKeywords(
        text,
        [&](std::string_view x, std::string* o) {
            if (x.size() < 2 || x.front() != '@' || x.back() != ')' ||
                x.find(')') != x.size() - 1)
                std::abort();
            *o += "<" + std::to_string(x.size()) + ">";
        },
        &out);
    // The text with each expression dropped, from the text itself.
    stripped->clear();
    for (size_t at = 0; at < text.size();) {
        const size_t a = text.find('@', at), close = a == text.npos ? a : text.find(')', a);
        if (close == text.npos) {
            stripped->append(text.substr(at));
            break;
        }
        stripped->append(text.substr(at, a - at));
        *stripped += "<" + std::to_string(close - a + 1) + ">";
        at = close + 1;
    }
    return out;
}

void CheckTables(long heading, const texts::TableTemplates& t) {
    auto scene = [](std::string_view text, std::string* out) { out->append(text); };
    // Rows are marked so that a placeholder left in them would show.
    texts::ArticleTableSource s;
    s.parentsNb = [] { return 3; };
    s.parentId = [](int r) { return int32_t(r); };
    s.objectKeyword = [](int32_t o, std::string_view) { return std::string(o == 2 ? "" : "1"); };
    s.objectInfo = [](int32_t, int i) { return std::string(i == 33 ? "0" : "1"); };
    s.childrenNb = [](int32_t o) { return int(o); };
    s.childId = [](int32_t o, int r) { return int32_t(10 * o + r); };
    s.objectText = [](int32_t, std::string_view row, std::string* out) {
        if (row.find("\xA7\xA7") != row.npos) std::abort();
        out->append(row);
    };
    s.sceneText = scene;
    texts::ArticlesTable(heading, 42, t, s);
    texts::GenericFinishesTable(
        heading, 42, 1, t, [](std::string_view k) { return std::string(k.size() & 1 ? "n" : ""); },
        scene);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string_view parts[6];
    std::string_view rest = input;
    for (int i = 0; i < 6; ++i) {
        const size_t nul = rest.find('\0');
        parts[i] = rest.substr(0, nul);
        rest = nul == rest.npos ? std::string_view() : rest.substr(nul + 1);
    }

    std::string stripped;
    if (Expand(parts[0], &stripped) != stripped) std::abort();
    const std::string replaced = texts::ReplaceAll(parts[0], texts::kSessionPlaceholder, "7");
    if (replaced.find(texts::kSessionPlaceholder) != std::string::npos &&
        parts[0].find(texts::kSessionPlaceholder) == std::string_view::npos)
        std::abort();
    const std::string name = texts::SafeFileName(parts[0]);
    if (name.size() != parts[0].size() || name.find("..") != std::string::npos ||
        name.find_first_of("/\\") != std::string::npos)
        std::abort();
    texts::ClassifyObjectExpression(parts[0]);
    texts::CatalogueFileName(parts[0]);

    CheckTables(long(size % 40) - 3, {parts[1], parts[2], parts[3], parts[4]});

    texts::FinishesConfig config;
    if (texts::SplitFinishesConfig(parts[5], &config)) {
        if (parts[5].find(";;") == std::string_view::npos) std::abort();
        texts::FinishCatalogue c;
        c.typeName = [](long type, std::string* n) {
            *n = "T" + std::to_string(type);
            return type % 3 != 0;
        };
        c.finish = [](long type, int rank, std::string* code, std::string* n) {
            *code = std::to_string(rank);
            *n = "F";
            return rank < (type & 7);
        };
        c.translate = [](const std::string& n) { return n + "'"; };
        const std::string expanded = texts::ExpandFinishesConfig(config, c);
        size_t bars = 0;
        for (char ch : expanded)
            bars += ch == '|';
        if (bars < config.types.size()) std::abort();
    }
    return 0;
}
