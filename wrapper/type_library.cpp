/*
 * Builds an in-memory description of a COM type library and turns it into a live ITypeLib from
 * which interface type information is handed out. TypeLibrary walks the class rows, describing
 * each class as a dispatch interface, a coclass and its aliases, and then appends the enumeration
 * table. InterfaceTypeInfo loads that description through LoadedTypeLib on its first call and
 * looks types up by GUID. The row table, the description and the loaded library are function-local
 * statics, each made once on first use and shared by later calls. Positions in the type list
 * matter, because coclasses and aliases refer to their interface by index.
 */
#include "wrapper/type_library.h"

#include "wrapper/classes.h"
#include "wrapper/frame.h"

namespace orvantis {

namespace {

// One enumeration of the automation interface before it becomes a TKIND_ENUM entry in TypeLibrary.
struct EnumerationRow {
    // A bare pointer that the row does not own; the rows below give it string literals, which live
    // as long as the program.
    const char* name;
    // Name and value pairs, handed on unchanged and in this order to the enumeration's type
    // description.
    std::vector<platform::com::EnumMemberDescription> members;
};

// Members in their order, with their values.
const std::vector<EnumerationRow>& Enumerations() {
    // Each value is written out and does not follow from its position: CatalogUnitId runs 0, 8, 9,
    // 1, and ObjectInfo has 178 between 55 and 56. Clients compile these numbers into their own
    // code, so an existing member must keep its value when others are added or moved. Jumps such
    // as 67, 83, 99 in ObjectInfo leave numbers without a name here; they are not gaps to close by
    // renumbering. Some values are negative, as in ObjectList and ComponentType, and those of
    // AppControlKey (1, 2, 4) are separate bits that can be combined.
    static const std::vector<EnumerationRow> rows = {
        {"CatalogTableId",
         {{"CATTABLE_CONSTANTS", 0},
          {"CATTABLE_SECTIONS", 1},
          {"CATTABLE_BLOCKS", 2},
          {"CATTABLE_ARTICLES", 3},
          {"CATTABLE_PRICES", 4},
          {"CATTABLE_PURCHASEPRICES", 5},
          {"CATTABLE_REFERENCES", 6},
          {"CATTABLE_TEXTURES", 7},
          {"CATTABLE_MODELS", 8},
          {"CATTABLE_MODELFINISHES", 9},
          {"CATTABLE_MODELHANDLES", 10},
          {"CATTABLE_FAMILIES", 11},
          {"CATTABLE_FAMILYFINISHES", 12},
          {"CATTABLE_2DENTITIES", 13},
          {"CATTABLE_2DPRIMITIVES", 14},
          {"CATTABLE_3DENTITIES", 15},
          {"CATTABLE_3DPRIMITIVES", 16},
          {"CATTABLE_MODELFINISHTYPES", 17},
          {"CATTABLE_FAMILYFINISHTYPES", 18},
          {"CATTABLE_RESOURCES", 19}}},
        {"CatalogUnitId",
         {{"CATUNIT_MILLIMETRE", 0},
          {"CATUNIT_MILLIMETRE_ONEDEC", 8},
          {"CATUNIT_MILLIMETRE_TWODEC", 9},
          {"CATUNIT_CENTIMETRE_ONEDEC", 1},
          {"CATUNIT_INCHDECIMAL", 2},
          {"CATUNIT_INCHFRACT32", 3},
          {"CATUNIT_INCHFRACT16", 4},
          {"CATUNIT_INCHFRACT8", 5}}},
        {"CatalogInfoId",
         {{"CATINFO_NAME", 0},
          {"CATINFO_CODE", 1},
          {"CATINFO_PASSWORD", 10},
          {"CATINFO_TYPE", 6},
          {"CATINFO_SUBTYPE", 8},
          {"CATINFO_BASECATALOG", 2008},
          {"CATINFO_LANGUAGE", 17},
          {"CATINFO_UNIT", 15},
          {"CATINFO_PRICETYPE", 18},
          {"CATINFO_CURRENCY", 2},
          {"CATINFO_VATINCLUDED", 1008},
          {"CATINFO_VATRATE", 9},
          {"CATINFO_CREATIONDATE", 19},
          {"CATINFO_MODIFICATIONDATE", 20},
          {"CATINFO_STARTVALIDITYDATE", 21},
          {"CATINFO_ENDVALIDITYDATE", 22},
          {"CATINFO_SELLINGPRICESWOPW", 3003},
          {"CATINFO_XML", 24}}},
        {"CatalogClusterRankType", {{"CLUSTER_FROM_ITEM", 0}}},
        {"CatalogType", {{"CATTYPE_NORMAL", 0}, {"CATTYPE_BASE", 1}}},
        {"ObjectList",
         {{"OBJLIST_ALLHEADINGS", 0},
          {"OBJLIST_ALLCATALOGUEDOBJECTS", -1},
          {"OBJLIST_ALLOBJECTS", -2}}},
        {"ObjectInfo",
         {{"OBJINFO_CATALOGFILENAME", 0},
          {"OBJINFO_CATALOGNAME", 1},
          {"OBJINFO_CATALOGCODE", 2},
          {"OBJINFO_SECTIONNAME", 3},
          {"OBJINFO_BLOCKCODE", 4},
          {"OBJINFO_NAME", 5},
          {"OBJINFO_CODE", 6},
          {"OBJINFO_KEYREF", 7},
          {"OBJINFO_REF", 8},
          {"OBJINFO_USERREF", 9},
          {"OBJINFO_HANDING", 10},
          {"OBJINFO_HANDINGTYPE", 11},
          {"OBJINFO_DIMX", 12},
          {"OBJINFO_DIMY", 13},
          {"OBJINFO_DIMZ", 14},
          {"OBJINFO_ISDIMXVAR", 15},
          {"OBJINFO_ISDIMYVAR", 16},
          {"OBJINFO_ISDIMZVAR", 17},
          {"OBJINFO_ORDERDIMX", 18},
          {"OBJINFO_ORDERDIMY", 19},
          {"OBJINFO_ORDERDIMZ", 20},
          {"OBJINFO_POSX", 21},
          {"OBJINFO_POSY", 22},
          {"OBJINFO_POSZ", 23},
          {"OBJINFO_ANGLEXY", 24},
          {"OBJINFO_ANGLEYZ", 25},
          {"OBJINFO_ANGLEZX", 26},
          {"OBJINFO_DISTLEFTWALL", 27},
          {"OBJINFO_DISTRIGHTWALL", 28},
          {"OBJINFO_UNITTEXT", 29},
          {"OBJINFO_UNITVALUE", 30},
          {"OBJINFO_ID", 31},
          {"OBJINFO_TYPE", 32},
          {"OBJINFO_COMPONENTTYPE", 33},
          {"OBJINFO_NUMBER", 34},
          {"OBJINFO_QUANTITY", 35},
          {"OBJINFO_LENGTH", 36},
          {"OBJINFO_AREA", 37},
          {"OBJINFO_LEFTCUTANGLE", 38},
          {"OBJINFO_RIGHTCUTANGLE", 39},
          {"OBJINFO_LEFTCUTLENGTH", 40},
          {"OBJINFO_RIGHTCUTLENGTH", 41},
          {"OBJINFO_LAYER", 42},
          {"OBJINFO_PRICE", 43},
          {"OBJINFO_GROUPNAME", 44},
          {"OBJINFO_GROUPNUMBER", 45},
          {"OBJINFO_PRIORITY", 46},
          {"OBJINFO_PAGE", 47},
          {"OBJINFO_VATTYPE", 48},
          {"OBJINFO_DESCRIPTION", 49},
          {"OBJINFO_COMMENT_CUSTOMER", 50},
          {"OBJINFO_COMMENT_SUPPLIER", 51},
          {"OBJINFO_COMMENT_FITTER", 52},
          {"OBJINFO_XML", 53},
          {"OBJINFO_VALUE", 54},
          {"OBJINFO_ON_OR_UNDER", 55},
          {"OBJINFO_ON_OR_UNDER_TEXT", 178},
          {"OBJINFO_PRICETYPE", 56},
          {"OBJINFO_PRICEPERQUANTITY", 57},
          {"OBJINFO_ISVALID", 58},
          {"OBJINFO_ISPLACED", 59},
          {"OBJINFO_ISSELECTED", 60},
          {"OBJINFO_ISACTIVE", 61},
          {"OBJINFO_ISOPEN", 62},
          {"OBJINFO_SUPPLIERID", 63},
          {"OBJINFO_MODELNAME", 64},
          {"OBJINFO_MODELCODE", 65},
          {"OBJINFO_MODELPRICECOLUMN", 66},
          {"OBJINFO_MODELFINISHTYPE", 67},
          {"OBJINFO_MODELFINISHNAME", 83},
          {"OBJINFO_MODELFINISHCODE", 99},
          {"OBJINFO_FAMILYFINISHTYPE", 115},
          {"OBJINFO_FAMILYFINISHNAME", 131},
          {"OBJINFO_FAMILYFINISHCODE", 147},
          {"OBJINFO_TEXTURE", 163},
          {"OBJINFO_COMPONENTLEVEL", 171},
          {"OBJINFO_BASEPRICE", 172},
          {"OBJINFO_GROSSSELLINGPRICE", 173},
          {"OBJINFO_FAMILYNAME", 174},
          {"OBJINFO_FAMILYCODE", 175},
          {"OBJINFO_SECTIONCODE", 176},
          {"OBJINFO_TOPIC", 177},
          {"OBJINFO_OCCURRENCESNB", 179},
          {"OBJINFO_ISGRAPHIC", 180},
          {"OBJINFO_ECOPARTPRICE", 181},
          {"OBJINFO_GENERICRANK", 182},
          {"OBJINFO_HEADINGRANK", 183},
          {"OBJINFO_GENERICNAME", 184},
          {"OBJINFO_HEADINGNAME", 185},
          {"OBJINFO_ISQUOTED", 186},
          {"OBJINFO_TOBEORDERED", 187},
          {"OBJINFO_CATALOG_DIMX", 188},
          {"OBJINFO_CATALOG_DIMY", 189},
          {"OBJINFO_CATALOG_DIMZ", 190},
          {"OBJINFO_DISCOUNTVALUE", 191},
          {"OBJINFO_DISCOUNTTYPE", 192},
          {"OBJINFO_DISCOUNTABSOLUTE", 193},
          {"OBJINFO_POINTVALUE", 194},
          {"OBJINFO_BOTTOMSALESCOEFF", 195},
          {"OBJINFO_DEFAULTSALESCOEFF", 196},
          {"OBJINFO_PURCHASECOEFF", 197}}},
        {"SceneInfo",
         {{"SCNINFO_AUTO_2D_DIMENSIONS", 0},
          {"SCNINFO_AUTO_ELEVATION_DIMENSIONS", 1},
          {"SCNINFO_UNITTEXT", 2},
          {"SCNINFO_UNITVALUE", 3},
          {"SCNINFO_LASTOBJDROPPOSX", 4},
          {"SCNINFO_LASTOBJDROPPOSY", 5},
          {"SCNINFO_LASTOBJDROPPOSZ", 6},
          {"SCNINFO_LASTOBJDROPANGLEXY", 7},
          {"SCNINFO_DRAWING_SURFACE_2D", 8},
          {"SCNINFO_DRAWING_SURFACE_ELEVATION", 9},
          {"SCNINFO_DRAWING_SURFACE_3D", 10},
          {"SCNINFO_DRAWING_OUTLINE_2D", 11},
          {"SCNINFO_DRAWING_OUTLINE_ELEVATION", 12},
          {"SCNINFO_DRAWING_OUTLINE_3D", 13},
          {"SCNINFO_DRAWING_SHADOWS_2D", 14},
          {"SCNINFO_DRAWING_SHADOWS_ELEVATION", 15},
          {"SCNINFO_DRAWING_SHADOWS_3D", 16},
          {"SCNINFO_FILENAMEWITHPATH", 17}}},
        {"HeadingInfo", {{"HDRINFO_DISCOUNTPERCENTS", 0}, {"HDRINFO_DISCOUNTVALUE", 1}}},
        {"HandingType",
         {{"HANDINGTYPE_NONE", 0}, {"HANDINGTYPE_LEFT", 1}, {"HANDINGTYPE_RIGHT", 2}}},
        {"ViewMode",
         {{"VIEWMODE_2D", 0},
          {"VIEWMODE_ELEVATION", 1},
          {"VIEWMODE_REALELEVATION", 2},
          {"VIEWMODE_3D", 3},
          {"VIEWMODE_REAL3D", 4},
          {"VIEWMODE_PHOTO3D", 5}}},
        {"ObjectType",
         {{"OBJTYPE_STANDARD", 0},
          {"OBJTYPE_DOOR", 1},
          {"OBJTYPE_WINDOW", 2},
          {"OBJTYPE_RECESS", 3},
          {"OBJTYPE_PLAN", 4},
          {"OBJTYPE_PLANARTICLE", 5},
          {"OBJTYPE_LINEAR", 6},
          {"OBJTYPE_WALL", 7},
          {"OBJTYPE_TEXT", 8},
          {"OBJTYPE_LINEARDIMENSION", 9},
          {"OBJTYPE_ARROW", 10},
          {"OBJTYPE_PLANNINGAREA", 11},
          {"OBJTYPE_ELEVATIONSYMBOL", 12},
          {"OBJTYPE_ANGULARDIMENSION", 13},
          {"OBJTYPE_DXF3D", 14},
          {"OBJTYPE_WMF", 15},
          {"OBJTYPE_GROUP", 16},
          {"OBJTYPE_OPEN", 17},
          {"OBJTYPE_METAFILE", 18},
          {"OBJTYPE_DXF2D", 19},
          {"OBJTYPE_BMP", 20},
          {"OBJTYPE_ENVELOPE", 21},
          {"OBJTYPE_TECHNICALSYMBOL", 22},
          {"OBJTYPE_LIGHTSOURCE", 23},
          {"OBJTYPE_TILE", 24},
          {"OBJTYPE_RADIUSDIMENSION", 25}}},
        {"ComponentType",
         {{"COMPTYPE_NOTACOMPONENT", -1},
          {"COMPTYPE_OPTION", 0},
          {"COMPTYPE_INTERMEDIATE", 1},
          {"COMPTYPE_CARCASEPANEL", 2},
          {"COMPTYPE_FRONTPANEL", 3},
          {"COMPTYPE_PROFILE", 4},
          {"COMPTYPE_PART", 5},
          {"COMPTYPE_LIQUIDPRODUCT", 6},
          {"COMPTYPE_LABOR", 7},
          {"COMPTYPE_SUBSET", 8}}},
        {"SceneExtraInfo", {{"SCNEXTINFO_COMMENT", 0}, {"SCNEXTINFO_CUSTOM", 1}}},
        {"SceneExportType", {{"SCNBOMEXPTYPE_ALL", 0}, {"SCNBOMEXPTYPE_PANCUTLIST", 1}}},
        {"ObjectExtraInfo", {{"OBJEXTINFO_COMMENT", 0}, {"OBJEXTINFO_CUSTOM", 1}}},
        {"ShapePointProperty", {{"SHAPEPOINTPROP_SELECTED", 1}, {"SHAPEPOINTPROP_ARC", 2}}},
        {"AltitudeType", {{"ALTITUDETYPE_ON", 0}, {"ALTITUDETYPE_UNDER", 1}}},
        {"AppCallParamId",
         {{"APPCALLPARAM_ORDERDIRECTORY", 1},
          {"APPCALLPARAM_ORDERFILENAME", 2},
          {"APPCALLPARAM_ORDERWEEK", 3},
          {"APPCALLPARAM_ORDERYEAR", 4},
          {"APPCALLPARAM_ACTIVEOBJECT", 5},
          {"APPCALLPARAM_SUPPLIERID", 6},
          {"APPCALLPARAM_BUFFER", 7},
          {"APPCALLPARAM_BUFFERSIZE", 8}}},
        {"AppControlKey", {{"CK_SHIFT", 1}, {"CK_CONTROL", 2}, {"CK_MENU", 4}}},
        {"AppKeyCode",
         {{"VK_0", 48},          {"VK_1", 49},         {"VK_2", 50},         {"VK_3", 51},
          {"VK_4", 52},          {"VK_5", 53},         {"VK_6", 54},         {"VK_7", 55},
          {"VK_8", 56},          {"VK_9", 57},         {"VK_A", 65},         {"VK_B", 66},
          {"VK_C", 67},          {"VK_D", 68},         {"VK_E", 69},         {"VK_F", 70},
          {"VK_G", 71},          {"VK_H", 72},         {"VK_I", 73},         {"VK_J", 74},
          {"VK_K", 75},          {"VK_L", 76},         {"VK_M", 77},         {"VK_N", 78},
          {"VK_O", 79},          {"VK_P", 80},         {"VK_Q", 81},         {"VK_R", 82},
          {"VK_S", 83},          {"VK_T", 84},         {"VK_U", 85},         {"VK_V", 86},
          {"VK_W", 87},          {"VK_X", 88},         {"VK_Y", 89},         {"VK_Z", 90},
          {"VK_NUMPAD0", 96},    {"VK_NUMPAD1", 97},   {"VK_NUMPAD2", 98},   {"VK_NUMPAD3", 99},
          {"VK_NUMPAD4", 100},   {"VK_NUMPAD5", 101},  {"VK_NUMPAD6", 102},  {"VK_NUMPAD7", 103},
          {"VK_NUMPAD8", 104},   {"VK_NUMPAD9", 105},  {"VK_MULTIPLY", 106}, {"VK_ADD", 107},
          {"VK_SEPARATOR", 108}, {"VK_SUBTRACT", 109}, {"VK_DECIMAL", 110},  {"VK_DIVIDE", 111},
          {"VK_F1", 112},        {"VK_F2", 113},       {"VK_F3", 114},       {"VK_F4", 115},
          {"VK_F5", 116},        {"VK_F6", 117},       {"VK_F7", 118},       {"VK_F8", 119},
          {"VK_F9", 120},        {"VK_F10", 121},      {"VK_F11", 122},      {"VK_F12", 123},
          {"VK_F13", 124},       {"VK_F14", 125},      {"VK_F15", 126},      {"VK_F16", 127},
          {"VK_F17", 128},       {"VK_F18", 129},      {"VK_F19", 130},      {"VK_F20", 131},
          {"VK_F21", 132},       {"VK_F22", 133},      {"VK_F23", 134},      {"VK_F24", 135}}},
    };
    return rows;
}

// Describes the dual interface of one class from its rows: one function for each row, with the
// dispatch id, the parameters and the result type worked out from the row's text. The interface
// takes the class name with a leading underscore, which leaves the plain name free for the coclass
// that TypeLibrary adds right after it.
platform::com::TypeDescription Interface(const ClassDef& c) {
    using namespace platform::com;
    // The hidden flag keeps the interface out of type browsers, where users see the coclass
    // instead; the dual and automation flags tell clients that they may call through the vtable or
    // through IDispatch with automation types. The two empty lists are the functions, filled
    // below, and the enumeration members, which an interface has none of. The closing -1 stands
    // where coclasses and aliases carry the index of their interface, since this entry refers to
    // no other type.
    TypeDescription t{std::string("_") + c.name,
                      TKIND_DISPATCH,
                      c.iid,
                      WORD(TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                           TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE),
                      {},
                      {},
                      -1};
    // The position k decides both the order of the functions and their ids, so the order of the
    // rows is part of the interface. A row inserted in the middle moves the id of every row after
    // it, and a client that compiled in the old ids would then reach a different method; a row
    // added at the end leaves the existing ids alone.
    for (size_t k = 0; k < c.rows.size(); ++k) {
        // Ids run on from the class's first id without gaps: with a firstId of 100, the third row
        // (k = 2) gets 102. The parameter list starts empty and is filled from the row's parameter
        // text just below.
        FuncDescription f{
            c.rows[k].name, DISPID(c.firstId + DISPID(k)), {}, ResultVarType(c.rows[k].result)};
        // Parameters are appended in the order in which they are parsed, which is the order of the
        // call's arguments. The third value is true for a parameter passed by reference, hence the
        // negation of byValue.
        for (const Param& p : ParseParams(c.rows[k].params))
            f.params.push_back({p.name, ParamVarType(p.type), !p.byValue});
        // The description is moved because f is not used again in this pass; its parameter list
        // has to be complete before this point.
        t.funcs.push_back(std::move(f));
    }
    return t;
}

// Owns the one reference to the type library made from the description, from construction until
// the static in InterfaceTypeInfo is destroyed. It must not be copied, as each copy would release
// the same pointer again.
struct LoadedTypeLib {
    ITypeLib* lib = nullptr;
    // The result code is not kept: failure shows as a null lib, which InterfaceTypeInfo tests on
    // each call. As the only instance is a static, a failed build is not tried again and later
    // calls go on answering null.
    LoadedTypeLib() { platform::com::TypeLibFromDescription(TypeLibrary(), &lib); }
    // Runs when the module's statics are torn down. Pointers handed out by InterfaceTypeInfo rest
    // on this reference, so they must not be used after it.
    ~LoadedTypeLib() {
        if (lib) lib->Release();
    }
};

} // namespace

// Gives the complete description of the library, the same object on every call, so the reference
// stays valid until the statics are destroyed.
const platform::com::TypeLibDescription& TypeLibrary() {
    // The lambda lets the whole list be built inside the static's initialiser: it runs once, even
    // when several threads make the first call together, and the result is const from then on.
    static const platform::com::TypeLibDescription lib = [] {
        using namespace platform::com;
        // The library id, the version and the locale are what clients and the registry find a type
        // library by, so a change to one of them makes it a different library for existing
        // references. The type list starts empty and is filled below.
        TypeLibDescription d{"Orvantis", kLibId, 14, 2, 0x409, SYS_WIN32, {}};
        for (const ClassDef& c : Classes()) {
            // Taken before the interface is appended, so it is the index that the interface is
            // about to get. If the first class has two aliases, its interface is 0, its coclass 1
            // and its aliases 2 and 3, and the next class starts with face 4. Appending anything
            // between this line and the interface would make the coclass and the aliases point at
            // the wrong type.
            const int face = int(d.types.size());
            d.types.push_back(Interface(c));
            // Carries the class's own clsid and plain name, and names its interface through face.
            // The can-create flag tells clients that they may make instances of it.
            d.types.push_back({c.name, TKIND_COCLASS, c.clsid, TYPEFLAG_FCANCREATE, {}, {}, face});
            // Each alias gives a further GUID and name to the same interface, through the same
            // face index. The names are read by the position of the GUID, so aliasNames needs an
            // entry for every entry of aliases.
            for (size_t a = 0; a < c.aliases.size(); ++a)
                d.types.push_back(
                    {c.aliasNames[a], TKIND_ALIAS, c.aliases[a], TYPEFLAG_FHIDDEN, {}, {}, face});
        }
        // Enumerations come after all the classes, so adding one does not shift the interface
        // indexes stored above. They all share IID_NULL and so cannot be told apart by GUID; a
        // client finds them by name.
        for (const EnumerationRow& e : Enumerations())
            d.types.push_back({e.name, TKIND_ENUM, IID_NULL, 0, {}, e.members, -1});
        return d;
    }();
    return lib;
}

// Answers null when the library could not be built or holds no type with this GUID, so callers
// have to test the result. The coclasses and aliases are described with GUIDs too, and the kind of
// the type found is not checked here: the caller must pass the id of an interface.
ITypeInfo* InterfaceTypeInfo(const GUID& iid) {
    // Built on the first request, not at load time. Its constructor calls TypeLibrary, so the
    // description is finished earlier and, as statics are destroyed in reverse order, outlives the
    // library made from it.
    static LoadedTypeLib loaded;
    ITypeInfo* info = nullptr;
    if (!loaded.lib || FAILED(loaded.lib->GetTypeInfoOfGuid(iid, &info))) return nullptr;
    // The lookup adds a reference for its caller, which is given up here, so the pointer returned
    // is a borrowed one: whoever stores it beyond the library's life needs an AddRef of their own,
    // and nobody should Release it without one.
    info->Release(); // the library's own reference keeps it
    return info;
}

} // namespace orvantis
