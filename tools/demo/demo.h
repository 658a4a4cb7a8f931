// The demo installation: a fitted-kitchen catalogue, a second maker's appliances, the
// catalogue list, the dictionary of every text they use and the engine INI file, all written
// through the engine's own calls so that they are exactly what the engine itself writes.
//
// Each file has one writer; later subsystems add theirs to the table of writers and their
// INI keys to the table of INI entries (both in demo_files.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demo {

// The instant every generated file is dated with (2024-01-15 09:00:00 UTC), in milliseconds.
constexpr int64_t kFixedClockMillis = 1705309200000;

constexpr const char* kDemoFile = "DEMO.CAT";
// The catalogue layers of the articles, one per estimate heading of the engine INI file (the
// headings take them as sub-topics): units, appliances, worktops, linear articles, services.
// Every layer of the articles shows alike in the layer sets.
constexpr uint8_t kLayerUnits = 1;
constexpr uint8_t kLayerAppliances = 2;
constexpr uint8_t kLayerWorktops = 3;
constexpr uint8_t kLayerLinear = 4;
constexpr uint8_t kLayerServices = 5;
constexpr const char* kSecondFile = "DEMO2.CAT";
// The demo's price lists are retail prices, VAT included: the catalogue property that says so
// (it gives every block the flag pricing reads), and the supplier list's catalogue records say
// that the sales coefficients apply to such prices.
constexpr int kPricesIncludeVATProperty = 1008;
// The constraints catalogue of the room step: in the catalogues folder, not in the catalogue
// list, opened with its password (made of the stored-password alphabet's characters).
constexpr const char* kPieceFile = "PIECE.CAT";
constexpr const char* kPieceName = "PIECE";
constexpr const char* kPiecePassword = "PIECE7";
// The floor slab's thickness under the room, millimetres.
constexpr int kFloorThickness = 20;
constexpr const char* kDicoFile = "dico.lng";
constexpr const char* kEngineIniFile = "SPACE.INI";
// The desktop program's installation files.
constexpr const char* kDesktopIniFile = "DOV.INI";
constexpr const char* kDesktopDicoFile = "DOVDICO.LNG";
constexpr const char* kSplashPicture = "splash.bmp";
// The installation's logo: the about box's picture and the estimate's, through the engine's
// JPEG writer.
constexpr const char* kLogoPicture = "logo.jpg";
constexpr int kLogoWidth = 130;
constexpr int kLogoHeight = 100;
// The layer sets of the steps, and the room of the room templates "0000.SCN" to "1111.SCN"
// (millimetres, the measure unit of rank 0).
constexpr const char* kLayersFile = "DOV.LAY";
constexpr int kRoomWidth = 4000;
constexpr int kRoomDepth = 3000;
constexpr int kRoomHeight = 2500;
constexpr int kRoomMeasureUnit = 0;
// The catalogue tree's pictures and the work space's cursors: 32 x 32 pixels each. A cursor
// is black and white on a transparent colour (magenta).
constexpr int kTreePictureSide = 32;
constexpr int kCursorSide = 32;
constexpr uint32_t kCursorTransparent = 0xFF00FF; // 0xRRGGBB
constexpr const char* kSectionPicture = "section.bmp";
constexpr const char* kSectionSelPicture = "section_sel.bmp";

// The texts the catalogues show, each French text (their own language) with its English
// translation, in the order first used; a text used twice is kept once.
class Texts {
  public:
    // Records the pair and gives the French text back, so that a record is filled with it.
    const char* Use(const char* french, const char* english);
    const std::vector<std::pair<std::string, std::string>>& Pairs() const { return pairs_; }

  private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// What every writer gets: the output folder (host path, no trailing '/') and the texts.
struct Output {
    std::string folder;
    Texts texts;

    std::string Path(const char* file) const { return folder + "/" + file; }
};

// One writer per file; each gives an empty text on success, else what went wrong.
std::string WriteTexturePictures(Output& out);
std::string WriteDemoCatalogue(Output& out);
std::string WriteSecondCatalogue(Output& out);
std::string WritePieceCatalogue(Output& out); // PIECE.CAT
std::string WriteCatalogueList(Output& out);
std::string WriteDictionary(Output& out);
std::string WriteEngineIni(Output& out);
std::string WriteSessionData(Output& out); // veltura.cfg, veltura.cf0, veltura.sup
// DOV.INI, DOVDICO.LNG, DOC/FRA/HELP.HTM, DOC/ENG/HELP.HTM, the splash picture, the main
// window's pictures, the room templates, the layer sets and the estimate's files.
std::string WriteDesktopFiles(Output& out);
// The estimate's six page templates in DOC/FRA and DOC/ENG (named by the [Estimate] keys of
// DOV.INI, written with its other keys) and the logo.
std::string WriteEstimateFiles(Output& out);
// The estimate's template files, in the order the page uses them.
constexpr const char* kEstimateTemplates[] = {"header.htm", "rowheader.htm", "rowheader_alt.htm",
                                              "row.htm",    "rowfooter.htm", "footer.htm"};
// The main window's pictures, each with the [Application] key of DOV.INI that names it (the
// file begun by the desktop writer).
std::string WriteWindowPictures(Output& out);
// The sixteen room templates; they take the engine INI file's scene settings.
std::string WriteRoomTemplates(Output& out);
// DOV.LAY with the sets "Normal", "Furniture" and "Pers".
std::string WriteLayerSets(Output& out);
// The catalogue tree's pictures catalog.bmp, catalog_sel.bmp, the section pictures (named by
// [Application] SectionImage and SectionSelImage of DOV.INI, written with them), block.bmp and
// block_sel.bmp, and the work space's cursors cursor101.bmp to cursor104.bmp.
std::string WriteTreePictures(Output& out);

// Writes the whole installation into an existing folder, the engine's clocks fixed for the
// time of the run and given back afterwards; empty on success, else the first failure.
std::string Generate(const std::string& folder);

} // namespace demo
