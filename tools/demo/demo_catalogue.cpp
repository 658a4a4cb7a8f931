// DEMO.CAT, the fitted-kitchen catalogue: base, wall and tall units, worktops, appliances and
// linear articles, three models with their fronts, carcasses and handles, and worktops priced
// by finish.
#include "tools/demo/demo.h"
#include "tools/demo/demo_appliance_fronts.h"
#include "tools/demo/demo_builder.h"
#include "tools/demo/demo_linear.h"

#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_families.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_records.h"
#include "engine/base/list.h"
#include "engine/geometry/vpoint.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace demo {

namespace {

// A point or a size of a plan drawing whose two axes are both shares of the width: round
// where the drawing is wider than deep, and reaching out of the depth as a door's leaf does.
VPOINT2D Across(int xn, int xd, int yn, int yd) {
    VPOINT2D p = DrawingPoint(xn, xd, 0, yn, yd, 0);
    p.flags = uint16_t((p.flags & ~(kVpXFromP | kVpYFromP)) | kVpXFromL | kVpYFromL);
    return p;
}

// A hob's rings: centres in hundredths of its width and depth, diameters in hundredths of its
// width; the large ones on the left.
struct HobRing {
    int x, y, size;
};
constexpr HobRing kHobRings[4] = {{27, 30, 36}, {27, 72, 28}, {73, 30, 28}, {73, 72, 24}};

// A ring's outline as a polygon of shares of the width and depth, for a hob of that width and
// depth (the 3D drawing's points take no size from the width alone).
std::vector<VPOINT2D> RingOutline(const HobRing& r, int width, int depth) {
    constexpr int kSides = 16;
    std::vector<VPOINT2D> out;
    for (int k = 0; k < kSides; ++k) {
        const double a = 2 * M_PI * k / kSides;
        const double x = r.x / 100.0 + r.size / 200.0 * std::cos(a);
        const double y = r.y / 100.0 + r.size / 200.0 * std::sin(a) * width / depth;
        out.push_back(
            DrawingPoint(int(std::lround(x * 1000)), 1000, 0, int(std::lround(y * 1000)), 1000, 0));
    }
    return out;
}

// Base units: 150 plus 0.20 a millimetre of width; the models 5, 20 and 40 per cent above.
int32_t BaseUnitPrice(int width) {
    return 15000 + 20 * width;
}
constexpr int kModelCount = 3;
constexpr int kModelPercent[kModelCount] = {105, 120, 140};

int32_t WallUnitPrice(int width) {
    return 9000 + 15 * width;
}
int32_t TallUnitPrice(int width) {
    return 42000 + 30 * width;
}
// Worktops by the metre: own price 50, then the price of each finish, by range.
int32_t WorktopOwnPrice(int length) {
    return 5 * length;
}

int32_t ModelPrice(int32_t own, int model) {
    return own * kModelPercent[model] / 100;
}

// Door fronts, drawn on the door panel of the units (decor drawings, in door units: the
// origin at the bottom left, x along the width, y up the height). Each door is a panel in the
// model's front finish (colour class 19) outlined by its joint, with the model's handle on its
// free edge.
constexpr int kFrontFinishClass = 19;
constexpr int kJointInset = 2; // half the joint between two doors

// A door over [x0, x1] of the width (shares over n, moved by units) and [y0, y1] up the height
// (units from the bottom, or from the top when the share is 1), its handle at `handle`.
struct DoorSpan {
    int x0, x1, n;        // the door's sides: shares x0 / n and x1 / n of the width
    int y0n, y0, y1n, y1; // bottom and top: share (0 or 1) and offset in units
};

void Door(CatalogueBuilder& b, int drawing, const DoorSpan& d, int joint, const VPOINT2D& handle) {
    const int in = kJointInset;
    const VPOINT2D corners[4] = {DrawingPoint(d.x0, d.n, in, d.y0n, 1, d.y0 + in),
                                 DrawingPoint(d.x1, d.n, -in, d.y0n, 1, d.y0 + in),
                                 DrawingPoint(d.x1, d.n, -in, d.y1n, 1, d.y1 - in),
                                 DrawingPoint(d.x0, d.n, in, d.y1n, 1, d.y1 - in)};
    b.DecorShape(drawing, primkind::kPolygon, kFrontFinishClass, -1,
                 {corners[0], corners[1], corners[2], corners[3]});
    b.DecorShape(drawing, primkind::kPolyline, 0, joint,
                 {corners[0], corners[1], corners[2], corners[3], corners[0]});
    b.DecorHandle(drawing, handle);
}

// The front of a base or wall unit: `doors` doors side by side over the whole height, handles
// near the top (base units, reached from above) or near the bottom (wall units); a single door
// has its handle on its right, a pair on the edges where they meet.
int UnitFront(CatalogueBuilder& b, const char* name, int doors, bool handleAtTop, int joint) {
    const int drawing = b.DecorDrawing(name);
    const int hy = handleAtTop ? 1 : 0, hdy = handleAtTop ? -60 : 60;
    for (int i = 0; i < doors; ++i) {
        const bool right = doors == 1 || i == 0;
        const VPOINT2D handle = right ? DrawingPoint(i + 1, doors, -110, hy, 1, hdy)
                                      : DrawingPoint(i, doors, 110, hy, 1, hdy);
        Door(b, drawing, DoorSpan{i, i + 1, doors, 0, 0, 1, 0}, joint, handle);
    }
    return drawing;
}

// The oven column's opening, between its two doors: 700 to 1,300 mm up its carcass, which
// stands on the 100 mm plinth. A built-in oven stands at the opening's bottom, so that, dropped
// on the column, it goes into the opening.
constexpr int kOvenOpeningLow = 700, kOvenOpeningHigh = 1300;
constexpr int16_t kOvenOpeningAltitude = 100 + kOvenOpeningLow;
// How far back the housing's inside shows in its opening, behind the unit's front where the
// housed oven's front stands.
constexpr int16_t kHousingRecess = 20;

// The front of a tall unit: a door below and a door above, meeting at a working height.
int TallFront(CatalogueBuilder& b, const char* name, int joint) {
    const int drawing = b.DecorDrawing(name);
    const int low = kOvenOpeningLow;
    Door(b, drawing, DoorSpan{0, 1, 1, 0, 0, 0, low}, joint,
         DrawingPoint(1, 1, -110, 0, 1, low - 60));
    Door(b, drawing, DoorSpan{0, 1, 1, 0, low, 1, 0}, joint,
         DrawingPoint(1, 1, -110, 0, 1, low + 60));
    return drawing;
}

// The doors of the oven column, below and above its opening, which is left open for the
// built-in oven that goes into it: each door fills the panel of the housing's carcass it is
// laid on, its handle by the opening.
int HousingDoor(CatalogueBuilder& b, const char* name, bool below, int joint) {
    const int drawing = b.DecorDrawing(name);
    Door(b, drawing, DoorSpan{0, 1, 1, 0, 0, 1, 0}, joint,
         below ? DrawingPoint(1, 1, -110, 1, 1, -60) : DrawingPoint(1, 1, -110, 0, 1, 60));
    return drawing;
}

// Every priced element of a block priced by model gets its price in each model.
void PriceByModels(CatalogueBuilder& b, int category, int rank, const Widths& w,
                   int32_t (*price)(int)) {
    int index = 0;
    for (int width = w.from; b.Ok() && width <= w.to; width += w.step, ++index)
        for (int m = 0; m < kModelCount; ++m)
            b.VariantPrice(category, rank, index, m, ModelPrice(price(width), m));
}

// The worktops: the ranges the desktop offers, one section each (the configured range's
// section first, the others right after it), laid along the outlines as automatic linear
// articles. Their blocks make one family whose finish type is the worktop finish, laminate or
// quartz, so that the desktop finds their finishes through the family. Each slab's faces take
// the chosen worktop finish (the first block finish class), white laminate until one is
// chosen; a range is priced by the metre in each finish.
struct WorktopRange {
    const char* code;
    const char* french;
    const char* english;
    const char* prefix; // of the articles' references, before the length in centimetres
    int thickness;
    int32_t perMetre[2]; // laminate, quartz
};
constexpr WorktopRange kWorktopRanges[] = {
    {"PLANT", "Plan de travail", "Worktop", "PT", 38, {6000, 25000}},
    {"PLANTE", "Plan de travail épais", "Thick worktop", "PE", 60, {8500, 32000}},
};
// The slabs a range is sold in, shortest first: laminate slabs come up to 4,100 mm, so that one
// slab covers the run along a 4 m room's wall.
constexpr int kWorktopLengths[] = {1200, 1800, 2400, 3000, 3600, 4100};
constexpr int kWorktopDepth = 650;
// The price unit kind of an article priced by the length laid, its price being per metre.
constexpr uint8_t kPricedByLength = 1;
// The family's code, which each worktop object carries.
constexpr const char* kWorktopFamilyCode = "PLANS";
// Blocks whose faces take their own finishes (the block finish types).
constexpr uint16_t kWorktopFinishes = 0x0040;
// Laid along its contour on the base units (580 deep, the contour just inside their front), a
// worktop reaches 70 mm past their front and so its full depth back to the wall.
constexpr int16_t kWorktopFrontOverhang = 70 + kWorktopContourInset;
// A worktop dropped by hand lies on the base units: their plinth's 100 and carcass's 720.
constexpr int16_t kWorktopAltitude = 820;

// The worktops' family with its finish type; its rank, or -1 when the engine refuses it.
int WorktopFamily(CatalogueBuilder& b, Texts& t, int finishType) {
    uint8_t record[kFamilyRecordSize] = {};
    std::snprintf(reinterpret_cast<char*>(record), 31, "%s", t.Use("Plans de travail", "Worktops"));
    std::snprintf(reinterpret_cast<char*>(record) + 31, 9, "%s", kWorktopFamilyCode);
    LSSHORT types;
    types.Create(kLsShortStep, 2);
    const int16_t type = int16_t(finishType);
    types.AddItem(&type);
    const int ok = CTF1(b.c(), record, &types);
    types.Destroy();
    return ok == 1 ? b.c()->UseList(kCatListFamilies)->count - 1 : -1;
}

// Range i of kWorktopRanges in section sections[i]; false on the first failure.
bool WorktopRanges(CatalogueBuilder& b, Texts& t, std::initializer_list<int> sections,
                   int finishType, int plan, int profile, int texture) {
    const int family = WorktopFamily(b, t, finishType);
    if (family < 0 || !b.Ok()) return false;
    const int* section = sections.begin();
    for (const WorktopRange& range : kWorktopRanges) {
        if (section == sections.end()) break;
        BlockSpec spec{range.code};
        spec.kind = 5;
        // Cut to the run it is laid on, or lengthened by hand up to the longest slab: its
        // element follows its length, priced as the shortest slab that holds it.
        spec.flags = BLOCKF_PRICED | BLOCKF_WIDTH_VARIABLE | BLOCKF_FIXED_DIMENSIONS |
                     kWorktopFinishes;
        spec.maxWidth = int16_t(std::end(kWorktopLengths)[-1]);
        spec.drawing2D = plan;
        spec.drawing3D = profile;
        spec.texture = texture;
        spec.finishType = finishType;
        spec.family = family;
        spec.layer = kLayerWorktops;
        spec.linearType = kWorktopOutlineType;
        spec.contourCode = kWorktopContourCode;
        spec.frontOverhang = kWorktopFrontOverhang;
        spec.altitude = kWorktopAltitude;
        const int block = b.Block(*section, t.Use(range.french, range.english), spec);
        int index = 0;
        for (const int length : kWorktopLengths) {
            char reference[32];
            std::snprintf(reference, sizeof reference, "%s%03d", range.prefix, length / 10);
            b.Element(*section, block, reference, length, kWorktopDepth, range.thickness,
                      WorktopOwnPrice(length));
            for (int f = 0; f < 2; ++f)
                b.VariantPrice(*section, block, index, f, range.perMetre[f] * length / 1000);
            ++index;
        }
        ++section;
    }
    return b.Ok();
}

// The heights an elevation's side chains measure: a wall or tall unit's bottom and top, a base
// unit's bottom and the top of its carcass, which a base unit's own door drawing carries (the
// worktop laid on it gives its own top, whichever range it is of); that drawing's rank.
int UnitHeightMarks(CatalogueBuilder& b, Texts& t, int door, int carcass) {
    b.HeightMarks(door, 0);
    const int baseDoor = b.DoorBox(t.Use("Porte meuble bas", "Base unit door"), carcass);
    b.HeightMarks(baseDoor, 0);
    return baseDoor;
}

} // namespace

std::string WriteDemoCatalogue(Output& out) {
    Texts& t = out.texts;
    CatalogueBuilder b;
    b.Property(0, t.Use("Cuisine démo", "Demo kitchen"));
    b.Property(1, "DEMO");
    b.Property(2, "EUR");
    b.Property(5, "1");
    b.Property(7, "1");

    // Textures: small pictures written beside the catalogue.
    const int white = b.Texture(t.Use("Blanc", "White"), "blanc.bmp", 0xF4F4F4);
    const int oak = b.Texture(t.Use("Chêne", "Oak"), "chene.bmp", 0x5A8CC0);
    const int grey = b.Texture(t.Use("Gris", "Grey"), "gris.bmp", 0x505050);
    const int granite = b.Texture(t.Use("Granit", "Granite"), "granit.bmp", 0x202020);
    const int steel = b.Texture(t.Use("Inox", "Stainless steel"), "inox.bmp", 0xC8C8C8);
    const int graphite = b.Texture(t.Use("Graphite", "Graphite"), "gris.bmp", 0x383838);
    // The joints round the doors, and an oven's dark glass.
    const int joint = b.Texture(t.Use("Joint de façade", "Front joint"), "gris.bmp", 0x606060);
    const int ovenGlass = b.Texture(t.Use("Verre fumé", "Smoked glass"), "gris.bmp", 0x282828);
    // The 3D drawings the blocks share: they follow each element's sizes. Units have doors on
    // their front: a box with a door panel whose front the decor draws.
    const int box = b.Box(t.Use("Boîte", "Box"));
    const int door = b.DoorBox(t.Use("Porte", "Door"), white);
    const int baseDoor = UnitHeightMarks(b, t, door, white);
    const int worktopProfile =
        b.WorktopProfile(t.Use("Profil plan de travail", "Worktop profile"), 11, white);
    // Handles: a bar and a knob, drawn in the handle finish (colour class 27) on the doors and,
    // in 3D, standing out from them.
    // A door places a handle by its centre, so both drawings are centred on their origin.
    const VPOINT2D centred[4] = {DrawingPoint(-1, 2, 0, -1, 2, 0), DrawingPoint(1, 2, 0, -1, 2, 0),
                                 DrawingPoint(1, 2, 0, 1, 2, 0), DrawingPoint(-1, 2, 0, 1, 2, 0)};
    const int barDrawing = b.DecorDrawing(t.Use("Poignée barre", "Bar handle"));
    b.DecorShape(barDrawing, primkind::kPolygon, 27, -1,
                 {centred[0], centred[1], centred[2], centred[3]});
    const int bar3D = b.HandleBox(t.Use("Poignée barre", "Bar handle"), 27, 30);
    const int knobDrawing = b.DecorDrawing(t.Use("Bouton rond", "Round knob"));
    b.DecorShape(knobDrawing, primkind::kPolygon, 27, -1,
                 {centred[0], centred[1], centred[2], centred[3]});
    const int knob3D = b.HandleBox(t.Use("Bouton rond", "Round knob"), 27, 25);
    // Plan symbols: each kind of article filled in a light colour of its own and outlined in
    // dark grey, as a designer draws a plan.
    constexpr uint32_t kSymbolPen = 0x303030;
    const int unitSymbol =
        b.SymbolTexture(t.Use("Symbole meuble", "Unit symbol"), 0xC8E6F5, kSymbolPen);
    const int applianceSymbol =
        b.SymbolTexture(t.Use("Symbole électroménager", "Appliance symbol"), 0xEBD7C3, kSymbolPen);
    // Wall units hang above the base units: in plan only their dashed outline, so that what
    // stands below them stays in sight.
    const int wallUnitSymbol =
        b.DashedSymbolTexture(t.Use("Symbole meuble haut", "Wall unit symbol"), kSymbolPen);
    const int worktopSymbol =
        b.SymbolTexture(t.Use("Symbole plan de travail", "Worktop symbol"), 0xD2DCDC, kSymbolPen);

    // Finish types of the models: fronts, carcasses and handles; handles have their own price.
    const int fronts =
        b.ModelFinishType(t.Use("Coloris façade", "Front Colour"), 1,
                          {{"BLANC", t.Use("Blanc laqué", "White lacquer"), white, 0, 0},
                           {"CHENE", t.Use("Chêne naturel", "Natural oak"), oak, 0, 0},
                           {"GRIS", t.Use("Gris anthracite", "Anthracite grey"), grey, 0, 0}});
    const int carcass =
        b.ModelFinishType(t.Use("Caissons", "Carcasses"), 2,
                          {{"CBLANC", t.Use("Caisson blanc", "White carcass"), white, 0, 0, 1},
                           {"CCHENE", t.Use("Caisson chêne", "Oak carcass"), oak, 0, 0, 1}});
    const int handles = b.ModelFinishType(t.Use("Poignées", "Handles"), 5,
                                          {{"BARRE", t.Use("Poignée barre", "Bar handle"), graphite,
                                            0, 1200, 0, barDrawing, bar3D, 160, 12},
                                           {"BOUTON", t.Use("Bouton rond", "Round knob"), steel, 0,
                                            800, 0, knobDrawing, knob3D, 30, 30}});
    // Worktops are priced by their finish, each with prices per article.
    const int worktop = b.BlockFinishType(
        t.Use("Plan de travail", "Worktop"), 1,
        {{"STRAT", t.Use("Stratifié blanc", "White laminate"), white, BCF_PER_ARTICLE, 0},
         {"QUARTZ", t.Use("Quartz noir", "Black quartz"), granite, BCF_PER_ARTICLE, 0}});
    b.Model(t.Use("Alba", "Alba"), "ALBA", {int16_t(fronts), int16_t(carcass), int16_t(handles)});
    b.Model(t.Use("Rivoli", "Rivoli"), "RIVOLI",
            {int16_t(fronts), int16_t(carcass), int16_t(handles)});
    b.Model(t.Use("Sienne", "Sienne"), "SIENNE",
            {int16_t(fronts), int16_t(carcass), int16_t(handles)});

    // Drawings shared by the blocks: they follow each element's sizes.
    const int plan = b.Plan(t.Use("Rectangle", "Rectangle"), unitSymbol);
    // The linear articles' own: the units' plan traces the contours their runs follow, which a
    // strip laid along them must not give to the next run (an edge strip on the worktop would
    // be taken for a unit's front).
    const int linearPlan = b.Plan(t.Use("Linéaire", "Linear article"), unitSymbol);
    const int wallUnitPlan = b.Plan(t.Use("Meuble haut", "Wall unit"), wallUnitSymbol);
    // The sink: its bowl on the left with the drain in its middle, the tap behind it, the
    // drainer's grooves on the right (the back of an article is at the depth's 0).
    const int sinkPlan = b.Plan(t.Use("Évier", "Sink"), applianceSymbol);
    b.PlanShape(sinkPlan, primkind::kPolygon, applianceSymbol,
                {DrawingPoint(8, 100, 0, 18, 100, 0), DrawingPoint(56, 100, 0, 18, 100, 0),
                 DrawingPoint(56, 100, 0, 88, 100, 0), DrawingPoint(8, 100, 0, 88, 100, 0)});
    b.PlanShape(sinkPlan, primkind::kEllipse, applianceSymbol,
                {DrawingPoint(32, 100, 0, 53, 100, 0), Across(6, 100, 6, 100)});
    b.PlanShape(sinkPlan, primkind::kEllipse, applianceSymbol,
                {DrawingPoint(32, 100, 0, 9, 100, 0), Across(5, 100, 5, 100)});
    for (int groove = 0; groove < 4; ++groove)
        b.PlanShape(sinkPlan, primkind::kPolyline, applianceSymbol,
                    {DrawingPoint(64, 100, 0, 26 + 16 * groove, 100, 0),
                     DrawingPoint(92, 100, 0, 26 + 16 * groove, 100, 0)});
    // The hob: four rings, two large and two small, each an outer and an inner circle.
    const int hobPlan = b.Plan(t.Use("Plaque", "Hob"), applianceSymbol);
    for (const HobRing& r : kHobRings) {
        b.PlanShape(hobPlan, primkind::kEllipse, applianceSymbol,
                    {DrawingPoint(r.x, 100, 0, r.y, 100, 0), Across(r.size, 100, r.size, 100)});
        b.PlanShape(
            hobPlan, primkind::kEllipse, applianceSymbol,
            {DrawingPoint(r.x, 100, 0, r.y, 100, 0), Across(r.size / 2, 100, r.size / 2, 100)});
    }
    const int appliancePlan = b.Plan(t.Use("Appareil", "Appliance"), applianceSymbol);
    const int worktopPlan = b.Plan(t.Use("Plan de travail", "Worktop"), worktopSymbol);
    const int baseOneFront = UnitFront(b, t.Use("Façade basse", "Base front"), 1, true, joint);
    const int baseTwoFront =
        UnitFront(b, t.Use("Façade basse 2 portes", "Base front, 2 doors"), 2, true, joint);
    const int wallOneFront = UnitFront(b, t.Use("Façade haute", "Wall front"), 1, false, joint);
    const int wallTwoFront =
        UnitFront(b, t.Use("Façade haute 2 portes", "Wall front, 2 doors"), 2, false, joint);
    const int ovenDoorBelow =
        HousingDoor(b, t.Use("Façade colonne four, bas", "Oven tall front, below"), true, joint);
    const int ovenDoorAbove =
        HousingDoor(b, t.Use("Façade colonne four, haut", "Oven tall front, above"), false, joint);
    const int tallFront = TallFront(b, t.Use("Façade colonne", "Tall front"), joint);

    const int base = b.Category(t.Use("Meubles bas", "Base units"), "BAS");
    const int wall = b.Category(t.Use("Meubles hauts", "Wall units"), "HAUT");
    const int tall = b.Category(t.Use("Colonnes", "Tall units"), "COL");
    const int tops = b.Category(t.Use("Plans de travail", "Worktops"), "PLAN");
    const int thickTops = b.Category(t.Use("Plans de travail épais", "Thick worktops"), "PLANE");
    const int appliances = b.Category(t.Use("Électroménager", "Appliances"), "ELEC");
    const int linear = b.Category(t.Use("Linéaires", "Linear articles"), "LIN");
    const int parts = b.Category(t.Use("@Composants", "@Components"), "COMP");

    // The kitchen units make one family: priced per model, their fronts, carcasses and
    // handles chosen among the model's finishes, so that a finish text names their model.
    const int units =
        b.Family(t.Use("Meubles de cuisine", "Kitchen units"), "MEUBLES",
                 FAMF_PRICE_PER_MODEL | FAMF_MODEL_FRONT | FAMF_MODEL_CARCASS | FAMF_MODEL_HANDLE);

    const uint16_t byModel = BLOCKF_PRICED | BLOCKF_MODEL_PRICES;
    const uint16_t priced = BLOCKF_PRICED;

    // The parts the base units are made of: a carcass, and the plinth and worktop below. The
    // base units take their settings, pricing by model included, from their carcass.
    BlockSpec spec{"CAISSON"};
    spec.flags = byModel;
    spec.family = units;
    spec.layer = kLayerUnits;
    spec.drawing2D = plan;
    spec.drawing3D = baseDoor;
    spec.texture = white;
    spec.altitude = 100;
    const int carcassBlock = b.Block(parts, t.Use("Caisson", "Carcass"), spec);
    b.Decor(parts, carcassBlock, 0, baseOneFront);
    b.Element(parts, carcassBlock, "CAISSON", 600, 580, 720, 0);
    spec.code = "CAISSON2";
    const int carcassTwoBlock = b.Block(parts, t.Use("Caisson 2 portes", "Carcass, 2 doors"), spec);
    b.Decor(parts, carcassTwoBlock, 0, baseTwoFront);
    b.Element(parts, carcassTwoBlock, "CAISSON2", 800, 580, 720, 0);

    // The door front that hides an appliance built in among the base units (the other maker's
    // integrated dishwasher calls it): a door panel alone, in the model's front finish with
    // its handle as the base units' doors, so that the appliance reads as one of the run.
    spec.code = "FLV";
    spec.drawing2D = -1;
    spec.drawing3D = b.DoorPanel(t.Use("Façade d'appareil", "Appliance front"));
    const int applianceFront =
        b.Block(parts, t.Use("Façade lave-vaisselle", "Dishwasher front"), spec);
    b.Decor(parts, applianceFront, 0, baseOneFront);
    b.Element(parts, applianceFront, "FLV", 600, 580, 720, 0);

    // The worktops: two ranges, each its own section, of one finish family.
    if (!WorktopRanges(b, t, {tops, thickTops}, worktop, worktopPlan, worktopProfile, white))
        return std::string(kDemoFile) + ": " + (b.Ok() ? "the worktops' family" : b.Error());

    // Linear articles: one element per bar length, priced by the metre laid, as a kitchen shop
    // sells them cut to the run (a short piece costs its length, not a whole bar).
    spec = BlockSpec{"PLINTHE"};
    spec.pricing = kPricedByLength;
    spec.kind = 6;
    spec.flags = priced | BLOCKF_WIDTH_VARIABLE;
    spec.drawing2D = linearPlan;
    spec.drawing3D = box;
    spec.texture = grey;
    spec.linearType = kPlinthOutlineType;
    spec.contourCode = kLinearContourCode;
    spec.layer = kLayerLinear;
    // One piece per side of the run, mitred at its corners and as long as that side.
    spec.subKind = 1;
    const int plinth = b.Block(linear, t.Use("Plinthe", "Plinth"), spec);
    b.Element(linear, plinth, "PLI240", 2400, 16, 100, 1000);
    struct Linear {
        const char* code;
        const char* french;
        const char* english;
        int depth, height;
        int32_t price;
    };
    // Prices per metre.
    const Linear linears[] = {{"CORN", "Corniche", "Cornice", 30, 60, 1450},
                              {"CACHEL", "Cache-lumière", "Pelmet", 20, 40, 1150},
                              {"CHANT", "Chant de plan", "Worktop edge", 2, 38, 500}};
    for (const Linear& l : linears) {
        spec.code = l.code;
        spec.linearType = uint8_t(kCorniceOutlineType + (&l - linears));
        // The worktop edge is cut to the thickness of the worktop it edges, either range's.
        const bool edge = std::strcmp(l.code, "CHANT") == 0;
        spec.flags = uint16_t(priced | BLOCKF_WIDTH_VARIABLE | (edge ? BLOCKF_HEIGHT_VARIABLE : 0));
        const int block = b.Block(linear, t.Use(l.french, l.english), spec);
        b.Element(linear, block, (std::string(l.code) + "240").c_str(), 2400, l.depth, l.height,
                  l.price);
    }

    // Base units: a carcass standing on its plinth, from their script; the worktop over a run
    // of them is laid along their fronts (the worktops' outline type).
    spec = BlockSpec{"BAS1P"};
    spec.flags = byModel;
    spec.family = units;
    spec.layer = kLayerUnits;
    const Widths oneDoor{300, 600, 50, 580, 720};
    const int baseOne = b.Block(base, t.Use("Meuble bas 1 porte", "Base unit, 1 door"), spec);
    b.Elements(base, baseOne, "MB1P", oneDoor, BaseUnitPrice);
    b.Script(base, baseOne, "CAISSON(TC=\"Meuble bas 1 porte\") !CAISSON !PLINTHE(Z=-100, H=100)");
    // The script draws the carcass twice (the call that gives the unit its settings, then
    // the carcass part): each door panel takes the front.
    b.Decor(base, baseOne, 0, baseOneFront);
    b.Decor(base, baseOne, 1, baseOneFront);
    PriceByModels(b, base, baseOne, oneDoor, BaseUnitPrice);
    spec.code = "BAS2P";
    const Widths twoDoors{600, 1200, 100, 580, 720};
    const int baseTwo = b.Block(base, t.Use("Meuble bas 2 portes", "Base unit, 2 doors"), spec);
    b.Elements(base, baseTwo, "MB2P", twoDoors, BaseUnitPrice);
    b.Script(base, baseTwo,
             "CAISSON2(TC=\"Meuble bas 2 portes\") !CAISSON2 !PLINTHE(Z=-100, H=100)");
    // The script draws the carcass twice (the call that gives the unit its settings, then
    // the carcass part): each door panel takes the front.
    b.Decor(base, baseTwo, 0, baseTwoFront);
    b.Decor(base, baseTwo, 1, baseTwoFront);
    PriceByModels(b, base, baseTwo, twoDoors, BaseUnitPrice);

    // Wall units hang with their top at 2,160 mm, their bottom at 1,440.
    spec = BlockSpec{"HAUT1P"};
    spec.flags = byModel;
    spec.family = units;
    spec.layer = kLayerUnits;
    spec.installation = 1;
    spec.altitude = 2160;
    spec.drawing2D = wallUnitPlan;
    spec.drawing3D = door;
    spec.texture = white;
    const Widths wallOne{300, 600, 50, 330, 720};
    const int wallOneBlock = b.Block(wall, t.Use("Meuble haut 1 porte", "Wall unit, 1 door"), spec);
    b.Decor(wall, wallOneBlock, 0, wallOneFront);
    b.Elements(wall, wallOneBlock, "MH1P", wallOne, WallUnitPrice);
    PriceByModels(b, wall, wallOneBlock, wallOne, WallUnitPrice);
    spec.code = "HAUT2P";
    const Widths wallTwo{600, 1000, 100, 330, 720};
    const int wallTwoBlock =
        b.Block(wall, t.Use("Meuble haut 2 portes", "Wall unit, 2 doors"), spec);
    b.Decor(wall, wallTwoBlock, 0, wallTwoFront);
    b.Elements(wall, wallTwoBlock, "MH2P", wallTwo, WallUnitPrice);
    PriceByModels(b, wall, wallTwoBlock, wallTwo, WallUnitPrice);

    // Tall units stand on a plinth like the base units: a tall carcass with its front, and
    // the plinth below, from their script.
    spec = BlockSpec{"CAISSONF"};
    spec.flags = byModel;
    spec.family = units;
    spec.layer = kLayerUnits;
    spec.drawing2D = plan;
    spec.drawing3D = door;
    spec.texture = white;
    spec.altitude = 100;
    // The oven column's carcass is a housing: open between its doors, where the oven goes.
    spec.drawing3D = b.HousingBox(t.Use("Caisson à niche", "Housing carcass"), white,
                                  kOvenOpeningLow, kOvenOpeningHigh, kHousingRecess);
    b.HeightMarks(spec.drawing3D, 0);
    const int ovenCarcass =
        b.Block(parts, t.Use("Caisson colonne four", "Oven tall carcass"), spec);
    spec.drawing3D = door;
    b.Decor(parts, ovenCarcass, 0, ovenDoorBelow);
    b.Decor(parts, ovenCarcass, 1, ovenDoorAbove);
    b.Element(parts, ovenCarcass, "CAISSONF", 600, 580, 2060, 0);
    spec.code = "CAISSONR";
    const int fridgeCarcass =
        b.Block(parts, t.Use("Caisson colonne réfrigérateur", "Fridge tall carcass"), spec);
    b.Decor(parts, fridgeCarcass, 0, tallFront);
    b.Element(parts, fridgeCarcass, "CAISSONR", 600, 580, 2060, 0);

    spec = BlockSpec{"COLF"};
    spec.flags = byModel;
    spec.family = units;
    spec.layer = kLayerUnits;
    const Widths tallWidths{600, 600, 100, 580, 2060};
    const char* ovenName = t.Use("Colonne four", "Oven tall unit");
    const int oven = b.Block(tall, ovenName, spec);
    b.Elements(tall, oven, "COF", tallWidths, TallUnitPrice);
    b.Script(tall, oven,
             (std::string("CAISSONF(TC=\"") + ovenName + "\") !CAISSONF !PLINTHE(Z=-100, H=100)")
                 .c_str());
    // As for the base units, each carcass the script draws takes the front: here its two
    // doors, each on its panel.
    for (int position = 0; position < 4; position += 2) {
        b.Decor(tall, oven, position, ovenDoorBelow);
        b.Decor(tall, oven, position + 1, ovenDoorAbove);
    }
    PriceByModels(b, tall, oven, tallWidths, TallUnitPrice);
    spec.code = "COLR";
    const char* fridgeName = t.Use("Colonne réfrigérateur", "Fridge tall unit");
    const int fridgeTall = b.Block(tall, fridgeName, spec);
    b.Elements(tall, fridgeTall, "COR", tallWidths, TallUnitPrice);
    b.Script(tall, fridgeTall,
             (std::string("CAISSONR(TC=\"") + fridgeName + "\") !CAISSONR !PLINTHE(Z=-100, H=100)")
                 .c_str());
    b.Decor(tall, fridgeTall, 0, tallFront);
    b.Decor(tall, fridgeTall, 1, tallFront);
    PriceByModels(b, tall, fridgeTall, tallWidths, TallUnitPrice);

    // Appliances, each at its own price.
    struct Appliance {
        const char* code;
        const char* french;
        const char* english;
        int plan, drawing3D, texture;
        int width, depth, height;
        int32_t price;
        uint8_t installation;
        int16_t altitude;
    };
    // The sink and the hob hang from their tops, which lie 2 units above the worktop's top
    // (the base units' 820 and the worktop's 38): set into it, they stand on it by their rims.
    constexpr int16_t kSetInTop = 860;
    // In 3D each rests on the worktop by a rim 2 units thick (its top 2 units above the
    // worktop's), the bowl and the rings lying on it as their plans draw them. Under the rim
    // only the sink's bowl and the hob's casing go down into the unit below, within its sides:
    // the sink is wider than the 600 mm unit it is often set into, whose carcass its body would
    // show through.
    constexpr int16_t kRim = 2;
    const std::vector<VPOINT2D> bowl = {
        DrawingPoint(8, 100, 0, 18, 100, 0), DrawingPoint(56, 100, 0, 18, 100, 0),
        DrawingPoint(56, 100, 0, 88, 100, 0), DrawingPoint(8, 100, 0, 88, 100, 0)};
    const int sink3D = b.ApplianceTop(t.Use("Évier", "Sink"), grey, kRim, bowl, {bowl});
    std::vector<std::vector<VPOINT2D>> rings;
    for (const HobRing& r : kHobRings)
        rings.push_back(RingOutline(r, 600, 520));
    const std::vector<VPOINT2D> casing = {
        DrawingPoint(5, 100, 0, 5, 100, 0), DrawingPoint(95, 100, 0, 5, 100, 0),
        DrawingPoint(95, 100, 0, 95, 100, 0), DrawingPoint(5, 100, 0, 95, 100, 0)};
    const int hob3D = b.ApplianceTop(t.Use("Plaque", "Hob"), steel, kRim, casing, rings);
    // The oven, seen in its column's opening, has a maker's front on its steel body: a graphite
    // door with its smoked glass window and handle under a control strip.
    const int ovenFront = OvenFront(b, t.Use("Façade four", "Oven front"),
                                    FrontTextures{graphite, ovenGlass, graphite, steel});
    const int ovenBody = b.DoorBox(t.Use("Appareil à façade", "Appliance with a front"), steel);
    const Appliance list[] = {
        {"EVIER", "Évier", "Sink", sinkPlan, sink3D, steel, 800, 500, 200, 18900, 1, kSetInTop},
        {"PLAQUE", "Plaque de cuisson", "Hob", hobPlan, hob3D, ovenGlass, 600, 520, 50, 34900, 1,
         kSetInTop},
        {"FOUR", "Four", "Oven", appliancePlan, ovenBody, steel, 600, 560, 600, 49900, 0,
         kOvenOpeningAltitude},
        {"FRIGO", "Réfrigérateur", "Fridge", appliancePlan, box, steel, 600, 560, 1780, 69900, 0,
         100}};
    // Kept out of collision handling: an article set into the worktop is dropped over its
    // unit and stays there, where pushing it clear of the unit would put it beside it.
    constexpr uint16_t kOutOfCollisions = 0x2000;
    for (const Appliance& a : list) {
        spec = BlockSpec{a.code};
        spec.flags = a.altitude == kSetInTop ? uint16_t(priced | kOutOfCollisions) : priced;
        if (a.altitude == kSetInTop) spec.carriedContours = uint8_t(1u << kWorktopContourCode);
        spec.drawing2D = a.plan;
        spec.drawing3D = a.drawing3D;
        spec.texture = a.texture;
        spec.installation = a.installation;
        spec.altitude = a.altitude;
        spec.layer = kLayerAppliances;
        const int block = b.Block(appliances, t.Use(a.french, a.english), spec);
        if (a.drawing3D == ovenBody) b.Decor(appliances, block, 0, ovenFront);
        b.Element(appliances, block, a.code, a.width, a.depth, a.height, a.price);
    }

    // Doors and windows, put in the walls: in plan a symbol of their own, in 3D a leaf that
    // fills the opening.
    const int openingSymbol = b.SymbolTexture(t.Use("Symbole menuiserie", "Door and window symbol"),
                                              0xF0F0E6, kSymbolPen);
    const int glass = b.Texture(t.Use("Verre", "Glass"), "gris.bmp", 0xE6DCC8);
    // In plan a door is its frame in the wall, its leaf open square to the wall and the arc
    // the leaf sweeps, on the side of the room (before the depth's 0); a window its frame with
    // the glazing's two lines along the wall.
    const int doorPlan = b.DoorPlan(t.Use("Porte de passage", "Doorway"), openingSymbol);
    const int windowPlan = b.WindowPlan(t.Use("Fenêtre", "Window"), openingSymbol);
    // In 3D both are open through the wall round what fills them: a door's leaf 40 thick, a
    // window's pane, across the middle of the wall, their reveals white.
    const int door3D = b.OpeningFrame(t.Use("Porte de passage", "Doorway"), white, 40);
    const int window3D = b.OpeningFrame(t.Use("Fenêtre", "Window"), white, 0);
    const int joinery = b.Category(t.Use("Menuiseries", "Doors and windows"), "MENU");
    struct Opening {
        const char* code;
        const char* french;
        const char* english;
        uint8_t kind;
        int plan, drawing3D;
        int texture;
        int16_t altitude;
        int width, depth, height;
        int32_t price;
    };
    const Opening openings[] = {
        {"PORTE", "Porte", "Door", 1, doorPlan, door3D, oak, 0, 800, 200, 2100, 39900},
        {"FENETRE", "Fenêtre", "Window", 2, windowPlan, window3D, glass, 1000, 800, 200, 1100,
         29900}};
    for (const Opening& o : openings) {
        spec = BlockSpec{o.code};
        spec.kind = o.kind;
        spec.flags = priced;
        spec.drawing2D = o.plan;
        spec.drawing3D = o.drawing3D;
        spec.texture = o.texture;
        spec.altitude = o.altitude;
        const int block = b.Block(joinery, t.Use(o.french, o.english), spec);
        b.Element(joinery, block, (std::string(o.code).substr(0, 2) + "080").c_str(), o.width,
                  o.depth, o.height, o.price);
    }

    if (auto e = AddAutomaticLinears(b, t, fronts, plan, wallUnitPlan, worktopPlan); !e.empty())
        return e;
    b.Property(kPricesIncludeVATProperty, "1"); // every block, once all are made
    if (!b.Save(out.Path(kDemoFile))) return std::string(kDemoFile) + ": " + b.Error();
    return {};
}

} // namespace demo
