// The files around the catalogues: texture pictures, the catalogue list, the dictionary and
// the engine INI file; and the run that writes them all under fixed clocks.
#include "tools/demo/demo.h"

#include "engine/base/bmp.h"
#include "engine/base/dico.h"
#include "engine/catalog/catalog_expand.h"
#include "engine/catalog/catalog_list.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace demo {

const char* Texts::Use(const char* french, const char* english) {
    for (const auto& p : pairs_)
        if (p.first == french) return french;
    pairs_.emplace_back(french, english);
    return french;
}

namespace {

// A new file takes the place of any old one, so that no writer keeps a backup of it.
void Forget(const std::string& path) {
    DeleteFileA(path.c_str());
}

} // namespace

// Small square pictures: a colour with a grain of darker streaks, 24 bits.
std::string WriteTexturePictures(Output& out) {
    struct Picture {
        const char* file;
        uint32_t colour; // 0xBBGGRR
        int grain;       // one streak in `grain` lines, 0 none
    };
    const Picture pictures[] = {{"blanc.bmp", 0xF4F4F4, 0},
                                {"chene.bmp", 0x5A8CC0, 3},
                                {"gris.bmp", 0x505050, 0},
                                {"granit.bmp", 0x202020, 2},
                                {"inox.bmp", 0xC8C8C8, 4}};
    constexpr int kSide = 16;
    for (const Picture& p : pictures) {
        std::vector<uint8_t> bits(size_t(kSide * kSide * 3));
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool dark = p.grain && (y + x / 5) % p.grain == 0;
                uint8_t* px = &bits[size_t((y * kSide + x) * 3)];
                for (int k = 0; k < 3; ++k) {
                    const int v = int((p.colour >> (16 - 8 * k)) & 0xFF); // blue first
                    px[k] = uint8_t(dark ? v * 3 / 4 : v);
                }
            }
        const std::string path = out.Path(p.file);
        Forget(path);
        if (DI6(bits.data(), kSide, kSide, 24, path.c_str()) != 0)
            return std::string(p.file) + ": the picture could not be written";
    }
    return {};
}

// Both catalogues, active, of the kitchen topic: the units, then the appliances.
std::string WriteCatalogueList(Output& out) {
    struct Entry {
        const char* title;
        const char* file;
        int8_t subtype;
    };
    const Entry entries[] = {{"DEMO", "DEMO", 1}, {"DEMO2", "DEMO2", 2}};
    const char* names[] = {"Cuisine démo", "Électro Nova"};
    LSCATINFO list;
    list.Create(9, sizeof(CATINFO));
    int ok = 1;
    for (size_t i = 0; ok && i < std::size(entries); ++i) {
        CATINFO r;
        std::memset(&r, 0, sizeof r);
        std::snprintf(r.title, sizeof r.title, "%s", entries[i].title);
        std::snprintf(r.name, sizeof r.name, "%s", names[i]);
        std::snprintf(r.fileName, sizeof r.fileName, "%s", entries[i].file);
        std::snprintf(r.langCode, sizeof r.langCode, "%s", DICO_KnownLangCode(DICO_LANG_FRA));
        r.flags77 = 0x01;
        r.topic = 1;
        r.subtype = entries[i].subtype;
        ok = list.AddItem(&r);
    }
    const std::string path = out.Path(kCatalogListFileName);
    Forget(path);
    ok = ok && list.Save(out.folder.c_str());
    list.Destroy();
    return ok ? std::string()
              : std::string(kCatalogListFileName) + ": the list could not be written";
}

// Every text of the catalogues, French the key language and English its translation.
std::string WriteDictionary(Output& out) {
    DICO dico;
    dico.Init();
    int ok = 1;
    for (int rank = 0; ok && rank <= DICO_LANG_ENG; ++rank)
        ok = dico.AddLanguage(DICO_KnownLangCode(rank));
    for (const auto& [french, english] : out.texts.Pairs()) {
        if (!ok) break;
        const int line = dico.InsertLine(nullptr, french.c_str(), nullptr);
        ok = line >= 0 && dico.SetStringFromLineRank(DICO_LANG_ENG, line, english.c_str());
    }
    const std::string path = out.Path(kDicoFile);
    Forget(path);
    ok = ok && dico.Save(path.c_str());
    dico.Destroy();
    return ok ? std::string() : std::string(kDicoFile) + ": the dictionary could not be written";
}

namespace {

// The engine INI file's entries, section by section, in the order they are written. The
// catalogues folder is the installation's own folder, given at run time. Names of the
// engine's lists ("name,number") are shown to users: their English goes to the dictionary.
struct IniEntry {
    const char* section;
    const char* key;
    const char* value;   // null: the installation folder
    const char* english; // the English of the value's name, null when it is not shown
};
constexpr IniEntry kIniEntries[] = {
    {"Catalogs", "Dir", nullptr, nullptr},
    {"Veltura", "BaseDir", nullptr, nullptr},
    {"Veltura", "CatalogsDir", nullptr, nullptr},
    {"Topics", "Topic1", "Cuisine,1", "Kitchen"},
    {"Cuisine", "Subtype1", "Meubles,1", "Units"},
    {"Cuisine", "Subtype2", "Électroménager,2", "Appliances"},
    // The estimate's headings, one per catalogue layer of the articles (the sub-topic mask
    // in hexadecimal, bit n for layer n; the articles' blocks name topic 0): name, no generic,
    // the topic with its mask then three unused topics, no flags, no sort keys, and VAT
    // coefficients 0, which are the scene's. An article of another layer (a door or window)
    // goes to the first heading of its topic.
    {"Headings", "Heading1", "Meubles, -1, 0,2,-1,0,-1,0,-1,0, 0 ,0,0,0,0,0,0,0", "Units"},
    {"Headings", "Heading2", "Électroménager, -1, 0,4,-1,0,-1,0,-1,0, 0 ,0,0,0,0,0,0,0",
     "Appliances"},
    {"Headings", "Heading3", "Plans de travail, -1, 0,8,-1,0,-1,0,-1,0, 0 ,0,0,0,0,0,0,0",
     "Worktops"},
    {"Headings", "Heading4", "Articles linéaires, -1, 0,10,-1,0,-1,0,-1,0, 0 ,0,0,0,0,0,0,0",
     "Linear articles"},
    {"Headings", "Heading5", "Prestations, -1, 0,20,-1,0,-1,0,-1,0, 0 ,0,0,0,0,0,0,0",
     "Services"},
    // A new scene's look: a light that falls from inside the room onto the units along the
    // wall at the plan's bottom (whose fronts face up the plan) from over the left shoulder of
    // someone facing them, and from above (the angles give the way the light travels); walls
    // hatched in plan and warm white in 3D; dimensions in dark blue; every view in colour
    // with line codes on white, the 3D views with the finishes' pictures on their faces.
    {"Scene", "Light", "70,30,-120,-50", nullptr},
    {"Scene", "WallColor2D", "0,0,0,0,0,2,3,0,0,0", nullptr},
    {"Scene", "WallColor3D", "0,0,96,96,96,0,0,236,232,224", nullptr},
    {"Scene", "CoteColor", "0,0,0,0,160,1,0,0,0,0", nullptr},
    // Dimensions drawn with a symbol of 100 mm, whose text is one and a half times as high: the
    // room's figures read at the plan's first framing (about 11 pixels for a digit of a
    // 3000 x 2500 room in the desktop's work space), where the default 40 mm made them 6.
    {"Scene", "CoteDim", "100,150", nullptr},
    {"Scene", "Draw2D", "3,FFFFFF,0,70,20,100", nullptr},
    {"Scene", "DrawEL", "3,FFFFFF,0,70,20,100", nullptr},
    {"Scene", "Draw3D", "20003,FFFFFF,0,70,20,100", nullptr},
    // The collision push looks 20 mm past a dropped unit's outline (a negative margin grows
    // it): a unit released that close to a wall, a neighbour or a corner snaps flush.
    {"Scene", "CrashMarginMM", "-20", nullptr},
    // The outline types of the linear articles (name, type code from 1, flags, lowest and
    // highest altitude in mm): the plinth under the base and tall units (their bottoms), the
    // worktop on the base units (their tops; the second type, which clearing the automatic
    // linear articles keeps), the cornice on the wall and tall units, the pelmet under the
    // wall units, the worktop edge on the base units (their tops).
    {"Veltura", "Outline1", "Plinthe,1,-0,0,300,0", "Plinth"},
    {"Veltura", "Outline2", "Plan de travail,2,+,500,1200,0", "Worktop"},
    {"Veltura", "Outline3", "Corniche,3,+,1500,2500,0", "Cornice"},
    {"Veltura", "Outline4", "Cache-lumière,4,-0,1000,2000,0", "Pelmet"},
    {"Veltura", "Outline5", "Chant de plan,5,-,840,1200,0", "Worktop edge"},
    // The renderers' lighting as a designer sets it for a kitchen: the scene light undimmed,
    // its ambient part all round the room rather than from the sun's side, and the ceiling
    // light on; half a pixel a millimetre for the photo textures.
    {"Veltura", "Photorealism", "0,0,203,50", nullptr},
    {"Veltura", "PixelsPerMM", "0.5", nullptr},
    // The one wizard library the demo's catalogues may call: the sloping ceiling's.
    {"Wizards", "Allowed", "pendix.Wizard", nullptr},
};

} // namespace

std::string WriteEngineIni(Output& out) {
    const std::string path = out.Path(kEngineIniFile);
    Forget(path);
    for (const IniEntry& e : kIniEntries) {
        const std::string value = e.value ? e.value : out.folder;
        if (e.english) {
            const std::string name = value.substr(0, value.find(','));
            out.texts.Use(name.c_str(), e.english);
        }
        if (!WritePrivateProfileStringA(e.section, e.key, value.c_str(), path.c_str()))
            return std::string(kEngineIniFile) + ": [" + e.section + "] " + e.key +
                   " could not be written";
    }
    return {};
}

std::string Generate(const std::string& folder) {
    // The catalogues carry their creation and save times, and script drawings are numbered
    // from the clock: both are pinned for the run, then given back; so is the language.
    const bool hadFakeClock = platform::FakeClockInstalled();
    const int64_t before = platform::UnixMillisNow();
    platform::SetFakeClock(kFixedClockMillis);
    CATALOG_SetExpansionClock([] { return kFixedClockMillis; });
    // A new catalogue takes the engine's current language as its own: the texts are French.
    const int formerLanguage = DICO_SetCurLang(DICO_LANG_FRA);

    Output out;
    out.folder = folder;
    while (out.folder.size() > 1 && out.folder.back() == '/')
        out.folder.pop_back();
    using Writer = std::string (*)(Output&);
    // The dictionary comes after every writer whose texts it holds.
    const Writer writers[] = {WriteTexturePictures, WriteDemoCatalogue, WriteSecondCatalogue,
                              WritePieceCatalogue,  WriteCatalogueList, WriteEngineIni,
                              WriteSessionData,     WriteDesktopFiles,  WriteDictionary};
    std::string error;
    for (Writer w : writers) {
        error = w(out);
        if (!error.empty()) break;
    }

    DICO_SetCurLang(formerLanguage);
    CATALOG_SetExpansionClock(nullptr);
    if (hadFakeClock)
        platform::SetFakeClock(before);
    else
        platform::ClearFakeClock();
    return error;
}

} // namespace demo
