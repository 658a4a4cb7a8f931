// Table views: each table id names a list, a sub-table (model choices apart from handle
// choices), the columns as type codes and what a host needs to lay it out. Cells go through
// the typed cells; the price columns of the price tables go to the per-variant prices.
#include "engine/catalog/catalog_views.h"

#include "engine/base/dico.h"
#include "engine/base/resource_strings.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_embedded.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;

namespace {

// One table's description. Nothing here is per catalogue: what depends on a catalogue's state,
// such as the current 2D list or the number of price columns, is added by the CATALOG methods that
// read the view.
struct TableView {
    int list;
    int sub;
    int group;
    const char* name;
    // Comma-separated text handed out as it stands. Price tables 4 to 6 give one width more than
    // they have fixed columns, for instance four widths for the three columns of table 4.
    const char* widths;
    // The position is the column number and the value its cell type, so reordering entries
    // renumbers columns for every caller. Price columns are not listed, as their number depends on
    // the catalogue.
    std::vector<int> columns;
};

// A view's position in the vector is its table id, and the code below tests ids as plain numbers
// (3, 4 to 6, 9, 10, 12, 13, 14, 17, 18). A new view therefore belongs at the end; inserting one
// earlier would shift those tests onto other tables. The vector is built at the first call and
// never changes, so pointers to its views stay valid.
const std::vector<TableView>& Views() {
    static const std::vector<TableView> views = {
        {67, 0, 1, "ColsConstants", "90,230,50,90", {63, 0, 64, 70}},
        {5, 0, 1, "ColsCategories", "34,200,34", {1, 0, 71}},
        {9,
         0,
         1,
         "ColsBlocks",
         "68,200,190,34,60,60,69,107,200",
         {1, 24, 0, 72, 22, 19, 20, 21, 23}},
        {15, 0, 1, "ColsElements", "116,34,60,60,60,116,90", {13, 17, 14, 15, 16, 1, 110}},
        {15, 0, 1, "ColsPrices", "230,34,80,80", {13, 17, 36}},
        {15, 0, 1, "ColsPrices", "230,34,80,80", {13, 17, 18}},
        {15, 0, 1, "ColsRef", "230,34,120", {13, 17}},
        {4,
         0,
         1,
         "ColsTextures",
         "62,171,54,61,76,120,61,57,50,50,50",
         {1, 0, 4, 9, 10, 5, 7, 8, 11, 6, 12}},
        {24, 0, 1, "ColsModels", "62,24,171,54,200,34", {1, 25, 0, 24, 23, 111}},
        {32,
         0,
         3,
         "ColsModelChoices",
         "60,60,90,230,90,90,90,90,90,90,90,90,90,50,50,50,25,25,90,90,90,35",
         {73, 74, 1, 0, 26, 27, 28, 29, 30, 31, 32, 33, 61, 18, 36, 20, 118, 62, 53, 54, 55, 102}},
        {32,
         1,
         3,
         "ColsModelHandles",
         "60,60,90,230,50,20,20,90,90,50,50,50,50,30,90,30,90,90,90,50,50,50,50,50,50,50,50,35",
         {73, 74, 1,  0,   40, 34, 35, 26,  27,  37,  38,  39,  61,  18,
          36, 20, 41, 119, 53, 54, 55, 114, 115, 116, 117, 120, 121, 102}},
        {44,
         0,
         1,
         "ColsFamilies",
         "90,230,70,70,70,70,70,70,70,35",
         {1, 0, 42, 43, 44, 45, 46, 47, 48, 111}},
        {21,
         0,
         3,
         "ColsBlockChoices",
         "60,60,90,230,40,40,90,90,90,90,90,90,90,90,50,50,25,50,50,50,25,90,90,90,35",
         {75, 76, 1,  0,   26, 27, 28, 29, 30, 31, 32, 33, 61,
          18, 36, 20, 118, 65, 66, 77, 62, 53, 54, 55, 102}},
        {2000, 0, 1, "Cols2Ds", "230,50,50,35", {0, 14, 15, 113}},
        {2002,
         0,
         1,
         "ColsPrimitive2Ds",
         "50,50,50,50,50,50,50,50,50,50,50,50,1",
         {86, 97, 98, 88, 78, 89, 90, 91, 92, 93, 94, 95, 24}},
        {34,
         0,
         1,
         "Cols3Ds",
         "230,50,50,50,50,50,50,50,50,50,50,35",
         {0, 14, 15, 16, 82, 83, 79, 80, 81, 84, 85, 113}},
        {36,
         0,
         1,
         "ColsPrimitive3Ds",
         "50,50,50,50,50,50,50,50,50,50,50,50,50,50,1",
         {86, 87, 88, 78, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 24}},
        {29, 0, 4, "ColsModelFinishTypeFields", "60,230,50,200,160,35", {73, 0, 99, 100, 101, 112}},
        {18,
         0,
         5,
         "ColsBlockFinishTypeFields",
         "60,230,50,200,160,160,35",
         {75, 0, 99, 100, 101, 49, 112}},
        {69, 0, 1, "ColsFileDescFields", "230", {0}},
        {15,
         0,
         1,
         "ColsFileDescFields",
         "50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50",
         {106, 107, 23, 13, 17, 18, 109, 36, 20, 108, 103, 104, 24, 26, 14, 15, 16, 105}},
        {49,
         0,
         1,
         "ColsFileWisDef",
         "50,50,50,30,30,50,50,50,50",
         {1, 0, 138, 14, 16, 144, 122, 123, 124}},
        {53,
         0,
         1,
         "ColsFileWisControl",
         "50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50,50",
         {125, 126, 133, 1, 134, 135, 136, 137, 138, 127, 128, 14, 16, 129, 130, 131, 132, 146}},
        {57, 0, 1, "ColsFileWisRule", "50,50,50,50", {139, 140, 141, 142}},
        {60, 0, 1, "ColsFileWisDataType", "50,50,50", {1, 0, 145}},
        {62, 0, 1, "ColsFileWisData", "50,50,50", {1, 23, 136}},
    };
    return views;
}

const TableView* ViewOf(int table) {
    // The bound is kTableViewCount and not the vector's size, so the two must change together: a
    // count above the number of views would index past the end.
    if (table < 0 || table >= kTableViewCount) return nullptr;
    return &Views()[size_t(table)];
}

bool IsPriceTable(int table) {
    return table >= 4 && table <= 6;
}

// A title of one space still counts as a title: GetTableColumnTitle returns 1 for it, whereas an
// empty text makes it return 0.
const char kBlank[] = " ";

std::string TitleString(int id) {
    char text[256] = {};
    ST1(text, uint16_t(id), sizeof text);
    return text;
}

void Copy(char* buffer, int size, const std::string& text) {
    // The text goes through "%s" because titles may hold a percent sign, as "% >>" does. A text
    // longer than the buffer is cut and still terminated.
    if (buffer && size > 0) std::snprintf(buffer, size_t(size), "%s", text.c_str());
}

std::string Name(const CATALOG* c, int list, int rank) {
    // A negative rank gives an empty text, so callers can pass an unresolved rank. The 159
    // characters that fit here also bound the title buffers in GetTableColumnTitle.
    char name[160] = {};
    if (rank >= 0) c->GetItemName(name, list, rank, 1, 0, sizeof name);
    return name;
}

std::string Code(const CATALOG* c, int list, int rank) {
    char code[80] = {};
    if (rank >= 0) c->GetItemCode(code, list, rank, 0, sizeof code);
    return code;
}

// A table address made a list address: sub-tables and standard entities through the table
// lines, the index lists' groups through group 0.
bool LineToItem(const CATALOG* c, int table, int cluster, int line, int* list, int* rank) {
    // On failure list may already be set while rank is not usable, so callers must read both only
    // after a true result.
    const TableView* view = ViewOf(table);
    if (!view || line < 0) return false;
    *list = c->GetTableList(table);
    if (!c->UseList(*list)) return false;
    // TableLineToItem receives the addresses of cluster and line and may rewrite them, hence the
    // copies. The rank is computed from the rewritten pair, never from the caller's own numbers.
    int32_t cl = cluster, it = line;
    if (!c->TableLineToItem(*list, view->sub, &cl, &it)) return false;
    if (cl < 0) cl = 0;
    *rank = CATALOG_GroupItemRank(c, *list, cl, it);
    // The last check against the list's count lets callers use the rank as an existing item
    // without testing it again.
    return *rank >= 0 && *rank < c->UseList(*list)->count;
}

} // namespace

// Gives the fixed list of the view. For tables 13 and 14 that is 2000 and 2002 whatever the
// current set; GetTableList is the one that follows the set. Either output may be null.
int CATALOG_TableToList(int table, int32_t* list, int32_t* sub) {
    const TableView* view = ViewOf(table);
    if (!view) return 0;
    if (list) *list = view->list;
    if (sub) *sub = view->sub;
    return 1;
}

int CATALOG_GetTableLayoutGroup(int table) {
    const TableView* view = ViewOf(table);
    return view ? view->group : 0;
}

const char* CATALOG_GetTableColumnSetName(int table) {
    const TableView* view = ViewOf(table);
    return view ? view->name : "";
}

const char* CATALOG_GetTableDefaultWidths(int table) {
    const TableView* view = ViewOf(table);
    return view ? view->widths : "";
}

int CATALOG_GetTableFixedColumnsNb(int table) {
    const TableView* view = ViewOf(table);
    return view ? int(view->columns.size()) : 0;
}

int CATALOG::GetTableList(int table) const {
    const TableView* view = ViewOf(table);
    if (!view) return -1;
    // The 2D lists repeat every 5 list numbers, one group per set. With GetCurrent(33, 0) at 1,
    // table 13 uses list 2005 and table 14 list 2007.
    if (table == 13 || table == 14) return view->list + 5 * GetCurrent(33, 0);
    return view->list;
}

// A result of 0 is ambiguous: it is the type of the name column as well as the answer for an
// unknown table or column. Callers that must tell them apart check the column's range themselves,
// as AccessTableCell does. kGroupColumn lies outside the column list and is accepted only for
// tables 9, 10 and 12, with the same type 102 as their last column.
int CATALOG::GetColumnType(int table, int column, int32_t* type) const {
    const TableView* view = ViewOf(table);
    if (type) *type = 0;
    if (!view) return 0;
    int t = 0;
    if (column == kGroupColumn && (table == 9 || table == 10 || table == 12))
        t = 102;
    else if (column >= 0 && column < int(view->columns.size()))
        t = view->columns[size_t(column)];
    else
        return 0;
    if (type) *type = t;
    return t;
}

int CATALOG::GetTableColumnsNb(int table) const {
    const TableView* view = ViewOf(table);
    if (!view) return 0;
    const int fixed = int(view->columns.size());
    // The count takes no line into account: all lines of a price table share it, and a block with
    // fewer variants leaves its last columns with a blank title.
    return IsPriceTable(table) ? fixed + GetPriceColumnsNb() : fixed;
}

int CATALOG::PriceColumnToVariant(int table, int column, int element) const {
    const TableView* view = ViewOf(table);
    if (!view || !IsPriceTable(table)) return -1;
    // Column counts from 1 here, unlike in the other methods. Table 4 has 3 fixed columns, so its
    // first price column, 3 for AccessTableCell, arrives as 4 and gives variant 0. Passing 3 would
    // give -1.
    int variant = column - (int(view->columns.size()) + 1);
    if (variant < 0) return -1;
    const int block = GetClusterRankOfItem(kCatListElements, element);
    const auto* b = static_cast<const uint8_t*>(UseItem(kCatListBlocks, block));
    if (b && (ItemGet<uint16_t>(b, 3) & BLOCKF_MODEL_PRICES)) {
        // Standard models have no price column but do take up variant numbers, so columns past the
        // catalogue's own models skip over them. With 10 own and 2 standard models, variant 9
        // stays 9 and 10 becomes 12, the first number after the models.
        const int own = GetUserItemsNb(24, -1);
        if (variant >= own) variant += GetStandardEntitiesNb(24, -1);
    }
    return variant;
}

int CATALOG::GetTableColumnTitle(int table, int priceEnd, int column, int cluster, int line,
                                 char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const TableView* view = ViewOf(table);
    if (!view || column < 0) return 0;
    const int fixed = int(view->columns.size());
    const int list = GetTableList(table);
    std::string title;
    // The line's absolute rank: the line plus the first item of the cluster; finish types and
    // choices of the unflat form through their group.
    int rank = -1;
    // Line -1 asks for the title without a line: rank stays -1 and the titles that depend on an
    // item keep their general text.
    if (line != -1) {
        INDEX d{0, 0};
        if (HasIndexLists(list) && IsUnflatForm())
            rank = CATALOG_GroupItemRank(this, list, cluster, line);
        else if (IsClusteredList(list))
            rank = GetClusterIndex(&d, list, cluster) ? d.first + line : -1;
        else
            rank = line;
    }
    if (column < fixed) {
        const int type = view->columns[size_t(column)];
        char text[256] = {};
        GetColumnTitle(type, text, sizeof text);
        title = text;
        // The arrow's direction follows the catalogue's margin flag and needs no line, so this
        // test comes before those on rank.
        if (type == kCellMargin) {
            title = (catalogFlags & CATFLAG_MARGIN_PURCHASE) ? "% >>" : "<< %";
        } else if (rank >= 0 && table == 3 && type == kCellFinishChoice) {
            // In the elements table this column is titled with the block's first finish type,
            // whose rank is the 16-bit value at offset 46 of the block. A rank outside list 18
            // gives a blank title.
            const int block = GetClusterRankOfItem(kCatListElements, rank);
            const auto* b = static_cast<const uint8_t*>(UseItem(kCatListBlocks, block));
            const int finishType = b ? ItemGet<int16_t>(b, 46) : -1;
            title = finishType >= 0 && finishType < UseList(kCatListBlockFinishTypes)->count
                        ? Name(this, 18, finishType)
                        : std::string(kBlank);
        } else if (rank >= 0 && (table == 9 || table == 12) && type == kCellName) {
            // In the two choice tables the cluster is the rank of the finish type that owns the
            // choices, so the type is read with cluster and not with rank. Table 12 also requires
            // a non-zero byte 30 before it changes the title.
            const int typeList = table == 9 ? 29 : 18;
            const auto* option = static_cast<const uint8_t*>(UseItem(typeList, cluster));
            const bool generic = option && (option[31] & 0x80);
            if (table == 9 && generic) title = TitleString(815);
            if (table == 12 && generic && option[30] != 0) title = TitleString(815);
        } else if (rank >= 0 && table == 12 && type >= kCellTexture1 && type <= kCellTexture8) {
            // A cut choice with a non-zero cut kind shows no texture titles. The range test above
            // relies on the eight texture types having consecutive codes.
            const auto* choice =
                static_cast<const BLOCKCHOICE*>(UseItem(kCatListBlockChoices, rank));
            if (choice && (choice->flags & BCF_CUT) && choice->CutKind() != 0) title = kBlank;
        } else if (rank >= 0 && (table == 17 || table == 18) && type == kCellChained) {
            const auto* option = static_cast<const uint8_t*>(UseItem(list, rank));
            if (option && (option[31] & 0x80)) {
                int16_t kind = 0;
                // Reads two bytes at a fixed offset of the CATALOG object itself, so moving the
                // members of that class changes this title without any compile error.
                std::memcpy(&kind, reinterpret_cast<const char*>(this) + 1336, 2);
                title = kind == 29 ? std::string(kBlank) : TitleString(6001);
            }
        }
        Copy(buffer, size, title);
        return buffer[0] != 0;
    }
    // Price columns.
    if (!IsPriceTable(table)) return 0;
    // priceEnd is an exclusive column number that already includes the fixed columns; zero or less
    // means all price columns.
    const int end = priceEnd > 0 ? priceEnd : fixed + GetPriceColumnsNb();
    if (column >= end) return 0;
    title = kBlank;
    const int block = rank >= 0 ? GetClusterRankOfItem(kCatListElements, rank) : -1;
    const auto* b = static_cast<const uint8_t*>(UseItem(kCatListBlocks, block));
    const uint16_t flags = b ? ItemGet<uint16_t>(b, 3) : 0;
    if (b && (flags & BLOCKF_PRICED)) {
        // Titles are gathered in column order and then picked by position, so this order must
        // agree with PriceColumnToVariant: own models first, then choices.
        std::vector<std::string> titles;
        if (flags & BLOCKF_MODEL_PRICES) {
            const LIST* models = UseList(kCatListModels);
            for (int m = 0; m < models->count; ++m) {
                if (IsItemStandard(kCatListModels, m)) continue;
                const int16_t number =
                    ItemGet<int16_t>(static_cast<const uint8_t*>(UseItem(kCatListModels, m)), 78);
                char text[256];
                // A model number of 1 or more is shown after the code, as in "name code:3"; a
                // lower one is left out. With name, code and number at their longest the text
                // still fits the buffer.
                if (number >= 1)
                    std::snprintf(text, sizeof text, "%s %s:%d", Name(this, 24, m).c_str(),
                                  Code(this, 24, m).c_str(), number);
                else
                    std::snprintf(text, sizeof text, "%s %s", Name(this, 24, m).c_str(),
                                  Code(this, 24, m).c_str());
                titles.push_back(text);
            }
            const LIST* choices = UseList(kCatListModelChoices);
            for (int k = 0; k < choices->count; ++k) {
                const auto* rec = static_cast<const uint8_t*>(UseItem(kCatListModelChoices, k));
                if (!rec || !(rec[40] & 0x04)) continue;
                // A choice is reached through its first finish type, whose cluster in list 29 is
                // the model. That model's name goes in front as "model -> ", which tells apart
                // equal choices of different models.
                const int type = GetModelChoiceFirstType(k);
                const int model =
                    type >= 0 ? GetClusterRankOfItem(kCatListModelFinishTypes, type) : -1;
                char prefix[200] = {};
                if (model >= 0) {
                    const int16_t number = ItemGet<int16_t>(
                        static_cast<const uint8_t*>(UseItem(kCatListModels, model)), 78);
                    if (number >= 1)
                        std::snprintf(prefix, sizeof prefix, "%s:%d -> ",
                                      Name(this, 24, model).c_str(), number);
                    else
                        std::snprintf(prefix, sizeof prefix, "%s -> ",
                                      Name(this, 24, model).c_str());
                }
                char text[512];
                std::snprintf(text, sizeof text, "%s%s %s", prefix, Name(this, 32, k).c_str(),
                              Code(this, 32, k).c_str());
                titles.push_back(text);
            }
        } else {
            // Blocks without model prices take their columns from the choices offered by their
            // first finish type. The type is checked against both ends of the cluster range before
            // any cluster is read.
            const int type = ItemGet<int16_t>(b, 46);
            const VLIST* offers = UseVList(kCatListBlockFinishTypeChoices);
            for (int i = 0; type >= 0 && offers && type < offers->clusters.count &&
                            i < offers->GetClusterNb(type, 0);
                 ++i) {
                int16_t choice;
                if (!offers->GetItemInCluster(&choice, type, i, 0)) continue;
                const auto* rec =
                    static_cast<const uint8_t*>(UseItem(kCatListBlockChoices, choice));
                // Only choices with prices of their own get a column, and skipped ones leave no
                // gap. If choices 7, 3 and 9 are offered and 3 lacks the flag, 7 and 9 take the
                // first two price columns.
                if (!rec || !(rec[40] & 0x80)) continue;
                titles.push_back(Name(this, 21, choice) + " " + Code(this, 21, choice));
            }
        }
        const size_t k = size_t(column - fixed);
        // A column past this block's variants keeps the blank title set above, and the call still
        // returns 1.
        if (k < titles.size()) title = titles[k];
    }
    Copy(buffer, size, title);
    return buffer[0] != 0;
}

// One routine for both directions, so reading and writing resolve a cell identically. When get is
// 0, text is the input and size is not used.
int CATALOG::AccessTableCell(int table, int column, int cluster, int line, char* text, int size,
                             int get) {
    if (get && text && size > 0) text[0] = 0;
    const TableView* view = ViewOf(table);
    if (!view || !text) return 0;
    int list = -1, rank = -1;
    if (!LineToItem(this, table, cluster, line, &list, &rank)) return 0;
    const int fixed = int(view->columns.size());
    // Price columns must be handled before the range check further down, which refuses every
    // column from fixed on.
    if (IsPriceTable(table) && column >= fixed) {
        if (column >= GetTableColumnsNb(table)) return 0;
        // The added 1 turns the column counted from 0 into the form PriceColumnToVariant expects.
        const int variant = PriceColumnToVariant(table, column + 1, rank);
        const int field = table == 5 ? 2 : 1;
        return get ? GetElementPriceText(rank, variant, field, text, size)
                   : SetElementPriceText(rank, variant, field, text);
    }
    // Type 0 is a column too ("Nom"): the column's range decides, not the type.
    const bool group = column == kGroupColumn && (table == 9 || table == 10 || table == 12);
    if (!group && (column < 0 || column >= fixed)) return 0;
    int32_t type = 0;
    GetColumnType(table, column, &type);
    return get ? GetCellText(list, type, -1, rank, text, size)
               : SetCellText(list, type, -1, rank, text);
}

namespace {

// Whether a drawing has primitives: the 2D drawing in set 0 or the 3D drawing.
bool DrawingHasPrimitives(const CATALOG* c, int list, int drawing) {
    // The primitives are grouped by drawing, one cluster each, so a drawing rank is also a cluster
    // number. A rank outside the clusters, such as -1, counts as a drawing without primitives.
    const int primitives = list == 34 ? 36 : kGeometryListBase + 2;
    const VLIST* v = c->UseVList(primitives);
    return v && drawing >= 0 && drawing < v->clusters.count && v->GetClusterNb(drawing, 0) > 0;
}

int KeyType(int key) {
    // Line-info keys 0 to 4 are shorthands for cell types, so those keys read and write through
    // the same typed cells as the table columns.
    static const int kTypes[] = {0, 1, 23, 24, 143};
    return key >= 0 && key <= 4 ? kTypes[key] : -1;
}

} // namespace

int CATALOG::GetTableLineInfo(int table, int cluster, int line, int key, char* buffer,
                              int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    int list = -1, rank = -1;
    if (!LineToItem(this, table, cluster, line, &list, &rank)) return 0;
    if (key >= 0 && key <= 4) return GetCellText(list, KeyType(key), -1, rank, buffer, size);
    // An element line answers for its block. Keys 7 and 8 therefore work on lists 9 and 15, while
    // keys 5 and 6, the raw drawing ranks, are limited to list 9.
    const int block = list == 9    ? rank
                      : list == 15 ? GetClusterRankOfItem(kCatListElements, rank)
                                   : -1;
    const auto* b = static_cast<const uint8_t*>(UseItem(kCatListBlocks, block));
    if (!b) return 0;
    if ((key == 5 || key == 6) && list == 9) {
        Copy(buffer, size, std::to_string(ItemGet<int16_t>(b, key == 5 ? 36 : 38)));
        return 1;
    }
    if (key == 7 || key == 8) {
        // Offsets 36 and 38 of the block hold the ranks of its 2D and 3D drawings, the same values
        // that keys 5 and 6 return.
        const bool has =
            key == 7 ? DrawingHasPrimitives(this, kGeometryListBase, ItemGet<int16_t>(b, 36))
                     : DrawingHasPrimitives(this, 34, ItemGet<int16_t>(b, 38));
        Copy(buffer, size, has ? "1" : "0");
        return 1;
    }
    return 0;
}

int CATALOG::SetTableLineInfo(int table, int cluster, int line, int key, const char* text) {
    if (!text) return 0;
    int list = -1, rank = -1;
    if (!LineToItem(this, table, cluster, line, &list, &rank)) return 0;
    // Keys 7 and 8 cannot be set: they are worked out from the drawings, so they fall through to
    // the final 0.
    if (key >= 0 && key <= 4) return SetCellText(list, KeyType(key), -1, rank, text);
    if ((key == 5 || key == 6) && list == 9) {
        auto* b = static_cast<uint8_t*>(UseItem(kCatListBlocks, rank));
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        // The whole text must be a number that fits 16 bits: "12" is stored, while "", "12x" and
        // "40000" are refused and leave the block unchanged. The rank is not compared with the
        // drawing lists, so -1 is accepted too.
        if (!b || !end || end == text || *end || v < INT16_MIN || v > INT16_MAX) return 0;
        orvex::ItemPut<int16_t>(b, key == 5 ? 36 : 38, int16_t(v));
        return 1;
    }
    return 0;
}
