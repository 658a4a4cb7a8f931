// The desktop program's files: its settings file DOV.INI, its own dictionary DOVDICO.LNG, the
// help pages DOC/<language>/HELP.HTM, and the welcome screen's picture, drawn through the
// platform's drawing calls and written by the engine's picture writer.
#include "tools/demo/demo.h"
#include "tools/demo/demo_canvas.h"

#include "desktop/client/catalog_password.h"

#include "engine/base/dico.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace demo {

namespace {

// DOV.INI, section by section, in the order written (the main window's picture keys follow,
// written with their pictures). Later parts of the program add theirs.
struct DesktopEntry {
    const char* section;
    const char* key;
    const char* value; // null: the constraints catalogue's password in its stored form
};
constexpr DesktopEntry kDesktopEntries[] = {
    {"Application", "Language", "FRA"},
    {"Application", "KeyLanguage", "FRA"},
    {"Application", "DecimalChar", ","},
    {"Application", "Name", "Dovrelia"},
    // A warm light wall colour (&H00BBGGRR).
    {"Application", "BackColor", "&HE1EBF0"},
    // The main window: its size limits in pixels, the labels' colour, buttons that keep their
    // captions and show their pictures, the transfer command left out (no link component), the
    // catalogue tabs' texts and the placing hint shown. Its pictures are added with them.
    {"Application", "MinWidth", "800"},
    {"Application", "MinHeight", "600"},
    {"Application", "MaxWidth", "2560"},
    {"Application", "MaxHeight", "1600"},
    {"Application", "LabelsColour", "&H506246"},
    {"Application", "Buttons", "2"},
    {"Application", "ArticlesButtonVisible", "1"},
    {"Application", "SaveButtonVisible", "1"},
    {"Application", "PrintButtonVisible", "1"},
    {"Application", "TransferButtonVisible", "0"},
    {"Application", "AppCatText", ""},
    {"Application", "CatTextVisible", "1"},
    {"Application", "CommentVisible", "1"},
    // A wall clicked shows its elevation; the 3D views leave out the walls in front of the
    // observer; the constraints catalogue's first block stays out of the tree.
    {"Application", "Elevations", "1"},
    {"Application", "HideBackwardWalls", "1"},
    {"Application", "AEW", "0"},
    // The date the demo's prices hold until: the estimate's footer shows it, and the main
    // window tells it when it is activated.
    {"Application", "PriceValidityDate", "31/12/2027"},
    {"Application", "WelcomeScreenImage", kSplashPicture},
    // The logo of the about box and of the estimate's header, at its own size.
    {"Application", "Logo", kLogoPicture},
    {"Application", "LogoWidth", "130"},
    {"Application", "LogoHeight", "100"},
    // Two lines of the about box's description label at most.
    {"Application", "AboutDescription",
     "Conception de cuisines équipées, pas à pas, de la pièce au devis."},
    {"Application", "AboutDisclaimer",
     "Installation de démonstration : les catalogues, les articles et les prix qu'elle "
     "contient sont fictifs."},
    // The save dialog opens where it chooses: the installation cannot know the user's folders.
    {"Application", "ScenesInitDir", ""},
    // A new scene starts on the first model of the cabinets catalogue in its first front
    // colour (ranks from 0, as the finish choices count them).
    {"Cabinets", "DefaultModelRank", "0"},
    {"Cabinets", "DefaultFrontColorRank", "0"},
    // The four catalogues. The kitchen units and the worktops come from the fitted-kitchen
    // catalogue, the appliances from the second maker's; neither has a password, and an empty
    // stored password stands for the [Passwords] default, empty here. The room step's
    // constraints catalogue has one of its own.
    {"Cabinets", "CatalogFileName", "DEMO"},
    {"Cabinets", "CatalogPassword", ""},
    {"Appliances", "CatalogFileName", "DEMO2"},
    {"Appliances", "CatalogPassword", ""},
    {"Constraints", "CatalogFileName", kPieceName},
    {"Constraints", "CatalogPassword", nullptr},
    {"Worktops", "CatalogFileName", "DEMO"},
    {"Worktops", "CatalogPassword", ""},
    // The worktops laid by themselves, from the two ranges of the kitchen catalogue: the
    // configured article, found by its name, is the first range's shortest worktop, and the
    // range after it is offered too.
    {"Worktops", "Reference", "PT120"},
    {"Worktops", "NbSections", "2"},
    {"Worktops", "AutoWorktops", "1"},
    {"Passwords", "Default", ""},
    // The catalogue tree shows the blocks' own pictures, at the size of its pictures.
    {"Cabinets", "CatalogsImagesPerBlock", "1"},
    {"Cabinets", "CatalogsImageWidth", "32"},
    {"Cabinets", "CatalogsImageHeight", "32"},
    // No link component.
    {"Link", "ComponentFileName", ""},
    // The estimate: its six templates in DOC/<language>, the table's border and the row
    // headers' colours, and the prices as the catalogue gives them.
    {"Estimate", "Header", "header.htm"},
    {"Estimate", "RowHeader", "rowheader.htm"},
    {"Estimate", "RowHeader_Alt", "rowheader_alt.htm"},
    {"Estimate", "Row", "row.htm"},
    {"Estimate", "RowFooter", "rowfooter.htm"},
    {"Estimate", "Footer", "footer.htm"},
    {"Estimate", "BorderColor", "6ABA57"},
    {"Estimate", "BackGroundColor", "C8E4C0"},
    {"Cabinets", "Coefficient", "100"},
};

// The program's own texts, French as its forms hold them, with their kind and English.
struct DesktopText {
    const char* kind;
    const char* french;
    const char* english;
};
constexpr DesktopText kDesktopTexts[] = {
    {"CommandButton", "Commencer", "Start"},
    {"Label", "A propos de ", "About "},
    {"Label", "Version ", "Version "},
    {"CommandButton", "OK", "OK"},
    {"Menu", "&?", "&?"},
    {"Menu", "A&ide", "&Help"},
    {"Menu", "&A propos de ...", "&About ..."},
};

// The help page of each language: Windows-1252 HTML up to the marker, notes after it.
struct HelpPage {
    const char* language;
    const char* html;
};
constexpr HelpPage kHelpPages[] = {
    {"FRA",
     "<html><head><title>Aide</title></head><body>\r\n"
     "<h2>Dovrelia : votre cuisine, pas à pas</h2>\r\n"
     "<p>Les boutons du haut de la fenêtre mènent d'une étape à l'autre :</p>\r\n"
     "<ol>\r\n"
     "<li><b>Pièce</b> : définissez les murs, les portes et les fenêtres de la pièce.</li>\r\n"
     "<li><b>Finitions</b> : choisissez le modèle des façades et leur coloris.</li>\r\n"
     "<li><b>Mise en place</b> : faites glisser les meubles du catalogue sur le plan.</li>\r\n"
     "<li><b>Vue 3D</b> : tournez autour de la cuisine et approchez-vous.</li>\r\n"
     "<li><b>Liste des articles</b> : le devis détaillé, prêt à imprimer.</li>\r\n"
     "</ol>\r\n"
     "<p>Le menu <i>Fichier</i> enregistre et rouvre vos projets (fichiers .SCN).</p>\r\n"
     "</body></html>\r\n"},
    {"ENG", "<html><head><title>Help</title></head><body>\r\n"
            "<h2>Dovrelia: your kitchen, step by step</h2>\r\n"
            "<p>The buttons at the top of the window lead from one step to the next:</p>\r\n"
            "<ol>\r\n"
            "<li><b>Room</b>: set the walls, doors and windows of the room.</li>\r\n"
            "<li><b>Finishes</b>: choose the model of the fronts and their colour.</li>\r\n"
            "<li><b>Placing</b>: drag the units from the catalogue onto the plan.</li>\r\n"
            "<li><b>3D view</b>: walk round the kitchen and come closer.</li>\r\n"
            "<li><b>Article list</b>: the detailed estimate, ready to print.</li>\r\n"
            "</ol>\r\n"
            "<p>The <i>File</i> menu saves and opens your projects (.SCN files).</p>\r\n"
            "</body></html>\r\n"},
};
constexpr const char* kHelpTail =
    "<END>\r\nNotes for translators: the text above the marker is the page; this is not shown.\r\n";

// Fronts of a run of units: doors side by side, each with its handle near the given edge.
void Doors(Canvas& c, int left, int top, int right, int bottom, int count, bool handleLow) {
    const COLORREF front = RGB(143, 169, 150);
    const COLORREF edge = RGB(104, 128, 110);
    const int width = (right - left) / count;
    for (int i = 0; i < count; ++i) {
        const int l = left + i * width;
        const int r = i + 1 == count ? right : l + width;
        c.Box(l, top, r, bottom, front, edge);
        c.Box(l + 6, top + 6, r - 6, bottom - 6, Shade(143, 169, 150, 106), edge);
        const int hx = i % 2 ? l + 14 : r - 14;
        const int hy = handleLow ? bottom - 26 : top + 14;
        c.Line(hx, hy, hx, hy + 14, RGB(70, 70, 70), 3);
    }
}

// The welcome screen: a fitted kitchen against a warm wall, the program's name on a card
// below it, around the place where the start button stands (247, 433, 107 x 30 pixels).
std::string WriteSplashPicture(Output& out) {
    constexpr int kWidth = 600, kHeight = 500;
    Canvas c(kWidth, kHeight);
    // Wall, lighter towards the ceiling; floor boards.
    for (int y = 0; y < 340; y += 10)
        c.Box(0, y, kWidth, y + 10, Shade(250, 244, 232, 100 - y / 40),
              Shade(250, 244, 232, 100 - y / 40));
    c.Box(0, 340, kWidth, kHeight, RGB(196, 158, 116), RGB(196, 158, 116));
    for (int row = 0, y = 346; y < kHeight; ++row, y += 22) {
        c.Line(0, y, kWidth, y, RGB(170, 132, 94));
        for (int x = (row % 2) * 70; x < kWidth; x += 140)
            c.Line(x, y, x, std::min(kHeight, y + 22), RGB(170, 132, 94));
    }
    // Window with a sky and a hill.
    c.Box(288, 56, 432, 188, RGB(255, 255, 255), RGB(180, 180, 180));
    c.Box(296, 64, 424, 180, RGB(164, 206, 236), RGB(164, 206, 236));
    c.Clip(296, 64, 424, 180);
    c.Oval(270, 136, 410, 236, RGB(120, 170, 110), RGB(120, 170, 110));
    c.Oval(370, 150, 480, 220, RGB(100, 150, 96), RGB(100, 150, 96));
    c.Oval(390, 78, 414, 102, RGB(255, 230, 140), RGB(255, 230, 140));
    c.Unclip();
    c.Line(360, 64, 360, 180, RGB(255, 255, 255), 4);
    c.Line(296, 122, 424, 122, RGB(255, 255, 255), 4);
    // Wall units, left and right of the window, and a hood above the hob.
    Doors(c, 40, 52, 262, 162, 3, false);
    Doors(c, 458, 52, 580, 140, 2, false);
    const POINT hood[] = {{478, 140}, {560, 140}, {574, 168}, {464, 168}};
    c.Shape(hood, 4, RGB(200, 200, 204), RGB(150, 150, 156));
    // Base units, plinth and worktop.
    Doors(c, 40, 236, 460, 330, 4, false);
    c.Box(40, 330, 580, 342, RGB(60, 60, 60), RGB(60, 60, 60));
    c.Box(468, 236, 580, 330, RGB(60, 60, 64), RGB(40, 40, 44)); // oven
    c.Box(476, 252, 572, 316, RGB(28, 28, 32), RGB(90, 90, 96));
    c.Line(480, 244, 568, 244, RGB(200, 200, 204), 3);
    c.Box(32, 222, 588, 236, RGB(172, 122, 78), RGB(140, 96, 58));
    c.Line(32, 222, 588, 222, RGB(206, 160, 112));
    // Sink and tap under the window; hob rings.
    c.Oval(318, 224, 402, 234, RGB(205, 208, 212), RGB(150, 154, 160));
    c.Line(360, 222, 360, 200, RGB(150, 154, 160), 3);
    c.Line(360, 200, 374, 200, RGB(150, 154, 160), 3);
    c.Box(474, 216, 570, 222, RGB(30, 30, 30), RGB(30, 30, 30));
    c.Line(488, 219, 506, 219, RGB(180, 70, 50), 2);
    c.Line(538, 219, 556, 219, RGB(180, 70, 50), 2);
    // Things on the worktop: a bowl of fruit and a plant.
    c.Oval(92, 206, 132, 222, RGB(235, 235, 235), RGB(190, 190, 190));
    c.Oval(98, 196, 112, 210, RGB(220, 70, 50), RGB(220, 70, 50));
    c.Oval(110, 198, 124, 212, RGB(240, 180, 40), RGB(240, 180, 40));
    c.Box(214, 204, 232, 222, RGB(190, 110, 70), RGB(150, 84, 52));
    c.Oval(206, 180, 226, 206, RGB(80, 140, 80), RGB(80, 140, 80));
    c.Oval(220, 182, 240, 206, RGB(70, 126, 72), RGB(70, 126, 72));
    c.Release();
    // The card with the name, around the start button's place.
    c.Round(150, 358, 450, 482, 18, RGB(252, 250, 245), RGB(200, 190, 176));
    c.Text(300, 364, "Dovrelia", 34, true, false, RGB(70, 98, 80));
    c.Text(300, 404, "Votre cuisine équipée, pas à pas", 15, false, true, RGB(110, 100, 90));
    c.Release();
    return c.Save(out.Path(kSplashPicture), kSplashPicture);
}

std::string WriteDesktopIni(Output& out) {
    const std::string path = out.Path(kDesktopIniFile);
    DeleteFileA(path.c_str());
    // Stored with the codec's built-in key and alphabet: DOV.INI sets no others.
    const std::optional<std::string> stored = dovrelia::EncodeStoredPassword(kPiecePassword);
    if (!stored)
        return std::string(kDesktopIniFile) + ": the constraints password has no stored form";
    for (const DesktopEntry& e : kDesktopEntries)
        if (!WritePrivateProfileStringA(e.section, e.key, e.value ? e.value : stored->c_str(),
                                        path.c_str()))
            return std::string(kDesktopIniFile) + ": [" + e.section + "] " + e.key +
                   " could not be written";
    return {};
}

std::string WriteDesktopDictionary(Output& out) {
    DICO dico;
    dico.Init();
    int ok = 1;
    for (int rank = 0; ok && rank <= DICO_LANG_ENG; ++rank)
        ok = dico.AddLanguage(DICO_KnownLangCode(rank));
    for (const DesktopText& t : kDesktopTexts) {
        if (!ok) break;
        const int line = dico.InsertLine(t.kind, t.french, nullptr);
        ok = line >= 0 && dico.SetStringFromLineRank(DICO_LANG_ENG, line, t.english);
    }
    const std::string path = out.Path(kDesktopDicoFile);
    DeleteFileA(path.c_str());
    ok = ok && dico.Save(path.c_str()) == 1;
    dico.Destroy();
    return ok ? std::string()
              : std::string(kDesktopDicoFile) + ": the dictionary could not be written";
}

std::string WriteHelpPages(Output& out) {
    for (const HelpPage& page : kHelpPages) {
        const std::filesystem::path folder =
            std::filesystem::path(out.folder) / "DOC" / page.language;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::ofstream file(folder / "HELP.HTM", std::ios::binary | std::ios::trunc);
        file << page.html << kHelpTail;
        file.close();
        if (ec || !file)
            return std::string("DOC/") + page.language + "/HELP.HTM: the page could not be written";
    }
    return {};
}

} // namespace

std::string WriteDesktopFiles(Output& out) {
    using Writer = std::string (*)(Output&);
    for (Writer w : {WriteDesktopIni, WriteWindowPictures, WriteTreePictures,
                     WriteDesktopDictionary, WriteHelpPages, WriteSplashPicture, WriteEstimateFiles,
                     WriteRoomTemplates, WriteLayerSets}) {
        std::string error = w(out);
        if (!error.empty()) return error;
    }
    return {};
}

} // namespace demo
