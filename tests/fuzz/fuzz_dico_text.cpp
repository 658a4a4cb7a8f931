// The dictionary's text readers: tab-separated translations (ImportTabText, UpdateFromTxt),
// resource scripts (.str, .dlg, .mnu) and names files harvested for keys.
#include "engine/base/dico.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void WriteSeeds(const std::string& dir) {
    // The first byte of each picks the reader (see below).
    fuzz::Seed(
        dir, "tab.txt",
        std::string(1, '\0') +
            "Porte\tDoor\r\nTiroir\t\"\"Big\"\" drawer\\nwith two lines\nInconnu\tUnknown\n");
    // Byte 5 picks the same reader as byte 0 (5 % 5 is 0) but turns the UpdateFromTxt flag on,
    // since 5 / 5 is odd.
    fuzz::Seed(dir, "update.txt", "\x05P1\tPorte\tDoor\tT\xfcr\nT1|Tiroir|Drawer|Schublade\r\n");
    fuzz::Seed(dir, "script.str",
               "\x01STRINGTABLE\nBEGIN\n101 \"M\xe9moire insuffisante !\"\n211 \"Disque plein.\\n"
               "Faites de la place !\"\nEND\n");
    // The selecting byte is a literal of its own: joined to the text, its hex escape would take
    // the D of DLG_EDIT as a further digit.
    fuzz::Seed(dir, "script.dlg",
               "\x02"
               "DLG_EDIT DIALOG 0, 0, 100, 50\nCAPTION \"Edition\"\nBEGIN\n"
               "PUSHBUTTON \"Annuler\", 2, 5, 5, 40, 14\nLTEXT \"Le \"\"nom\"\"\", -1, 1, 1, 9, 9\n"
               "END\n");
    fuzz::Seed(
        dir, "script.mnu",
        "\x03MENU\nBEGIN\nPOPUP \"&Fichier\"\nBEGIN\nMENUITEM \"&Ouvrir...\", IDM_OPEN\nEND\n"
        "END\n");
    fuzz::Seed(
        dir, "names.ini",
        "\x04[Topics]\nTopic1=Cuisine,1\nName=Pas traduit\nHeading2 = Titre , 4\nLevel1=5\n");
}

// Porte and Tiroir give the imports lines to match, while a key such as Inconnu in the tab seed is
// not there yet. The caller must Destroy the result.
DICO Base() {
    DICO d;
    d.Init();
    d.AddLanguage("Ident");
    d.AddLanguage("FRA");
    d.AddLanguage("ENG");
    d.InsertLine("", "Porte", nullptr);
    d.InsertLine("", "Tiroir", nullptr);
    return d;
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

// The first byte picks the reader, the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte nothing picks the reader, and size - 1 would wrap round.
    if (size < 1) return 0;
    fuzz::HeapGuard heap;
    static const char* const kNames[] = {"in.txt", "in.str", "in.dlg", "in.mnu", "in.ini"};
    const int kind = data[0] % 5;
    fuzz::WriteFile(fuzz::Host(kNames[kind]), data + 1, size - 1);
    const std::string name = fuzz::Eng(kNames[kind]);
    DICO d = Base();
    switch (kind) {
    case 0:
        d.ImportTabText(name.c_str(), "ENG");
        // Works on the dictionary as ImportTabText left it, not on a fresh one.
        d.UpdateFromTxt(name.c_str(), (data[0] / 5) & 1);
        break;
    case 4:
        d.HarvestNames(name.c_str());
        break;
    // Kinds 1, 2 and 3 share this call, which differs between them only in the extension of the
    // file name.
    default:
        d.HarvestScript(name.c_str());
        break;
    }
    d.Save(fuzz::Eng("out.lng").c_str());
    d.Destroy();
    return 0;
}
