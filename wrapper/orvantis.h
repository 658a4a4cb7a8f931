// The automation classes of Orvantis for C++ clients that bind early: the class and interface
// ids, the enumerations, and the dual interfaces. An interface pointer obtained by
// QueryInterface with an interface id below (or from CoCreateInstance) is called through these
// declarations: after IDispatch's seven operations, one slot per method, each returning an
// HRESULT, taking its parameters as the type library gives them (by reference, except the
// session id of _Scene::GenericSetCatalogFileName) and its result as a last out parameter.
// A failed method answers its error as the HRESULT (0x8007007F for a missing engine export).
// Strings are BSTRs: a method may replace a string parameter's value (the old one is freed),
// and the result string is the caller's to free.
#pragma once

#include "platform/com/com_types.h"

namespace Orvantis {

// The ids are namespace-scope constexpr objects, so each source file that includes them has its
// own copy and nothing has to be linked for them. The namespace here is Orvantis with a capital,
// which C++ keeps apart from the wrapper's own orvantis. A compiled client carries these values
// inside it, so a changed byte cuts it off from the library.
constexpr GUID LIBID_Orvantis = {0x1B53475D, 0xC669, 0x497C, {0xA4, 0xED, 0x1A, 0x46, 0xCC, 0x46, 0x37, 0xB1}};

// CoCreateInstance takes the CLSID to choose the class and the IID to say which interface pointer
// it should return. For catalogues that is CLSID_Catalog with IID__Catalog, and the pointer is
// then used as a _Catalog*. Asking with the id of one interface and casting to another compiles,
// but the calls land on the wrong slots.
constexpr IID IID__Catalog = {0xB04A3BBB, 0x64A3, 0x4916, {0xA3, 0x54, 0xE0, 0x30, 0x66, 0x97, 0x0F, 0x56}};
constexpr CLSID CLSID_Catalog = {0xDD22F6F7, 0x2477, 0x4D4F, {0xA1, 0xA1, 0x37, 0x9B, 0xC0, 0xAF, 0x81, 0x3A}};
constexpr IID IID__Scene = {0xB1133AD6, 0xE349, 0x42C3, {0xBE, 0xA9, 0x49, 0x7E, 0x77, 0xFA, 0xA9, 0xCB}};
constexpr CLSID CLSID_Scene = {0xB4E26ECC, 0xF640, 0x43D3, {0xA0, 0xE6, 0x0B, 0x0D, 0xE9, 0x8A, 0x92, 0x23}};
constexpr IID IID__Appli = {0xB02C102F, 0x4D07, 0x4BB1, {0xB8, 0x19, 0x4D, 0xB9, 0x2F, 0x77, 0x3D, 0x39}};
constexpr CLSID CLSID_Appli = {0x57A033F8, 0x8DBD, 0x4BF6, {0x91, 0xC9, 0xB7, 0x24, 0x87, 0x4B, 0x8E, 0xF5}};
constexpr IID IID__Dico = {0xB32FCE6E, 0x4110, 0x4AD1, {0xB3, 0x98, 0xB0, 0xAE, 0xA7, 0x72, 0x8C, 0x2A}};
constexpr CLSID CLSID_Dico = {0x754AEAD9, 0xE4DA, 0x47D6, {0xAE, 0xF9, 0xB0, 0xA0, 0xC6, 0x4A, 0xF4, 0xD4}};
// Earlier identities of _Scene, answered by Scene objects.
constexpr IID IID_Scene___v0 = {0xDA56BD4F, 0xF37F, 0x4DCB, {0x94, 0x93, 0xF3, 0x51, 0x20, 0x51, 0x44, 0x02}};
// The older ids stay beside IID__Scene because a client built with one of them goes on asking for
// that id. New client code asks for IID__Scene, which belongs to the methods declared below.
constexpr IID IID_Scene___v1 = {0x7D1A10F5, 0xC48E, 0x480D, {0xBB, 0xF4, 0xEB, 0x11, 0x34, 0x8D, 0xCC, 0xD8}};

// The fixed int32_t type gives these enumerations the width of the LONG arguments they are passed
// in. The methods take LONG*, not the enumeration, so a client first copies the value into a LONG
// and passes its address. The enumerators are unscoped and share the namespace, so two
// enumerations cannot use the same name; the prefixes keep them apart.
enum CatalogTableId : int32_t {
    CATTABLE_CONSTANTS = 0,
    CATTABLE_SECTIONS = 1,
    CATTABLE_BLOCKS = 2,
    CATTABLE_ARTICLES = 3,
    CATTABLE_PRICES = 4,
    CATTABLE_PURCHASEPRICES = 5,
    CATTABLE_REFERENCES = 6,
    CATTABLE_TEXTURES = 7,
    CATTABLE_MODELS = 8,
    CATTABLE_MODELFINISHES = 9,
    CATTABLE_MODELHANDLES = 10,
    CATTABLE_FAMILIES = 11,
    CATTABLE_FAMILYFINISHES = 12,
    CATTABLE_2DENTITIES = 13,
    CATTABLE_2DPRIMITIVES = 14,
    CATTABLE_3DENTITIES = 15,
    CATTABLE_3DPRIMITIVES = 16,
    // The finish-type tables of models and families are 17 and 18, apart from the finish tables at
    // 9 and 12, so related tables cannot be found by stepping through neighbouring numbers.
    CATTABLE_MODELFINISHTYPES = 17,
    CATTABLE_FAMILYFINISHTYPES = 18,
    CATTABLE_RESOURCES = 19,
};
// The list is not in numeric order: 8 and 9 stand next to 0, and 6 and 7 have no name. A loop from
// 0 to 5 would miss the two finer millimetre units, and a check for 0 to 9 would let 6 and 7
// through.
enum CatalogUnitId : int32_t {
    CATUNIT_MILLIMETRE = 0,
    CATUNIT_MILLIMETRE_ONEDEC = 8,
    CATUNIT_MILLIMETRE_TWODEC = 9,
    CATUNIT_CENTIMETRE_ONEDEC = 1,
    CATUNIT_INCHDECIMAL = 2,
    // For the inch fractions the number rises as the denominator falls, so the value cannot be
    // used as the denominator. For these three, 256 >> value gives it: 256 >> 3 is 32, 256 >> 4 is
    // 16 and 256 >> 5 is 8.
    CATUNIT_INCHFRACT32 = 3,
    CATUNIT_INCHFRACT16 = 4,
    CATUNIT_INCHFRACT8 = 5,
};
// The numbers are sparse: below 25, the values 3, 4, 5, 7, 11 to 14, 16 and 23 have no name, and
// 1008, 2008 and 3003 lie far above the rest. An array indexed by the value would be mostly holes,
// so a switch or a map suits them better. The order in the source says nothing about the value:
// CATINFO_CURRENCY is 2 but stands after 18.
enum CatalogInfoId : int32_t {
    CATINFO_NAME = 0,
    CATINFO_CODE = 1,
    CATINFO_PASSWORD = 10,
    CATINFO_TYPE = 6,
    CATINFO_SUBTYPE = 8,
    CATINFO_BASECATALOG = 2008,
    CATINFO_LANGUAGE = 17,
    CATINFO_UNIT = 15,
    CATINFO_PRICETYPE = 18,
    CATINFO_CURRENCY = 2,
    CATINFO_VATINCLUDED = 1008,
    CATINFO_VATRATE = 9,
    CATINFO_CREATIONDATE = 19,
    CATINFO_MODIFICATIONDATE = 20,
    CATINFO_STARTVALIDITYDATE = 21,
    CATINFO_ENDVALIDITYDATE = 22,
    CATINFO_SELLINGPRICESWOPW = 3003,
    CATINFO_XML = 24,
};
enum CatalogClusterRankType : int32_t {
    CLUSTER_FROM_ITEM = 0,
};
// _Catalog::FileNew has a parameter with the same name as this enumeration. Inside that
// declaration the name means the LONG* parameter, and outside it the type. The same happens with
// ViewMode, HandingType and AltitudeType in the methods that use those names.
enum CatalogType : int32_t {
    CATTYPE_NORMAL = 0,
    CATTYPE_BASE = 1,
};
// Zero and the negative numbers are the special lists here, so positive numbers stay free for
// other uses of the same LONG. A test such as value >= 0 drops the lists at -1 and -2, and an
// unsigned variable turns them into very large numbers.
enum ObjectList : int32_t {
    OBJLIST_ALLHEADINGS = 0,
    OBJLIST_ALLCATALOGUEDOBJECTS = -1,
    OBJLIST_ALLOBJECTS = -2,
};
// ObjectGetInfo answers a BSTR whichever of these is asked for, so dimensions, flags and prices
// come back as text and the client converts them. ObjectSetInfo likewise takes its value as text.
// The numbers follow the source order up to 67, with one exception: OBJINFO_ON_OR_UNDER_TEXT is
// 178 but stands next to 55.
enum ObjectInfo : int32_t {
    OBJINFO_CATALOGFILENAME = 0,
    OBJINFO_CATALOGNAME = 1,
    OBJINFO_CATALOGCODE = 2,
    OBJINFO_SECTIONNAME = 3,
    OBJINFO_BLOCKCODE = 4,
    OBJINFO_NAME = 5,
    OBJINFO_CODE = 6,
    OBJINFO_KEYREF = 7,
    OBJINFO_REF = 8,
    OBJINFO_USERREF = 9,
    OBJINFO_HANDING = 10,
    OBJINFO_HANDINGTYPE = 11,
    OBJINFO_DIMX = 12,
    OBJINFO_DIMY = 13,
    OBJINFO_DIMZ = 14,
    OBJINFO_ISDIMXVAR = 15,
    OBJINFO_ISDIMYVAR = 16,
    OBJINFO_ISDIMZVAR = 17,
    OBJINFO_ORDERDIMX = 18,
    OBJINFO_ORDERDIMY = 19,
    OBJINFO_ORDERDIMZ = 20,
    OBJINFO_POSX = 21,
    OBJINFO_POSY = 22,
    OBJINFO_POSZ = 23,
    OBJINFO_ANGLEXY = 24,
    OBJINFO_ANGLEYZ = 25,
    OBJINFO_ANGLEZX = 26,
    OBJINFO_DISTLEFTWALL = 27,
    OBJINFO_DISTRIGHTWALL = 28,
    OBJINFO_UNITTEXT = 29,
    OBJINFO_UNITVALUE = 30,
    OBJINFO_ID = 31,
    OBJINFO_TYPE = 32,
    OBJINFO_COMPONENTTYPE = 33,
    OBJINFO_NUMBER = 34,
    OBJINFO_QUANTITY = 35,
    OBJINFO_LENGTH = 36,
    OBJINFO_AREA = 37,
    OBJINFO_LEFTCUTANGLE = 38,
    OBJINFO_RIGHTCUTANGLE = 39,
    OBJINFO_LEFTCUTLENGTH = 40,
    OBJINFO_RIGHTCUTLENGTH = 41,
    OBJINFO_LAYER = 42,
    OBJINFO_PRICE = 43,
    OBJINFO_GROUPNAME = 44,
    OBJINFO_GROUPNUMBER = 45,
    OBJINFO_PRIORITY = 46,
    OBJINFO_PAGE = 47,
    OBJINFO_VATTYPE = 48,
    OBJINFO_DESCRIPTION = 49,
    OBJINFO_COMMENT_CUSTOMER = 50,
    OBJINFO_COMMENT_SUPPLIER = 51,
    OBJINFO_COMMENT_FITTER = 52,
    OBJINFO_XML = 53,
    OBJINFO_VALUE = 54,
    OBJINFO_ON_OR_UNDER = 55,
    OBJINFO_ON_OR_UNDER_TEXT = 178,
    OBJINFO_PRICETYPE = 56,
    OBJINFO_PRICEPERQUANTITY = 57,
    OBJINFO_ISVALID = 58,
    OBJINFO_ISPLACED = 59,
    OBJINFO_ISSELECTED = 60,
    OBJINFO_ISACTIVE = 61,
    OBJINFO_ISOPEN = 62,
    OBJINFO_SUPPLIERID = 63,
    OBJINFO_MODELNAME = 64,
    OBJINFO_MODELCODE = 65,
    OBJINFO_MODELPRICECOLUMN = 66,
    // From here to OBJINFO_TEXTURE the named values are 16 apart: 67, 83, 99, 115, 131, 147 and
    // 163. The 15 numbers after each of the first six have no name in this enumeration, and
    // neither do 164 to 170. Renumbering the list to close these gaps would alter the later values
    // that compiled clients pass.
    OBJINFO_MODELFINISHTYPE = 67,
    OBJINFO_MODELFINISHNAME = 83,
    OBJINFO_MODELFINISHCODE = 99,
    OBJINFO_FAMILYFINISHTYPE = 115,
    OBJINFO_FAMILYFINISHNAME = 131,
    OBJINFO_FAMILYFINISHCODE = 147,
    OBJINFO_TEXTURE = 163,
    OBJINFO_COMPONENTLEVEL = 171,
    OBJINFO_BASEPRICE = 172,
    OBJINFO_GROSSSELLINGPRICE = 173,
    OBJINFO_FAMILYNAME = 174,
    OBJINFO_FAMILYCODE = 175,
    OBJINFO_SECTIONCODE = 176,
    OBJINFO_TOPIC = 177,
    // 178 is skipped here because OBJINFO_ON_OR_UNDER_TEXT has it. The numbers then run on without
    // a gap to 197, so the first one past the list is 198.
    OBJINFO_OCCURRENCESNB = 179,
    OBJINFO_ISGRAPHIC = 180,
    OBJINFO_ECOPARTPRICE = 181,
    OBJINFO_GENERICRANK = 182,
    OBJINFO_HEADINGRANK = 183,
    OBJINFO_GENERICNAME = 184,
    OBJINFO_HEADINGNAME = 185,
    OBJINFO_ISQUOTED = 186,
    OBJINFO_TOBEORDERED = 187,
    // These three are separate from OBJINFO_DIMX, OBJINFO_DIMY and OBJINFO_DIMZ and lie a fixed
    // 176 above them: 12 + 176 is 188, 13 + 176 is 189 and 14 + 176 is 190.
    OBJINFO_CATALOG_DIMX = 188,
    OBJINFO_CATALOG_DIMY = 189,
    OBJINFO_CATALOG_DIMZ = 190,
    OBJINFO_DISCOUNTVALUE = 191,
    OBJINFO_DISCOUNTTYPE = 192,
    OBJINFO_DISCOUNTABSOLUTE = 193,
    OBJINFO_POINTVALUE = 194,
    OBJINFO_BOTTOMSALESCOEFF = 195,
    OBJINFO_DEFAULTSALESCOEFF = 196,
    OBJINFO_PURCHASECOEFF = 197,
};
// The drawing settings come in threes, in the order 2D, elevation, 3D: surfaces from 8, outlines
// from 11, shadows from 14. A setting is the first of its three plus 0, 1 or 2, so the outline in
// elevation is 11 + 1 = 12. That offset is not a ViewMode: VIEWMODE_3D is 3, and 8 + 3 would give
// SCNINFO_DRAWING_OUTLINE_2D.
enum SceneInfo : int32_t {
    SCNINFO_AUTO_2D_DIMENSIONS = 0,
    SCNINFO_AUTO_ELEVATION_DIMENSIONS = 1,
    SCNINFO_UNITTEXT = 2,
    SCNINFO_UNITVALUE = 3,
    SCNINFO_LASTOBJDROPPOSX = 4,
    SCNINFO_LASTOBJDROPPOSY = 5,
    SCNINFO_LASTOBJDROPPOSZ = 6,
    SCNINFO_LASTOBJDROPANGLEXY = 7,
    SCNINFO_DRAWING_SURFACE_2D = 8,
    SCNINFO_DRAWING_SURFACE_ELEVATION = 9,
    SCNINFO_DRAWING_SURFACE_3D = 10,
    SCNINFO_DRAWING_OUTLINE_2D = 11,
    SCNINFO_DRAWING_OUTLINE_ELEVATION = 12,
    SCNINFO_DRAWING_OUTLINE_3D = 13,
    SCNINFO_DRAWING_SHADOWS_2D = 14,
    SCNINFO_DRAWING_SHADOWS_ELEVATION = 15,
    SCNINFO_DRAWING_SHADOWS_3D = 16,
    SCNINFO_FILENAMEWITHPATH = 17,
};
enum HeadingInfo : int32_t {
    HDRINFO_DISCOUNTPERCENTS = 0,
    HDRINFO_DISCOUNTVALUE = 1,
};
// HANDINGTYPE_NONE is 0, so a LONG left at zero asks for no handing. Left and right are 1 and 2,
// so changing the sign does not swap them; for these two, 3 - value gives the other side.
enum HandingType : int32_t {
    HANDINGTYPE_NONE = 0,
    HANDINGTYPE_LEFT = 1,
    HANDINGTYPE_RIGHT = 2,
};
// The three 3D modes are 3, 4 and 5, so value >= 3 tests for them; the two elevation modes are 1
// and 2. Adding 1 gives the REAL form for elevation and 3D, but not for 2D, where it gives
// VIEWMODE_ELEVATION.
enum ViewMode : int32_t {
    VIEWMODE_2D = 0,
    VIEWMODE_ELEVATION = 1,
    VIEWMODE_REALELEVATION = 2,
    VIEWMODE_3D = 3,
    VIEWMODE_REAL3D = 4,
    VIEWMODE_PHOTO3D = 5,
};
// Related kinds are not neighbours: the three dimension kinds are 9, 13 and 25, and the two DXF
// kinds 14 and 19. Tests for such a group need each value by name, since a range would take in
// unrelated kinds such as OBJTYPE_ARROW at 10.
enum ObjectType : int32_t {
    OBJTYPE_STANDARD = 0,
    OBJTYPE_DOOR = 1,
    OBJTYPE_WINDOW = 2,
    OBJTYPE_RECESS = 3,
    OBJTYPE_PLAN = 4,
    OBJTYPE_PLANARTICLE = 5,
    OBJTYPE_LINEAR = 6,
    OBJTYPE_WALL = 7,
    OBJTYPE_TEXT = 8,
    OBJTYPE_LINEARDIMENSION = 9,
    OBJTYPE_ARROW = 10,
    OBJTYPE_PLANNINGAREA = 11,
    OBJTYPE_ELEVATIONSYMBOL = 12,
    OBJTYPE_ANGULARDIMENSION = 13,
    OBJTYPE_DXF3D = 14,
    OBJTYPE_WMF = 15,
    OBJTYPE_GROUP = 16,
    OBJTYPE_OPEN = 17,
    OBJTYPE_METAFILE = 18,
    OBJTYPE_DXF2D = 19,
    OBJTYPE_BMP = 20,
    OBJTYPE_ENVELOPE = 21,
    OBJTYPE_TECHNICALSYMBOL = 22,
    OBJTYPE_LIGHTSOURCE = 23,
    OBJTYPE_TILE = 24,
    OBJTYPE_RADIUSDIMENSION = 25,
};
// -1 marks an object that is no component, and 0 is a real kind, COMPTYPE_OPTION. Test with value
// >= 0: a plain truth test would take -1 as a component and an option as none.
enum ComponentType : int32_t {
    COMPTYPE_NOTACOMPONENT = -1,
    COMPTYPE_OPTION = 0,
    COMPTYPE_INTERMEDIATE = 1,
    COMPTYPE_CARCASEPANEL = 2,
    COMPTYPE_FRONTPANEL = 3,
    COMPTYPE_PROFILE = 4,
    COMPTYPE_PART = 5,
    COMPTYPE_LIQUIDPRODUCT = 6,
    COMPTYPE_LABOR = 7,
    COMPTYPE_SUBSET = 8,
};
// SceneExtraInfo and ObjectExtraInfo have the same two numbers under different names. Both convert
// to integers without a cast, so a client that uses a scene name where an object name belongs
// still compiles and passes the same value.
enum SceneExtraInfo : int32_t {
    SCNEXTINFO_COMMENT = 0,
    SCNEXTINFO_CUSTOM = 1,
};
enum SceneExportType : int32_t {
    SCNBOMEXPTYPE_ALL = 0,
    SCNBOMEXPTYPE_PANCUTLIST = 1,
};
enum ObjectExtraInfo : int32_t {
    OBJEXTINFO_COMMENT = 0,
    OBJEXTINFO_CUSTOM = 1,
};
// The two values are single bits, 1 and 2, so a point with both properties can be written as 1 | 2
// = 3 without clashing with either. A point with neither is 0, which has no name here.
enum ShapePointProperty : int32_t {
    SHAPEPOINTPROP_SELECTED = 1,
    SHAPEPOINTPROP_ARC = 2,
};
// In the placing methods this number follows the altitude itself as a second LONG*. Both have the
// same type, so swapping the two arguments compiles: 900 and ALTITUDETYPE_ON would arrive as
// altitude 0 and type 900.
enum AltitudeType : int32_t {
    ALTITUDETYPE_ON = 0,
    ALTITUDETYPE_UNDER = 1,
};
// The numbers start at 1, so a zeroed LONG matches no parameter. SetCallParamsInfo and
// GetCallParamsInfo carry the value as a BSTR, which means that a week or a year travels as text.
enum AppCallParamId : int32_t {
    APPCALLPARAM_ORDERDIRECTORY = 1,
    APPCALLPARAM_ORDERFILENAME = 2,
    APPCALLPARAM_ORDERWEEK = 3,
    APPCALLPARAM_ORDERYEAR = 4,
    APPCALLPARAM_ACTIVEOBJECT = 5,
    APPCALLPARAM_SUPPLIERID = 6,
    APPCALLPARAM_BUFFER = 7,
    APPCALLPARAM_BUFFERSIZE = 8,
};
// Each key is one bit, so keys held together are combined: shift with control is 1 | 2 = 3, and
// the three together are 7. Use | and not +, as adding the same key twice gives another key's
// value (1 + 1 = 2).
enum AppControlKey : int32_t {
    CK_SHIFT = 1,
    CK_CONTROL = 2,
    CK_MENU = 4,
};
// For digits and capital letters the code is the ASCII character: '0' is 48 and 'A' is 65.
// Lower-case letters must be converted first, as 'a' is 97, which is VK_NUMPAD1 here, and 'p' is
// 112, which is VK_F1.
enum AppKeyCode : int32_t {
    VK_0 = 48,
    VK_1 = 49,
    VK_2 = 50,
    VK_3 = 51,
    VK_4 = 52,
    VK_5 = 53,
    VK_6 = 54,
    VK_7 = 55,
    VK_8 = 56,
    VK_9 = 57,
    VK_A = 65,
    VK_B = 66,
    VK_C = 67,
    VK_D = 68,
    VK_E = 69,
    VK_F = 70,
    VK_G = 71,
    VK_H = 72,
    VK_I = 73,
    VK_J = 74,
    VK_K = 75,
    VK_L = 76,
    VK_M = 77,
    VK_N = 78,
    VK_O = 79,
    VK_P = 80,
    VK_Q = 81,
    VK_R = 82,
    VK_S = 83,
    VK_T = 84,
    VK_U = 85,
    VK_V = 86,
    VK_W = 87,
    VK_X = 88,
    VK_Y = 89,
    VK_Z = 90,
    // The keypad digits are 96 plus the digit, so keypad 5 is 101, a different key from VK_5 at
    // 53. The codes 58 to 64 and 91 to 95 between the groups have no name.
    VK_NUMPAD0 = 96,
    VK_NUMPAD1 = 97,
    VK_NUMPAD2 = 98,
    VK_NUMPAD3 = 99,
    VK_NUMPAD4 = 100,
    VK_NUMPAD5 = 101,
    VK_NUMPAD6 = 102,
    VK_NUMPAD7 = 103,
    VK_NUMPAD8 = 104,
    VK_NUMPAD9 = 105,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SEPARATOR = 108,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    // The function keys are 111 plus their number: F5 is 116 and F24 is 135.
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F3 = 114,
    VK_F4 = 115,
    VK_F5 = 116,
    VK_F6 = 117,
    VK_F7 = 118,
    VK_F8 = 119,
    VK_F9 = 120,
    VK_F10 = 121,
    VK_F11 = 122,
    VK_F12 = 123,
    VK_F13 = 124,
    VK_F14 = 125,
    VK_F15 = 126,
    VK_F16 = 127,
    VK_F17 = 128,
    VK_F18 = 129,
    VK_F19 = 130,
    VK_F20 = 131,
    VK_F21 = 132,
    VK_F22 = 133,
    VK_F23 = 134,
    VK_F24 = 135,
};

// Calls through this interface go by position in the vtable, not by name. IDispatch takes slots 0
// to 6, FileNew is slot 7 and the last method, DicoGetStringFromKey, slot 45. A method that is
// inserted, removed or moved shifts those after it, and a client already compiled would then call
// the wrong one with the wrong parameters. By the rules of COM a changed set of methods needs a
// new interface id.
struct _Catalog : IDispatch {
    // Two answers come back: the HRESULT tells whether the call raised an error, result what the
    // method said, so a client checks both. A VARIANT_BOOL is 16 bits wide and true is -1; compare
    // it with VARIANT_FALSE, not with 1.
    virtual HRESULT FileNew(LONG* SessionId, BSTR* BaseCatalogFileName, LONG* Measurement, LONG* CatalogType, VARIANT_BOOL* result) = 0;
    // String arguments must be real BSTRs, such as SysAllocString makes. A method may free the old
    // value and put a new one in its place, which a wide literal cast to BSTR would not survive;
    // after the call, the client frees whatever the variable then holds.
    virtual HRESULT FileLoad(LONG* SessionId, BSTR* CatalogFileName, BSTR* Password, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileSave(LONG* SessionId, BSTR* CatalogFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportImage(LONG* SessionId, LONG* ArticleRank, LONG* Opened, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportModelImage(LONG* SessionId, BSTR* FinishTypesList, BSTR* FinishesList, BSTR* ImageFileName, LONG* XRes, LONG* YRes, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    // JPEGQuality is a VARIANT* here, though a LONG* in FileExportImage. In the wrapper's frame a
    // VARIANT parameter is read as a number if it converts and as 0 if not. The client must still
    // initialise it, with VariantInit for example, so that its type field holds a valid value.
    virtual HRESULT FileExportFamilyFinishImage(LONG* SessionId, LONG* FinishTypeRank, LONG* FinishRank, LONG* TextureRank, LONG* Width, LONG* Depth, BSTR* ImageFileName, LONG* XRes, LONG* YRes, VARIANT* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportModelFinishImage(LONG* SessionId, LONG* FinishTypeRank, LONG* FinishRank, LONG* TextureRank, LONG* Width, LONG* Depth, BSTR* ImageFileName, LONG* XRes, LONG* YRes, VARIANT* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportResource(LONG* SessionId, LONG* LineRank, BSTR* ResourceFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT IsLoaded(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetInfo(LONG* SessionId, LONG* InfoType, BSTR* result) = 0;
    virtual HRESULT SetInfo(LONG* SessionId, BSTR* InfoValue, LONG* InfoType, VARIANT_BOOL* result) = 0;
    virtual HRESULT TableAddLines(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* NbLines, LONG* result) = 0;
    virtual HRESULT TableInsertLines(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* LineRank, LONG* NbLines, LONG* result) = 0;
    // LineRank and NbLines are neighbours of the same type, so a swap compiles. To delete two
    // lines at rank 5, pass 5 and then 2; the other way round it would ask for five lines at rank
    // 2.
    virtual HRESULT TableDeleteLines(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* LineRank, LONG* NbLines, LONG* result) = 0;
    virtual HRESULT TableGetLineInfo(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* LineRank, LONG* InfoColumnRank, BSTR* result) = 0;
    virtual HRESULT TableSetLineInfo(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* LineRank, LONG* InfoColumnRank, BSTR* InfoValue, VARIANT_BOOL* result) = 0;
    virtual HRESULT TableGetLine(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* LineRank, BSTR* result) = 0;
    virtual HRESULT TableGetLineRankFromCode(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* LineRank, BSTR* Code, VARIANT_BOOL* BackScan, LONG* result) = 0;
    virtual HRESULT TableGetLineRankFromName(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* LineRank, BSTR* Name, VARIANT_BOOL* BackScan, LONG* result) = 0;
    virtual HRESULT TableGetLinesNb(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* result) = 0;
    virtual HRESULT TableGetClusterRankFromLineRank(LONG* SessionId, LONG* Table, LONG* LineRank, LONG* result) = 0;
    virtual HRESULT TableGetFirstLineRankFromClusterRank(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* result) = 0;
    virtual HRESULT TableGetColumnsNb(LONG* SessionId, LONG* Table, LONG* result) = 0;
    virtual HRESULT TableGetColumnTitle(LONG* SessionId, LONG* Table, LONG* ClusterRank, LONG* LineRank, LONG* ColumnNb, LONG* ColumnRank, BSTR* result) = 0;
    virtual HRESULT TableGetActiveLineRank(LONG* SessionId, LONG* Table, LONG* result) = 0;
    virtual HRESULT TableSelectionGetFirstLineRank(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT TableSelectionGetLinesNb(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT GetClusterRankFromModelFinishType(LONG* SessionId, LONG* ModelRank, BSTR* FinishType, LONG* result) = 0;
    virtual HRESULT GetClusterRankFromModelHandleType(LONG* SessionId, LONG* ModelRank, BSTR* HandleType, LONG* result) = 0;
    virtual HRESULT GetClusterRankFromFamilyFinishType(LONG* SessionId, LONG* FamilyRank, BSTR* FinishType, LONG* result) = 0;
    virtual HRESULT AddBlock(LONG* SessionId, BSTR* SectionCode, BSTR* BlockCode, BSTR* BlockScript, LONG* result) = 0;
    virtual HRESULT AddArticle(LONG* SessionId, BSTR* BlockCode, BSTR* Reference, LONG* Handing, LONG* Width, LONG* Depth, LONG* Height, LONG* Price, LONG* result) = 0;
    virtual HRESULT GetActiveTable(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT DicoUpdate(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT DicoGetLinesNb(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT DicoSetStringFromLineRank(LONG* SessionId, LONG* LineRank, BSTR* LanguageCode, BSTR* Text, VARIANT_BOOL* result) = 0;
    virtual HRESULT DicoGetStringFromLineRank(LONG* SessionId, LONG* LineRank, BSTR* LanguageCode, BSTR* result) = 0;
    virtual HRESULT DicoSetStringFromKey(LONG* SessionId, BSTR* KeyString, BSTR* LanguageCode, BSTR* Text, VARIANT_BOOL* result) = 0;
    virtual HRESULT DicoGetStringFromKey(LONG* SessionId, BSTR* KeyString, BSTR* LanguageCode, BSTR* result) = 0;

  protected:
    // Protected, so delete through a _Catalog* does not compile: the object lives by its reference
    // count, and a client gives its pointer back with Release.
    ~_Catalog() = default;
};

// Slot 7 is FileNew in this interface too, but with other parameters than _Catalog::FileNew, so a
// pointer of one type must not be cast to the other. The methods run from slot 7 to slot 156, and
// their order is as binding as in _Catalog.
struct _Scene : IDispatch {
    virtual HRESULT FileNew(LONG* SessionId, LONG* Measurement, LONG* Width, LONG* Depth, LONG* WallsHeight, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileLoad(LONG* SessionId, BSTR* SceneFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileSave(LONG* SessionId, BSTR* SceneFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileLoadCatalogScene(LONG* SessionId, BSTR* CatalogFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileSaveCatalogScene(LONG* SessionId, BSTR* SceneFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileLoadCatalog(LONG* SessionId, BSTR* CatalogFileName, BSTR* Password, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportXML(LONG* SessionId, BSTR* ListFileName, VARIANT_BOOL* Factorized, VARIANT_BOOL* result) = 0;
    // SupplierId is a LONG*, so an early-bound client names the supplier by number. The text form
    // that BodyCall::SupplierIdentifier also takes does not fit this declaration. DeliveryYear
    // comes before DeliveryWeek.
    virtual HRESULT FileExportOrderFile(LONG* SessionId, LONG* SupplierId, LONG* DeliveryYear, LONG* DeliveryWeek, BSTR* OrderFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportImage(LONG* SessionId, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportView(LONG* SessionId, LONG* HAngle, LONG* VAngle, LONG* AdjustedZoom, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportSelectionImage(LONG* SessionId, BSTR* SelectionImageFileName, LONG* XRes, LONG* YRes, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportSelectionOutlineImage(LONG* SessionId, LONG* PixelXRot, LONG* PixelYRot, double* Angle, BSTR* ImageFileName, LONG* XRes, LONG* YRes, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportCatalogImage(LONG* SessionId, BSTR* CatalogFileName, BSTR* ArticleRef, LONG* HandingType, LONG* Opened, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportCatalogBlockImages(LONG* SessionId, BSTR* CatalogFileName, BSTR* BlocksList, LONG* HandingType, LONG* Opened, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportCatalogOutlineImage(LONG* SessionId, BSTR* CatalogFileName, BSTR* ArticleRef, LONG* HandingType, LONG* Width, LONG* Depth, LONG* Height, double* Angle, LONG* Opened, BSTR* ImageFileName, LONG* XRes, LONG* YRes, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportCatalogImageFromScript(LONG* SessionId, BSTR* CatalogFileName, BSTR* Script, LONG* HandingType, LONG* Width, LONG* Depth, LONG* Height, LONG* Opened, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    // With 22 arguments before the result, this call is longer than the 16 that CallExport passes,
    // and OXYAngle is a double, which Forward's argument array does not carry. A row forwarded
    // straight to one export could therefore not hand all of it on.
    virtual HRESULT FileExportImageFromScript(LONG* SessionId, BSTR* CatalogFileName, BSTR* Script, LONG* HandingType, LONG* Width, LONG* Depth, LONG* Height, LONG* X, LONG* Y, LONG* Altitude, LONG* AltitudeType, double* OXYAngle, LONG* Opened, LONG* AdjustedZoom, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportBOMList(LONG* SessionId, BSTR* ListFileName, LONG* ListType, BSTR* FormatName, VARIANT_BOOL* Factorized, VARIANT_BOOL* Concatenate, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileExportSelectionMap(LONG* SessionId, BSTR* ImageFileName, LONG* XRes, LONG* YRes, VARIANT_BOOL* result) = 0;
    virtual HRESULT ZoomEnlarge(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelX1, LONG* PixelY1, LONG* PixelX2, LONG* PixelY2, VARIANT_BOOL* result) = 0;
    virtual HRESULT ZoomReduce(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT ZoomInitial(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT ZoomAdjusted(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT ZoomFromPoint(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelX, LONG* PixelY, LONG* ZoomPercentage, VARIANT_BOOL* result) = 0;
    virtual HRESULT ZoomMove(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* StartPixelX, LONG* StartPixelY, LONG* EndPixelX, LONG* EndPixelY, VARIANT_BOOL* result) = 0;
    virtual HRESULT ViewSetMode(LONG* SessionId, LONG* ViewMode, VARIANT_BOOL* result) = 0;
    virtual HRESULT ViewSetObserverHAngle(LONG* SessionId, LONG* Angle, VARIANT_BOOL* result) = 0;
    virtual HRESULT ViewSetObserverVAngle(LONG* SessionId, LONG* Angle, VARIANT_BOOL* result) = 0;
    virtual HRESULT ViewSetObserverX(LONG* SessionId, LONG* Value, VARIANT_BOOL* result) = 0;
    virtual HRESULT ViewSetObserverY(LONG* SessionId, LONG* Value, VARIANT_BOOL* result) = 0;
    virtual HRESULT ViewSetObserverZ(LONG* SessionId, LONG* Value, VARIANT_BOOL* result) = 0;
    virtual HRESULT ViewGetMode(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT ViewGetObserverHAngle(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT ViewGetObserverVAngle(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT ViewGetObserverX(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT ViewGetObserverY(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT ViewGetObserverZ(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT FileGetPointedObject(LONG* SessionId, BSTR* ImageFileName, LONG* XRes, LONG* YRes, LONG* result) = 0;
    virtual HRESULT FileGetSelectionPoints(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, BSTR* result) = 0;
    virtual HRESULT FileGetSelectionOutlinePoints(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelXRot, LONG* PixelYRot, double* Angle, BSTR* result) = 0;
    virtual HRESULT FileGetCatalogOutlinePoints(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, BSTR* CatalogFileName, BSTR* ArticleRef, LONG* HandingType, LONG* Width, LONG* Depth, LONG* Height, double* Angle, LONG* Opened, BSTR* result) = 0;
    virtual HRESULT EditUndo(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditIsUndoPossible(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditIsRedoPossible(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditDelete(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditPlaceLinearObject(LONG* SessionId, BSTR* CatalogFileName, BSTR* ArticleRef, BSTR* FinishesList, LONG* Place, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditReplaceSelection(LONG* SessionId, BSTR* CatalogFileName, BSTR* ArticleRef, LONG* HandingType, LONG* Width, LONG* Depth, LONG* Height, LONG* Opened, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditSelectAll(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditReverseSelection(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditSelectFromRectangle(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelX1, LONG* PixelY1, LONG* PixelX2, LONG* PixelY2, VARIANT_BOOL* MultipleSelection, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditCopyTable(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditIsInTableView(LONG* SessionId, VARIANT_BOOL* result) = 0;
    // The origin comes first, as three positions and three angles, then the same six for the other
    // end. Positions are LONG* and angles double*, so the compiler catches a position given as an
    // angle, but not an X given as a Y.
    virtual HRESULT SelectionMove(LONG* SessionId, LONG* SceneXOrig, LONG* SceneYOrig, LONG* SceneZOrig, double* OXYAngleOrig, double* OYZAngleOrig, double* OZXAngleOrig, LONG* SceneXExt, LONG* SceneYExt, LONG* SceneZExt, double* OXYAngleExt, double* OYZAngleExt, double* OZXAngleExt, double* Distance, VARIANT_BOOL* Duplicate, VARIANT_BOOL* Percussion, VARIANT_BOOL* result) = 0;
    virtual HRESULT SelectionPixelMove(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelXOrig, LONG* PixelYOrig, double* OXYAngleOrig, LONG* PixelXExt, LONG* PixelYExt, double* OXYAngleExt, double* Distance, VARIANT_BOOL* Duplicate, VARIANT_BOOL* Percussion, VARIANT_BOOL* result) = 0;
    virtual HRESULT SelectionRotate(LONG* SessionId, double* OXYAngle, double* OYZAngle, double* OZXAngle, VARIANT_BOOL* result) = 0;
    virtual HRESULT SelectionDimension(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SelectionOpen(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SelectionClose(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SelectionHide(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SelectionShow(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SelectionSetList(LONG* SessionId, BSTR* SelectionList, VARIANT_BOOL* result) = 0;
    // Value comes before Keyword, while the getter ObjectGetKeywordInfo takes the keyword right
    // after the object. Both are BSTR*, so reversed arguments compile, and the value would then be
    // taken as the keyword. ObjectSetCustomInfo, SceneSetKeywordInfo and SceneSetCustomInfo also
    // put the value first.
    virtual HRESULT ObjectSetKeywordInfo(LONG* SessionId, LONG* ObjectId, BSTR* Value, BSTR* Keyword, VARIANT_BOOL* result) = 0;
    virtual HRESULT ObjectSetInfo(LONG* SessionId, LONG* ObjectId, BSTR* Value, LONG* InfoType, VARIANT_BOOL* result) = 0;
    virtual HRESULT ObjectSetCustomInfo(LONG* SessionId, LONG* ObjectId, BSTR* Value, BSTR* InfoKey, VARIANT_BOOL* result) = 0;
    virtual HRESULT ObjectSetScript(LONG* SessionId, LONG* ObjectId, BSTR* Script, VARIANT_BOOL* result) = 0;
    virtual HRESULT ObjectSetFinishesConfig(LONG* SessionId, LONG* ObjectId, BSTR* FinishesList, VARIANT_BOOL* result) = 0;
    virtual HRESULT ObjectExportImage(LONG* SessionId, LONG* ObjectId, LONG* Opened, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT ObjectSetShape(LONG* SessionId, LONG* ObjectId, BSTR* ShapePointsList, VARIANT_BOOL* result) = 0;
    virtual HRESULT ObjectWizard(LONG* SessionId, LONG* ObjectId, VARIANT_BOOL* result) = 0;
    virtual HRESULT ObjectIsAgainstWall(LONG* SessionId, LONG* ObjectId, LONG* WallId, LONG* MaxDistance, VARIANT_BOOL* result) = 0;
    virtual HRESULT EditPlaceObjectPixel(LONG* SessionId, BSTR* CatalogFileName, BSTR* ArticleRef, LONG* HandingType, LONG* Width, LONG* Depth, LONG* Height, LONG* ImageResX, LONG* ImageResY, LONG* PixelX, LONG* PixelY, LONG* Altitude, LONG* AltitudeType, double* OXYAngle, LONG* Opened, VARIANT_BOOL* Percussion, LONG* Pool, LONG* result) = 0;
    virtual HRESULT EditPlaceObject(LONG* SessionId, BSTR* CatalogFileName, BSTR* ArticleRef, LONG* HandingType, LONG* Width, LONG* Depth, LONG* Height, LONG* X, LONG* Y, LONG* Altitude, LONG* AltitudeType, double* OXYAngle, LONG* Opened, VARIANT_BOOL* Percussion, LONG* Pool, LONG* result) = 0;
    // Converts one coordinate per call, so a point takes this and EditGetSceneY. EditGetPixelX and
    // EditGetPixelY go the other way, from scene to pixel.
    virtual HRESULT EditGetSceneX(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelX, LONG* result) = 0;
    virtual HRESULT EditGetSceneY(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelY, LONG* result) = 0;
    virtual HRESULT EditGetPixelX(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* SceneX, LONG* result) = 0;
    virtual HRESULT EditGetPixelY(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* SceneY, LONG* result) = 0;
    virtual HRESULT SelectionGetObjectsNb(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT SelectionGetObjectId(LONG* SessionId, LONG* SelectedObjectRank, LONG* result) = 0;
    virtual HRESULT ObjectGetParentId(LONG* SessionId, LONG* ObjectId, LONG* result) = 0;
    virtual HRESULT ObjectGetChildrenNb(LONG* SessionId, LONG* ObjectId, VARIANT_BOOL* AllComponentLevels, LONG* result) = 0;
    // ChildRank counts within the list that AllComponentLevels selects, so pass the same flag here
    // as to ObjectGetChildrenNb; with different flags the count and the ranks would refer to
    // different lists.
    virtual HRESULT ObjectGetChildId(LONG* SessionId, LONG* ObjectId, LONG* ChildRank, VARIANT_BOOL* AllComponentLevels, LONG* result) = 0;
    virtual HRESULT ObjectSelect(LONG* SessionId, LONG* ObjectId, VARIANT_BOOL* MultipleSelection, LONG* result) = 0;
    virtual HRESULT ObjectValueToIncrements(LONG* SessionId, LONG* ObjectId, BSTR* Value, LONG* result) = 0;
    virtual HRESULT ObjectGetHostId(LONG* SessionId, LONG* ObjectId, LONG* result) = 0;
    virtual HRESULT ObjectGetHostedNb(LONG* SessionId, LONG* ObjectId, VARIANT_BOOL* AllComponentLevels, LONG* result) = 0;
    virtual HRESULT ObjectGetHostedId(LONG* SessionId, LONG* ObjectId, LONG* HostedRank, VARIANT_BOOL* AllComponentLevels, LONG* result) = 0;
    virtual HRESULT EditGetMagneticPoint(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelX, LONG* PixelY, LONG* MagneticMargin, BSTR* result) = 0;
    virtual HRESULT SelectionGetList(LONG* SessionId, BSTR* result) = 0;
    virtual HRESULT ObjectGetKeywordInfo(LONG* SessionId, LONG* ObjectId, BSTR* Keyword, BSTR* result) = 0;
    virtual HRESULT ObjectGetInfo(LONG* SessionId, LONG* ObjectId, LONG* InfoType, BSTR* result) = 0;
    virtual HRESULT ObjectGetCustomInfo(LONG* SessionId, LONG* ObjectId, BSTR* InfoKey, BSTR* result) = 0;
    virtual HRESULT ObjectGetScript(LONG* SessionId, LONG* ObjectId, BSTR* result) = 0;
    virtual HRESULT ObjectGetShape(LONG* SessionId, LONG* ObjectId, BSTR* result) = 0;
    virtual HRESULT ObjectIncrementsToValue(LONG* SessionId, LONG* ObjectId, LONG* IncrementsNumber, BSTR* result) = 0;
    virtual HRESULT ObjectGetFinishesConfig(LONG* SessionId, LONG* ObjectId, BSTR* result) = 0;
    virtual HRESULT ObjectModifyFinishesConfig(LONG* SessionId, LONG* ObjectId, LONG* ModifiedLine, LONG* NewFinish, VARIANT_BOOL* Modify, BSTR* result) = 0;
    virtual HRESULT ObjectGetFinishCodeAndName(LONG* SessionId, LONG* ObjectId, LONG* FinishTypeRank, LONG* FinishRank, BSTR* result) = 0;
    virtual HRESULT SceneBuild(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneSetKeywordInfo(LONG* SessionId, BSTR* Value, BSTR* Keyword, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneSetCustomInfo(LONG* SessionId, BSTR* Value, BSTR* InfoKey, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneDeleteGeneric(LONG* SessionId, LONG* GenericRank, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneAddGeneric(LONG* SessionId, BSTR* CatalogFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneInsertGeneric(LONG* SessionId, LONG* GenericRank, BSTR* CatalogFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneAddShape(LONG* SessionId, BSTR* ShapePointsList, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneSetShape(LONG* SessionId, LONG* ShapeRank, BSTR* ShapePointsList, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneDeleteShape(LONG* SessionId, LONG* ShapeRank, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneDeleteAllShapes(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneSetActiveShapeRank(LONG* SessionId, LONG* ShapeRank, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneSetInfo(LONG* SessionId, BSTR* Value, LONG* InfoType, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneUpdatePrices(LONG* SessionId, VARIANT_BOOL* result) = 0;
    // SessionId is passed by value, at slot 117, where the neighbouring methods take its address.
    // The declaration has to stay so, because a compiled client puts the number itself in that
    // argument.
    virtual HRESULT GenericSetCatalogFileName(LONG SessionId, LONG* GenericRank, BSTR* CatalogFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT GenericSetFinishesConfig(LONG* SessionId, LONG* GenericRank, BSTR* FinishesList, VARIANT_BOOL* result) = 0;
    virtual HRESULT HeadingSetInfo(LONG* SessionId, LONG* HeadingRank, BSTR* Value, LONG* InfoType, VARIANT_BOOL* result) = 0;
    virtual HRESULT IsLoaded(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneGetObjectsNb(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT SceneGetObjectId(LONG* SessionId, LONG* Rank, LONG* result) = 0;
    virtual HRESULT SceneGetGenericsNb(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT SceneGetShapesNb(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT SceneGetActiveShapeRank(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT SceneValueToIncrements(LONG* SessionId, BSTR* Value, LONG* result) = 0;
    // HeadingGetObjectId and HeadingGetObjectOccurrencesNb need the same Factorized flag as this
    // count, so that their Rank refers to the same list.
    virtual HRESULT HeadingGetObjectsNb(LONG* SessionId, LONG* HeadingRank, VARIANT_BOOL* Factorized, LONG* result) = 0;
    virtual HRESULT HeadingGetObjectId(LONG* SessionId, LONG* HeadingRank, VARIANT_BOOL* Factorized, LONG* Rank, LONG* result) = 0;
    virtual HRESULT HeadingGetObjectOccurrencesNb(LONG* SessionId, LONG* HeadingRank, VARIANT_BOOL* Factorized, LONG* Rank, LONG* result) = 0;
    virtual HRESULT HeadingGetParentsNb(LONG* SessionId, LONG* HeadingRank, VARIANT_BOOL* Factorized, LONG* result) = 0;
    virtual HRESULT HeadingGetParentId(LONG* SessionId, LONG* HeadingRank, VARIANT_BOOL* Factorized, LONG* Rank, LONG* result) = 0;
    virtual HRESULT HeadingGetParentOccurrencesNb(LONG* SessionId, LONG* HeadingRank, VARIANT_BOOL* Factorized, LONG* Rank, LONG* result) = 0;
    virtual HRESULT SupplierGetObjectsNb(LONG* SessionId, LONG* SupplierId, LONG* HeadingRank, VARIANT_BOOL* Factorized, LONG* result) = 0;
    virtual HRESULT SupplierGetObjectId(LONG* SessionId, LONG* SupplierId, LONG* HeadingRank, VARIANT_BOOL* Factorized, LONG* Rank, LONG* result) = 0;
    virtual HRESULT LayersSetLoad(LONG* SessionId, BSTR* LayersFileName, BSTR* LayersSetName, LONG* result) = 0;
    virtual HRESULT GetPointedObject(LONG* SessionId, LONG* ImageResX, LONG* ImageResY, LONG* PixelX, LONG* PixelY, LONG* PreviousObjectId, LONG* result) = 0;
    virtual HRESULT SceneGetKeywordInfo(LONG* SessionId, BSTR* Keyword, BSTR* result) = 0;
    virtual HRESULT SceneGetCustomInfo(LONG* SessionId, BSTR* InfoKey, BSTR* result) = 0;
    virtual HRESULT SceneGetScript(LONG* SessionId, LONG* Components, BSTR* result) = 0;
    virtual HRESULT SceneGetShape(LONG* SessionId, LONG* ShapeRank, BSTR* result) = 0;
    virtual HRESULT SceneGetInfo(LONG* SessionId, LONG* InfoType, BSTR* result) = 0;
    virtual HRESULT SceneIncrementsToValue(LONG* SessionId, LONG* IncrementsNumber, BSTR* result) = 0;
    virtual HRESULT GenericGetCatalogFileName(LONG* SessionId, LONG* GenericRank, BSTR* result) = 0;
    virtual HRESULT HeadingGetInfo(LONG* SessionId, LONG* HeadingRank, LONG* InfoType, BSTR* result) = 0;
    virtual HRESULT ObjectsAgainstWallGetList(LONG* SessionId, LONG* WallId, LONG* MaxDistance, BSTR* result) = 0;
    virtual HRESULT GenericGetFinishesConfig(LONG* SessionId, LONG* GenericRank, BSTR* result) = 0;
    virtual HRESULT GenericModifyFinishesConfig(LONG* SessionId, LONG* GenericRank, BSTR* FinishesList, LONG* ModifiedLine, LONG* NewFinish, VARIANT_BOOL* Modify, BSTR* result) = 0;
    virtual HRESULT ObjectGetKeywordsText(LONG* SessionId, LONG* ObjectId, BSTR* KeywordText, BSTR* ImagesDir, LONG* XRes, LONG* YRes, BSTR* result) = 0;
    virtual HRESULT SceneGetKeywordsText(LONG* SessionId, BSTR* KeywordsText, BSTR* result) = 0;
    virtual HRESULT SceneGetKeywordsTextFromFiles(LONG* SessionId, BSTR* KeywordsTextFile, BSTR* result) = 0;
    virtual HRESULT HeadingGetArticlesTable(LONG* SessionId, LONG* HeadingRank, VARIANT_BOOL* Factorized, BSTR* HeaderText, BSTR* RowText, BSTR* AltRowText, BSTR* FooterText, BSTR* ImagesDir, LONG* XRes, LONG* YRes, BSTR* result) = 0;
    virtual HRESULT HeadingGetGenericFinishesTable(LONG* SessionId, LONG* HeadingRank, BSTR* HeaderText, BSTR* RowText, BSTR* AltRowText, BSTR* FooterText, BSTR* result) = 0;
    // Has the same parameter types, in the same order, as HeadingGetArticlesTable, but takes file
    // names where that one takes the texts themselves. The compiler cannot tell the two uses
    // apart, so a path given to the other method would be taken as the text.
    virtual HRESULT HeadingGetArticlesTableFromFiles(LONG* SessionId, LONG* HeadingRank, VARIANT_BOOL* Factorized, BSTR* HeaderTextFile, BSTR* RowTextFile, BSTR* AltRowTextFile, BSTR* FooterTextFile, BSTR* ImagesDir, LONG* XRes, LONG* YRes, BSTR* result) = 0;
    virtual HRESULT HeadingGetGenericFinishesTableFromFiles(LONG* SessionId, LONG* HeadingRank, BSTR* HeaderTextFile, BSTR* RowTextFile, BSTR* AltRowTextFile, BSTR* FooterTextFile, BSTR* result) = 0;
    virtual HRESULT GenericGetExpandedFinishesConfig(LONG* SessionId, LONG* GenericRank, BSTR* FinishesConfig, BSTR* result) = 0;
    virtual HRESULT ObjectSubstituteAndFileExportView(LONG* SessionId, LONG* ObjectId, BSTR* ArticleRef, LONG* AdjustedZoom, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;

  protected:
    ~_Scene() = default;
};

// Sessions begin here: StartSession answers a LONG id, which the methods with a SessionId then
// take, until EndSession. Some methods, such as CatalogGetName and SetSessionTimeout, have no
// SessionId. The slots run from 7 to 42.
struct _Appli : IDispatch {
    virtual HRESULT StartSession(BSTR* IniFileNameWithoutPath, LONG* result) = 0;
    virtual HRESULT StartSessionFromCallParams(LONG* CallParamsBlock, LONG* result) = 0;
    virtual HRESULT EndSession(LONG* SessionId, VARIANT_BOOL* result) = 0;
    virtual HRESULT SetLanguage(LONG* SessionId, BSTR* Language, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetLanguage(LONG* SessionId, BSTR* result) = 0;
    virtual HRESULT GetTranslatedText(LONG* SessionId, BSTR* Text, BSTR* result) = 0;
    // AccelControlKey takes AppControlKey bits and AccelKeyCode one AppKeyCode: for Ctrl+Shift+F5
    // pass 2 | 1 = 3 and 116. InsertTessarkMenuItem, the next slot, has the same parameters, so
    // calling one for the other is not caught by the compiler.
    virtual HRESULT InsertMenuItem(LONG* SessionId, BSTR* MenuItemText, LONG* AccelControlKey, LONG* AccelKeyCode, BSTR* IconFileName, LONG* MenuRank, LONG* ItemRank, BSTR* DLLFileName, BSTR* ClassName, BSTR* FunctionName, VARIANT_BOOL* result) = 0;
    virtual HRESULT InsertTessarkMenuItem(LONG* SessionId, BSTR* MenuItemText, LONG* AccelControlKey, LONG* AccelKeyCode, BSTR* IconFileName, LONG* MenuRank, LONG* ItemRank, BSTR* DLLFileName, BSTR* ClassName, BSTR* FunctionName, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetCallParamsWindow(LONG* SessionId, LONG* result) = 0;
    virtual HRESULT SetCallParamsInfo(LONG* SessionId, BSTR* Value, LONG* InfoType, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetCallParamsInfo(LONG* SessionId, LONG* InfoType, BSTR* result) = 0;
    virtual HRESULT CenterWindow(LONG* WindowHandle, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetCatalogsList(LONG* SessionId, VARIANT_BOOL* AllItems, BSTR* Format, BSTR* result) = 0;
    virtual HRESULT CatalogGetName(BSTR* CatalogFileName, BSTR* result) = 0;
    virtual HRESULT CatalogGetCode(BSTR* CatalogFileName, BSTR* result) = 0;
    virtual HRESULT CatalogGetPackCode(BSTR* CatalogFileName, BSTR* result) = 0;
    virtual HRESULT CatalogConvertToCCA(BSTR* CatalogFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT CatalogGetSectionsList(LONG* SessionId, BSTR* CatalogFileName, VARIANT_BOOL* AllItems, BSTR* Format, BSTR* result) = 0;
    virtual HRESULT CatalogGetBlocksList(LONG* SessionId, BSTR* CatalogFileName, LONG* SectionRank, VARIANT_BOOL* AllItems, BSTR* Format, BSTR* result) = 0;
    virtual HRESULT CatalogGetValidBlocksList(LONG* SessionId, BSTR* CatalogFileName, BSTR* FinishTypesList, BSTR* FinishesList, LONG* SectionRank, VARIANT_BOOL* AllItems, BSTR* Format, BSTR* result) = 0;
    virtual HRESULT CatalogGetArticlesList(LONG* SessionId, BSTR* CatalogFileName, LONG* BlockRank, VARIANT_BOOL* AllItems, BSTR* Format, BSTR* result) = 0;
    virtual HRESULT CatalogGetValidArticlesList(LONG* SessionId, BSTR* CatalogFileName, BSTR* FinishTypesList, BSTR* FinishesList, LONG* BlockRank, VARIANT_BOOL* AllItems, BSTR* Format, BSTR* result) = 0;
    virtual HRESULT CatalogGetModelsList(LONG* SessionId, BSTR* CatalogFileName, VARIANT_BOOL* AllItems, BSTR* Format, BSTR* result) = 0;
    virtual HRESULT CatalogModifyFinishesConfig(LONG* SessionId, BSTR* CatalogFileName, BSTR* FinishTypesList, BSTR* FinishesList, LONG* ModifiedLine, LONG* NewFinish, BSTR* result) = 0;
    virtual HRESULT CatalogGetFinishTypeName(LONG* SessionId, BSTR* CatalogFileName, LONG* FinishTypeRank, BSTR* result) = 0;
    virtual HRESULT CatalogGetFinishTypeCode(LONG* SessionId, BSTR* CatalogFileName, LONG* FinishTypeRank, BSTR* result) = 0;
    virtual HRESULT CatalogGetFinishTypeNumber(LONG* SessionId, BSTR* CatalogFileName, LONG* FinishTypeRank, LONG* result) = 0;
    virtual HRESULT CatalogGetFinishCodeAndName(LONG* SessionId, BSTR* CatalogFileName, LONG* FinishTypeRank, LONG* FinishRank, BSTR* result) = 0;
    virtual HRESULT CatalogGetLinearArticlesList(LONG* SessionId, BSTR* CatalogFileName, LONG* LinearType, BSTR* result) = 0;
    virtual HRESULT CatalogExportArticleImage(LONG* SessionId, BSTR* CatalogFileName, BSTR* ArticleRef, LONG* HandingType, LONG* Opened, LONG* ViewMode, BSTR* ImageFileName, LONG* XRes, LONG* YRes, BSTR* BackGroundColor, VARIANT_BOOL* Transparent, LONG* JPEGQuality, LONG* AntiAliasing, VARIANT_BOOL* result) = 0;
    virtual HRESULT SetSessionTimeout(LONG* MinutesNb, VARIANT_BOOL* result) = 0;
    virtual HRESULT SetRootDirectory(BSTR* RootDirectory, VARIANT_BOOL* result) = 0;
    virtual HRESULT ShowMessages(VARIANT_BOOL* Show, VARIANT_BOOL* result) = 0;
    virtual HRESULT SceneGetCounterMark(BSTR* SceneFileName, BSTR* result) = 0;
    virtual HRESULT SceneGetClientEmail(BSTR* SceneFileName, BSTR* result) = 0;
    // Seven BSTR* stand in a row, so the compiler does not notice two of them swapped. The
    // attached files are given as two lists, one of paths and one of names. The result is a LONG,
    // so a VARIANT_BOOL variable is too small for it.
    virtual HRESULT EmailSend(BSTR* RecipientName, BSTR* RecipientAddress, BSTR* CC, BSTR* Subject, BSTR* Body, BSTR* AttachedFilesPathsList, BSTR* AttachedFilesNamesList, VARIANT_BOOL* ShowDialog, LONG* result) = 0;

  protected:
    ~_Appli() = default;
};

// A small interface with slots 7 to 12. SetStringFromKey and GetStringFromKey take the key and its
// language in the same order, and the setter adds the translated string as the last argument
// before the result.
struct _Dico : IDispatch {
    virtual HRESULT FileNew(LONG* SessionId, BSTR* KeyLanguageCode, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileLoad(LONG* SessionId, BSTR* DicoFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT FileSave(LONG* SessionId, BSTR* DicoFileName, VARIANT_BOOL* result) = 0;
    virtual HRESULT InsertLine(LONG* SessionId, BSTR* Ident, BSTR* KeyString, VARIANT_BOOL* result) = 0;
    virtual HRESULT SetStringFromKey(LONG* SessionId, BSTR* KeyString, BSTR* KeyLanguageCode, BSTR* TranslatedString, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetStringFromKey(LONG* SessionId, BSTR* KeyString, BSTR* KeyLanguageCode, BSTR* result) = 0;

  protected:
    ~_Dico() = default;
};

} // namespace Orvantis
