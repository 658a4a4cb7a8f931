// PIECE.CAT, the constraints catalogue the room step offers: the openings put in the walls (a
// passage, a door, a window), in a hidden section the floor, and a sloping ceiling. It is opened
// with a password, as a maker's own catalogues are, and is not in the catalogue list: the
// designer reaches it only through the room step.
#include "tools/demo/demo.h"
#include "tools/demo/demo_builder.h"

#include "engine/catalog/catalog_blocks.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace demo {

std::string WritePieceCatalogue(Output& out) {
    Texts& t = out.texts;
    CatalogueBuilder b;
    b.Property(0, t.Use("Pièce", "Room"));
    b.Property(1, "PIECE");
    b.Property(2, "EUR");
    b.Property(5, "1");
    b.Property(10, kPiecePassword);

    // Openings as in the fitted-kitchen catalogue: in plan a symbol of their own, in 3D their
    // outlines on both faces of the wall and the reveals between them. The room's colours are
    // given to them when they are placed; these are what they show until then.
    constexpr uint32_t kSymbolPen = 0x303030;
    const int white = b.Texture(t.Use("Blanc", "White"), "blanc.bmp", 0xF4F4F4);
    const int oak = b.Texture(t.Use("Chêne", "Oak"), "chene.bmp", 0x5A8CC0);
    const int glass = b.Texture(t.Use("Verre", "Glass"), "gris.bmp", 0xE6DCC8);
    const int tiles = b.Texture(t.Use("Carrelage", "Floor tiles"), "blanc.bmp", 0xD2DCE6);
    const int openingSymbol = b.SymbolTexture(t.Use("Symbole menuiserie", "Door and window symbol"),
                                              0xF0F0E6, kSymbolPen);
    const int floorSymbol =
        b.SymbolTexture(t.Use("Symbole sol", "Floor symbol"), 0xF8F8F8, kSymbolPen);
    const int openingPlan = b.Plan(t.Use("Menuiserie", "Door or window"), openingSymbol);
    const int opening3D = b.OpeningBox(t.Use("Menuiserie", "Door or window"));
    // A door and a window drawn as in the kitchen catalogue: in plan the door's leaf and swing,
    // the window's glazing; in 3D open through the wall round a leaf or a pane.
    const int doorPlan = b.DoorPlan(t.Use("Porte de passage", "Doorway"), openingSymbol);
    const int windowPlan = b.WindowPlan(t.Use("Fenêtre", "Window"), openingSymbol);
    const int door3D = b.OpeningFrame(t.Use("Porte de passage", "Doorway"), white, 40);
    const int window3D = b.OpeningFrame(t.Use("Fenêtre", "Window"), white, 0);
    // The floor takes the room's floor colour as its own first colour, in plan and in 3D.
    constexpr int kFirstOwnColour = 3;
    const int floorPlan = b.Plan(t.Use("Sol", "Floor"), floorSymbol, 0, kFirstOwnColour);
    const int floorBox = b.Box(t.Use("Dalle", "Slab"), kFirstOwnColour);

    const int openings = b.Category(t.Use("Ouvertures", "Openings"), "OUV");
    // The first block is the one the [Application] AEW switch of DOV.INI shows or hides: a
    // doorway without a leaf, a door of the engine's kinds as far as the wall is concerned.
    struct Opening {
        const char* code;
        const char* french;
        const char* english;
        uint8_t kind; // 1 door, 2 window
        int plan, drawing3D;
        int texture;
        int16_t altitude;
        int width, depth, height;
    };
    const Opening list[] = {
        {"PASSAGE", "Passage", "Passage", 1, openingPlan, opening3D, white, 0, 900, 200, 2100},
        {"PORTE", "Porte", "Door", 1, doorPlan, door3D, oak, 0, 800, 200, 2100},
        {"FENETRE", "Fenêtre", "Window", 2, windowPlan, window3D, glass, 1000, 800, 200, 1100},
    };
    for (const Opening& o : list) {
        BlockSpec spec{o.code};
        spec.kind = o.kind;
        spec.drawing2D = o.plan;
        spec.drawing3D = o.drawing3D;
        spec.texture = o.texture;
        spec.altitude = o.altitude;
        const int block = b.Block(openings, t.Use(o.french, o.english), spec);
        b.Element(openings, block,
                  (std::string(o.code).substr(0, 2) + "0" + std::to_string(o.width / 10)).c_str(),
                  o.width, o.depth, o.height, 0);
    }

    // The floor: a thin slab under the room, of the family whose code the room's colours look
    // for. Its section name marks the floor of the room templates, and hides it from the tree.
    const int floors = b.Category(t.Use("@FL", "@FL"), "SOL");
    const int floorFamily = b.Family(t.Use("Sol", "Floor"), "SOL", 0);
    BlockSpec spec{"SOL"};
    spec.family = floorFamily;
    spec.drawing2D = floorPlan;
    spec.drawing3D = floorBox;
    spec.texture = tiles;
    spec.altitude = -kFloorThickness;
    const int floor = b.Block(floors, t.Use("Sol", "Floor"), spec);
    b.Element(floors, floor, "SOL", kRoomWidth, kRoomDepth, kFloorThickness, 0);

    // A sloping ceiling: a box whose three sizes vary, dimensioned by the sample object wizard
    // the engine calls through the block's script (the engine INI allows "pendix.Wizard"). It
    // comes with its lower face at 2000, its top at the demo room's ceiling.
    const int constraints = b.Category(t.Use("Contraintes", "Constraints"), "CTR");
    const int slopeSymbol = b.SymbolTexture(t.Use("Symbole sous-pente", "Sloping ceiling symbol"),
                                            0xE8E8E8, kSymbolPen);
    BlockSpec slope{"SOUSPENTE"};
    slope.drawing2D = b.Plan(t.Use("Sous-pente", "Sloping ceiling"), slopeSymbol);
    slope.drawing3D = b.Box(t.Use("Sous-pente", "Sloping ceiling"));
    slope.texture = white;
    slope.altitude = int16_t(kRoomHeight - 500);
    const char* slopeName = t.Use("Sous-pente", "Sloping ceiling");
    const int slopeBlock = b.Block(constraints, slopeName, slope);
    b.Element(constraints, slopeBlock, "SP100", 1000, 600, 500, 0);
    // Setting a script that calls no block resets the block: its name is rebuilt from the
    // script's calls (a wizard call names nothing), its sizes become fixed, its limits and
    // colour are dropped. They are given again after the script, and its sizes made free:
    // limits left unset would hold it to its element's.
    b.Script(constraints, slopeBlock, "@dll(\"pendix.dll\")");
    {
        char name[40] = {};
        BLOCK rec;
        if (!b.Ok() || !D2043(b.c(), name, &rec, nullptr, constraints, slopeBlock))
            return std::string(kPieceFile) + ": the sloping ceiling block " + b.Error();
        std::memset(name, 0, sizeof name);
        std::snprintf(name, 32, "%s", slopeName);
        rec.flags = uint16_t((rec.flags & ~BLOCKF_FIXED_DIMENSIONS) | BLOCKF_WIDTH_VARIABLE |
                             BLOCKF_DEPTH_VARIABLE | BLOCKF_HEIGHT_VARIABLE);
        rec.minWidth = rec.minDepth = rec.minHeight = 1;
        rec.maxWidth = rec.maxDepth = rec.maxHeight = 32000;
        rec.widthStep = rec.depthStep = rec.heightStep = 1;
        rec.texture1 = int16_t(white);
        if (!D2042(b.c(), name, &rec, nullptr, constraints, slopeBlock, 0))
            return std::string(kPieceFile) + ": the sloping ceiling's limits could not be set";
    }

    if (!b.Save(out.Path(kPieceFile))) return std::string(kPieceFile) + ": " + b.Error();
    return {};
}

} // namespace demo
