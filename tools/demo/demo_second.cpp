// DEMO2.CAT: built-in appliances of another maker, a catalogue of its own with no base.
#include "tools/demo/demo.h"
#include "tools/demo/demo_appliance_fronts.h"
#include "tools/demo/demo_builder.h"
#include "tools/demo/demo_linear.h"

#include "engine/catalog/catalog_records.h"

#include <string>

namespace demo {

namespace {
// The appliance built in under the worktop, among the base units.
constexpr const char* kBuiltInUnder = "NLV";
// Its door front, from the fitted-kitchen catalogue: the size of the appliance, on its front,
// in the finishes the kitchen's units have there; its price is the appliance's (NF).
constexpr const char* kBuiltInFront = "FLV(CAT=\"DEMO\", NF)";
} // namespace

std::string WriteSecondCatalogue(Output& out) {
    Texts& t = out.texts;
    CatalogueBuilder b;
    b.Property(0, t.Use("Électro Nova", "Electro Nova"));
    b.Property(1, "NOVA");
    b.Property(2, "EUR");
    b.Property(5, "1");
    b.Property(7, "2");

    const int steel = b.Texture(t.Use("Inox", "Stainless steel"), "inox.bmp", 0xC8C8C8);
    // The appliances' plan symbol: light blue outlined in dark grey, as in the fitted-kitchen
    // catalogue.
    const int symbol =
        b.SymbolTexture(t.Use("Symbole électroménager", "Appliance symbol"), 0xEBD7C3, 0x303030);
    const int plan = b.Plan(t.Use("Rectangle", "Rectangle"), symbol);
    // What hangs over the base articles (the hood over the hob) is drawn in plan as the wall
    // units are: its dashed outline alone, so that the rings of the hob below stay in sight.
    const int hungSymbol =
        b.DashedSymbolTexture(t.Use("Symbole appareil haut", "Wall-hung appliance symbol"),
                              0x303030);
    const int hungPlan = b.Plan(t.Use("Appareil haut", "Wall-hung appliance"), hungSymbol);
    const int box = b.Box(t.Use("Boîte", "Box"));
    // What shows its front among the units (the oven and the microwave in their tall units, the
    // hood under the wall units) has a maker's front on a steel body: a panel whose decor the block
    // lays on it.
    const int fronted = b.DoorBox(t.Use("Appareil à façade", "Appliance with a front"), steel);
    const int glass = b.Texture(t.Use("Verre fumé", "Smoked glass"), "gris.bmp", 0x282828);
    const int graphite = b.Texture(t.Use("Graphite", "Graphite"), "gris.bmp", 0x383838);
    // The microwave: a smoked glass door over most of its width, its controls in a graphite
    // strip on the right with a steel opening button.
    const int microwaveFront = b.DecorDrawing(t.Use("Façade micro-ondes", "Microwave front"));
    b.DecorShape(microwaveFront, primkind::kPolygon, 0, glass,
                 {DrawingPoint(0, 1, 25, 0, 1, 25), DrawingPoint(1, 1, -160, 0, 1, 25),
                  DrawingPoint(1, 1, -160, 1, 1, -25), DrawingPoint(0, 1, 25, 1, 1, -25)});
    b.DecorShape(microwaveFront, primkind::kPolygon, 0, graphite,
                 {DrawingPoint(1, 1, -145, 0, 1, 25), DrawingPoint(1, 1, -25, 0, 1, 25),
                  DrawingPoint(1, 1, -25, 1, 1, -25), DrawingPoint(1, 1, -145, 1, 1, -25)});
    b.DecorShape(microwaveFront, primkind::kPolygon, 0, steel,
                 {DrawingPoint(1, 1, -115, 0, 1, 45), DrawingPoint(1, 1, -55, 0, 1, 45),
                  DrawingPoint(1, 1, -55, 0, 1, 75), DrawingPoint(1, 1, -115, 0, 1, 75)});
    // The telescopic hood: its steel body above a graphite visor drawn out along its bottom,
    // the lights and fan switches in a smoked glass band on the visor's right.
    const int hoodFront = b.DecorDrawing(t.Use("Façade hotte", "Hood front"));
    b.DecorShape(hoodFront, primkind::kPolygon, 0, graphite,
                 {DrawingPoint(0, 1, 0, 0, 1, 0), DrawingPoint(1, 1, 0, 0, 1, 0),
                  DrawingPoint(1, 1, 0, 0, 1, 70), DrawingPoint(0, 1, 0, 0, 1, 70)});
    b.DecorShape(hoodFront, primkind::kPolygon, 0, glass,
                 {DrawingPoint(1, 1, -190, 0, 1, 20), DrawingPoint(1, 1, -30, 0, 1, 20),
                  DrawingPoint(1, 1, -30, 0, 1, 50), DrawingPoint(1, 1, -190, 0, 1, 50)});
    // Above the visor, the grille the fan draws the air through: graphite slots across the
    // steel body.
    constexpr int kGrilleSlots = 15;
    for (int k = 1; k < kGrilleSlots; ++k)
        b.DecorShape(hoodFront, primkind::kPolygon, 0, graphite,
                     {DrawingPoint(k, kGrilleSlots, -5, 0, 1, 95),
                      DrawingPoint(k, kGrilleSlots, 5, 0, 1, 95),
                      DrawingPoint(k, kGrilleSlots, 5, 1, 1, -25),
                      DrawingPoint(k, kGrilleSlots, -5, 1, 1, -25)});
    // The oven, seen in its column's opening: a graphite door with its smoked glass window and
    // handle under a control strip.
    const int ovenFront = OvenFront(b, t.Use("Façade four", "Oven front"),
                                    FrontTextures{graphite, glass, graphite, steel});
    // What stands among the base units traces their contours: the worktop runs on over it and
    // the plinth along its front.
    const int builtInPlan = b.Plan(t.Use("Encastrable sous plan", "Built in under the worktop"), symbol);
    if (!TraceBaseUnitContours(b, t, builtInPlan))
        return std::string(kSecondFile) + ": the built-in appliances' contours";
    const int category = b.Category(t.Use("Appareils encastrables", "Built-in appliances"), "APP");

    struct Appliance {
        const char* code;
        const char* french;
        const char* english;
        int width, depth, height;
        int32_t price;
        int16_t altitude;
        int front = -1; // the decor on its front; -1: a plain steel body (built in, hidden)
    };
    const Appliance list[] = {
        // At its maker's altitude: dropped on a housing, it goes to the height of the opening.
        {"NFOUR", "Four multifonction", "Multifunction oven", 595, 560, 595, 59900, 900, ovenFront},
        {"NMICRO", "Four micro-ondes", "Microwave oven", 595, 400, 390, 32900, 1500,
         microwaveFront},
        // Built in among the base units: under the worktop, behind their plinth, its door
        // panel flush with their fronts.
        {"NLV", "Lave-vaisselle intégrable", "Integrated dishwasher", 600, 580, 720, 54900, 100},
        {"NHOTTE", "Hotte télescopique", "Telescopic hood", 600, 290, 200, 27900, 1450, hoodFront}};
    // The one that hangs over the worktop among the wall units.
    constexpr const char* kHungOver = "NHOTTE";
    for (const Appliance& a : list) {
        BlockSpec spec{a.code};
        spec.flags = BLOCKF_PRICED;
        spec.drawing2D = std::string(a.code) == kBuiltInUnder ? builtInPlan
                         : std::string(a.code) == kHungOver  ? hungPlan
                                                             : plan;
        spec.drawing3D = a.front >= 0 ? fronted : box;
        spec.texture = steel;
        spec.altitude = a.altitude;
        spec.layer = kLayerAppliances;
        const int block = b.Block(category, t.Use(a.french, a.english), spec);
        if (a.front >= 0) b.Decor(category, block, 0, a.front);
        b.Element(category, block, a.code, a.width, a.depth, a.height, a.price);
        // Built in, it is hidden behind a door front of the kitchen's units, which the
        // kitchen's own catalogue makes in its models' finishes.
        if (std::string(a.code) == kBuiltInUnder) b.LinkedComponent(category, block, kBuiltInFront);
        // The tall-unit versions of the ovens are 600 wide.
        if (a.width == 595)
            b.Element(category, block, (std::string(a.code) + "60").c_str(), 600, a.depth, a.height,
                      a.price + 2000);
    }

    b.Property(kPricesIncludeVATProperty, "1"); // every block, once all are made
    if (!b.Save(out.Path(kSecondFile))) return std::string(kSecondFile) + ": " + b.Error();
    return {};
}

} // namespace demo
