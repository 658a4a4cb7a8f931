// A catalogue filled through the engine's editing calls: categories, blocks, elements and
// their prices, drawings, textures, finish types and models. Every call that fails is
// remembered with what it was doing, so that a writer reports the first failure.
#pragma once

#include "engine/catalog/catalog.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_records.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace demo {

// The sizes of a block's elements: every width from `from` to `to` by `step`, at one depth
// and height.
struct Widths {
    int from, to, step;
    int depth, height;
};

// What a block is: names, code, settings and pricing.
struct BlockSpec {
    const char* code;
    uint8_t kind = 0;
    uint16_t flags = 0x001C;
    uint8_t installation = 0;
    int16_t altitude = 0;
    int drawing2D = -1;
    int drawing3D = -1;
    int texture = -1;
    int finishType = -1; // first block finish type
    uint8_t linearType = 255;
    // The contour its linear runs follow: plan polylines of colour class 35 + this code.
    uint8_t contourCode = 0;
    // The contours it belongs to (bit n: contour code n): standing over a run of that contour,
    // it does not cover it (a sink set into the worktop leaves the worktop laid under it).
    uint8_t carriedContours = 0;
    // A worktop's overhang over the run's front, and past a free end of the run, in mm.
    int16_t frontOverhang = 0;
    int16_t sideOverhang = 0;
    // The largest width of a variable block; 0: its element's own, so that a width takes the
    // smallest element that holds it.
    int16_t maxWidth = 0x7FFF;
    int family = -1; // its family (list 44), whose flags and finish types it takes
    // Its catalogue layer, which the estimate's headings read as the article's sub-topic
    // (demo::kLayerUnits ...); 255 none.
    uint8_t layer = 255;
    uint16_t flags3 = 0; // the block's third flag word (0x2: it takes an automatic altitude)
    // Its sub-kind: for a linear article 1 lays one mitred piece per segment of its run;
    // -1 keeps the record's default.
    int subKind = -1;
    // How its price is scaled (the block's price unit kind): 0 as it stands, per article; 1 by
    // the length laid, the price being per metre.
    uint8_t pricing = 0;
};

// A point of a 2D drawing at shares of its width and depth, moved by offsets in units.
VPOINT2D DrawingPoint(int xn, int xd, int dx, int yn, int yd, int dy);

class CatalogueBuilder {
  public:
    CatalogueBuilder();
    ~CatalogueBuilder();
    CatalogueBuilder(const CatalogueBuilder&) = delete;
    CatalogueBuilder& operator=(const CatalogueBuilder&) = delete;

    CATALOG* c() { return cat_; }
    const std::string& Error() const { return error_; }
    bool Ok() const { return error_.empty(); }

    // The catalogue's own properties by property id.
    void Property(int id, const char* text);

    // A category at the end; its rank.
    int Category(const char* name, const char* code);
    // A block at the end of a category; its rank in the category.
    int Block(int category, const char* name, const BlockSpec& spec);
    // The global rank of block `rank` of a category.
    int BlockRank(int category, int rank) const;
    // Elements of a block, one per width, each with a reference made of the prefix and the
    // width in centimetres; the own price of each from `price` (hundredths, by width).
    void Elements(int category, int rank, const char* prefix, const Widths& widths,
                  int32_t (*price)(int width));
    void Element(int category, int rank, const char* reference, int width, int depth, int height,
                 int32_t price);
    // The price of an element (category, block rank, index) in a variant, through the
    // element price texts.
    void VariantPrice(int category, int rank, int index, int variant, int32_t price);
    // The block script (text 24 of the block); the engine expands it into the block.
    void Script(int category, int rank, const char* script);
    // A component of a block made from one call that names the catalogue it takes its article
    // from (CAT), as a script would write it; without the prefix that sets a constituent
    // aside, the component is drawn.
    void LinkedComponent(int category, int rank, const char* call);

    // A 2D drawing of geometry set 0, the plan symbol of an article: a rectangle over the
    // whole width and depth, and `ellipses` ellipses side by side inside it, all filled and
    // outlined as texture `symbol` gives them (its brush and its pen); its rank.
    // colourClass 3 and up take the object's own colour of that slot (3 the first).
    int Plan(const char* name, int symbol, int ellipses = 0, int colourClass = 0);
    // A shape added to a plan drawing (set 0) in the symbol texture's pen and fill: a polygon
    // or a polyline through the points, or an ellipse of a size at a centre (the first two
    // points); `kind` a primkind.
    void PlanShape(int drawing, int kind, int symbol, const std::vector<VPOINT2D>& points);
    // The plan of a door: its frame over the width and depth, its leaf open square to the wall
    // and the arc the leaf sweeps, before the depth's 0 (the room's side); its rank.
    int DoorPlan(const char* name, int symbol);
    // The plan of a window: its frame and the glazing's two lines along the wall; its rank.
    int WindowPlan(const char* name, int symbol);
    // A 3D drawing: a box over the three sizes, its base face extruded up, its faces in a
    // colour class (1: the block's own finish) and texture (-1: none of its own); its rank.
    int Box(const char* name, int colourClass = 1, int texture = -1);
    // A door's or a window's 3D drawing: a box over the three sizes whose first two faces are
    // its outlines on the two faces of the wall it stands in (its front at depth 0, then its
    // back), which the wall cuts out of its own faces; its rank.
    int OpeningBox(const char* name);
    // A door's or a window's 3D drawing as it stands in its wall, open round what fills it: its
    // outlines on the two faces of the wall (its front at depth 0, then its back) first, as the
    // wall reads them to cut its faces, in runs of points that are not drawn; the reveals round
    // the opening, two-sided, in texture `reveal`; and across the middle of the wall's
    // thickness a leaf `leaf` units thick in the block's own finish (a door) or, at 0, a
    // two-sided pane (a window); its rank.
    int OpeningFrame(const char* name, int reveal, int16_t leaf);
    // An appliance set into the worktop: its rim, a slab over its width and depth `rim` units
    // thick whose top is the article's altitude (it rests on the worktop by it); under the rim,
    // down to the article's bottom, its body over `body` alone (four corners in shares of the
    // width and depth, in the order of the box's base), so that below the worktop it keeps
    // inside the unit it is set into, as a sink's bowl or a hob's casing; and, 1 unit above
    // its top, the polygons of `marks` (shares of the width and depth, each a closed outline)
    // in texture `texture`, as a sink's bowl or a hob's rings show on it; its rank.
    int ApplianceTop(const char* name, int texture, int16_t rim, const std::vector<VPOINT2D>& body,
                     const std::vector<std::vector<VPOINT2D>>& marks);
    // A handle's 3D drawing: a box centred on the handle's place (its width and depth the
    // handle's), standing `height` units out of the door it is laid on; its faces in a colour
    // class; its rank.
    int HandleBox(const char* name, int colourClass, int16_t height);
    // A unit's box in the carcass finish's colour class, in texture `carcass` while no
    // carcass finish is chosen, with a door panel just in front of its front face, a decor
    // position on the panel (origin at the bottom left, first side along the width, second up
    // the height) and the door's width as a dimension segment; its rank.
    int DoorBox(const char* name, int carcass);
    // A housing's carcass: DoorBox with an opening across its front from `low` to `high`
    // units up, where an appliance goes in: no door panel there, and the carcass's front across
    // the opening stands `recess` units back, so that what it shows is the housing's inside, or
    // the front of the appliance housed in it (which stands on the unit's front), never a
    // panel in front of it. A door panel below the opening and one above, each with a decor
    // position of its own (the lower one's first). Its rank.
    int HousingBox(const char* name, int carcass, int16_t low, int16_t high, int16_t recess);
    // The door panel of DoorBox alone, with its decor position, where no box stands behind it:
    // the front laid on an appliance built in among the units; its rank.
    int DoorPanel(const char* name);
    // The heights a fitter reads off an elevation, as vertical dimension points on
    // the left side of a 3D drawing's front: its bottom and `aboveTop` units above its top (a
    // base unit's worktop stands on it).
    void HeightMarks(int drawing, int16_t aboveTop);
    // An empty drawing of the decor geometry set, which door fronts and handles are drawn in;
    // its rank in the set.
    int DecorDrawing(const char* name);
    // A polygon or polyline (`kind`, a primkind) of a decor drawing, in a colour class (19 the
    // model's front finish, 27 its handle finish) or, with class 0, in a texture of its own.
    void DecorShape(int drawing, int kind, int colourClass, int texture,
                    std::initializer_list<VPOINT2D> points);
    // The place of the model's handle on a decor drawing.
    void DecorHandle(int drawing, const VPOINT2D& at);
    // Decor `drawing` of the decor set laid on decor position `position` of a block.
    void Decor(int category, int rank, int position, int drawing);

    // A texture with its picture file (name only; the file lies beside the catalogue) and a
    // colour (0xBBGGRR) for drawings without pictures; its rank.
    int Texture(const char* name, const char* picture, uint32_t colour);
    // A texture of plan symbols: no picture, a fill colour and an outline colour; its rank.
    int SymbolTexture(const char* name, uint32_t fill, uint32_t outline);
    // A texture of plan symbols drawn as an outline alone, unfilled, in a dashed pen: what is
    // below stays visible through it; its rank.
    int DashedSymbolTexture(const char* name, uint32_t outline) {
        return OutlineTexture(name, outline, 1);
    }
    // The same in a pen of style `penStyle` (0 solid, 1 dashed); its rank.
    int OutlineTexture(const char* name, uint32_t outline, int penStyle);
    // A worktop profile, laid along the worktop's outline: its top face, its bottom face (the
    // two the outline replaces), then its edge, a band of the height standing on the profile's
    // own line (depth 0), and its two ends; colour class `colourClass` in texture `texture`
    // until a finish gives that class its own; its rank.
    int WorktopProfile(const char* name, int colourClass, int texture);

    // A model finish type with its finishes (code, name, texture); its rank.
    struct Finish {
        const char* code;
        const char* name;
        int texture;
        uint16_t flags;
        int32_t price; // hundredths, the finish's own price
        int slot = 0;  // the finish slot its texture fills: colour class 19 + slot on a model
        // A handle: its 2D drawing of the decor set and the 3D drawing of the same name, and
        // its width and height (mm), placed on the door where the front puts it.
        int drawing = -1, drawing3D = -1;
        int16_t width = 0, height = 0;
    };
    int ModelFinishType(const char* name, uint8_t kind, std::initializer_list<Finish> finishes);
    // A block finish type with its finishes; its rank.
    int BlockFinishType(const char* name, uint8_t kind, std::initializer_list<Finish> finishes);
    // A family of blocks: its flags (FAMF_*) say which model finish kinds its blocks take
    // and whether they are priced per model; its rank.
    int Family(const char* name, const char* code, uint16_t flags);
    // A model offering the finish types; its rank.
    int Model(const char* name, const char* code, std::initializer_list<int16_t> finishTypes);

    // Writes the catalogue; 1 on success.
    int Save(const std::string& path);

  private:
    bool Check(int ok, const std::string& what);
    // A door panel with its decor position on the front of drawing `drawing`, measured by
    // the elevation's dimensions when asked.
    void AddDoor(int drawing, const char* name, bool measured);

    CATALOG* cat_ = nullptr;
    std::string error_;
};

} // namespace demo
