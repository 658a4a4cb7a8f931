// The catalogue exports of files, information and tables: thin entries into the session's
// working catalogue.
#include "engine/api/exports/catalogue.h"

#include "engine/api/exports/export_guard.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_views.h"
#include "engine/base/list.h"
#include "engine/base/penbrush.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point3d.h"

#include <algorithm>
#include <cstring>
#include <string>

using orvex::InSession;
using orvex::Prologue;

namespace {

constexpr uint32_t kValidityStart = 0x400; // start of validity set
constexpr uint32_t kValidityEnd = 0x800;   // end of validity set
// C10000 tests for this id before it asks the catalogue, so the value does not even reach the
// caller's buffer.
constexpr int kInfoPassword = 10;
// C10000 takes no size from its caller, so this is the size its buffer must have.
constexpr int kInfoMax = 32000;

// The first item and the number of items of cluster C of table T (C = -1: the whole table's
// user items); 0 when it cannot be had.
int CAT_GetTableClusterRange(const CATALOG& c, int table, int cluster, int32_t* first,
                             int32_t* count, int* found) {
    *first = *count = 0;
    *found = 0;
    // Callers get three things: the range, the answer whether there is one, and *found, which is 1
    // only when the range is that of a single cluster. CT0001 needs that difference; the other
    // callers use just the range.
    int32_t list = 0, sub = 0;
    if (!CATALOG_TableToList(table, &list, &sub)) return 0;
    // The whole table, -1 for the callers, goes into the conversion as -2. Copies are passed
    // because TableLineToItem may change both cluster and line.
    int32_t cl = cluster == -1 ? -2 : cluster, line = -1;
    c.TableLineToItem(list, sub, &cl, &line);
    INDEX index{};
    if (cl >= 0 && c.GetClusterIndex(&index, list, cl)) {
        *first = index.first;
        *count = index.count;
        *found = 1;
        return 1;
    }
    // A positive cluster without an index is an error. Zero or a negative value goes on to the
    // user items of the sub-table, with *found left at 0.
    if (cl > 0) return 0;
    c.GetUserItemsRange(list, sub, first, count);
    return 1;
}

// Answers -1 for a null text, an unknown table, an empty range and a text not found alike. CT0011
// and CT0012 share it and differ only in the kind of cell they search.
int CAT_FindTableLine(const CATALOG& c, int table, int cluster, int line, int type,
                      const char* text, int backwards) {
    int32_t list = 0, sub = 0, first = 0, count = 0;
    int found = 0;
    if (!text || !CATALOG_TableToList(table, &list, &sub)) return -1;
    if (!CAT_GetTableClusterRange(c, table, cluster, &first, &count, &found) || count <= 0)
        return -1;
    const int from = line + first;
    const int to = backwards ? first : first + count - 1;
    const int item = c.FindTableLineByCell(list, from, to, type, text);
    if (item < 0) return -1;
    const int tableLine = c.ItemRankToTableLine(list, item);
    return cluster >= 0 ? tableLine - first : tableLine;
}

} // namespace

// Starts the working catalogue again from a base. Only the file's bare title is kept:
// "C:\data\base.v2.dat" becomes "base.v2".
int CF0000(int32_t session, const char* baseFile, int measureUnit, int type) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog || !baseFile) return 0;
        std::string title = baseFile;
        const size_t slash = title.find_last_of("\\/:");
        if (slash != std::string::npos) title.erase(0, slash + 1);
        // Looked for after the folder has been cut off, so a dot in a folder name can't shorten
        // the title. Only the last dot counts.
        const size_t dot = title.rfind('.');
        if (dot != std::string::npos) title.erase(dot);
        // The whole field is cleared first, so no bytes of a longer earlier title stay behind a
        // shorter one.
        std::memset(s->catalog->baseTitle, 0, sizeof s->catalog->baseTitle);
        orvex::CopyCut(s->catalog->baseTitle, 32, title);
        s->catalog->SetMeasureUnit(measureUnit);
        // Comes last, with the title and the measure unit already in place. A type other than 1
        // counts as 0.
        return s->catalog->InitFromBase(type == 1 ? 1 : 0) ? 1 : 0;
    });
}

// Null for the file or the password is passed on as empty text, and the answer is that of
// LoadCatalog, unchanged.
int CF0001(int32_t session, const char* file, const char* password) {
    // "Use": the name is resolved in this session's own catalogues folder.
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        return s->LoadCatalog(file ? file : "", password ? password : "", 1);
    });
}

int C10000(int32_t session, char* out, int id) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!out || !s->catalog) return 0;
        if (id == kInfoPassword) { // never handed out
            orvex::CopyCut(out, kInfoMax, "");
            return 1;
        }
        // Ids 21 and 22 are the two ends of the validity. While its flag is off, an end reads as
        // empty text with answer 1, whatever value the catalogue still holds for it.
        if ((id == 21 && !(s->catalog->catalogFlags & kValidityStart)) ||
            (id == 22 && !(s->catalog->catalogFlags & kValidityEnd))) {
            orvex::CopyCut(out, kInfoMax, "");
            return 1;
        }
        return s->catalog->GetInfo(id, out, kInfoMax);
    });
}

int C10001(int32_t session, const char* text, int id) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog) return 0;
        const char* t = text ? text : "";
        if (id == 21 || id == 22) {
            const uint32_t flag = id == 21 ? kValidityStart : kValidityEnd;
            // Empty text only switches the flag off and returns before SetInfo, so the stored
            // value stays in the record but C10000 no longer shows it.
            if (!*t) {
                s->catalog->catalogFlags &= ~flag;
                return 1;
            }
            // Without this flag C10000 would go on answering with empty text, even after a new
            // value had been stored.
            s->catalog->catalogFlags |= flag;
        }
        return s->catalog->SetInfo(id, t);
    });
}

// The way back from an item to its cluster: the line is used directly as the item's rank in the
// list, and the answer is the rank of the cluster that holds it, or -1.
int CT0000(int32_t session, int table, int line) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        int32_t list = 0, sub = 0;
        if (!s->catalog || !CATALOG_TableToList(table, &list, &sub)) return -1;
        int rank = s->catalog->GetClusterRankOfItem(list, line);
        if (rank >= 0 && list == 32) {
            // Counted within its sub-table: handles apart from the other finish types.
            const auto* type = static_cast<const uint8_t*>(
                s->catalog->UseList(kCatListModelFinishTypes)->UseItem(rank));
            // A rank in the whole list is not what the caller counts by here, so it is turned into
            // a rank among types of the same kind. Byte 30 of the type's record decides the kind;
            // a record that can't be had counts as no handle.
            rank = s->catalog->ModelFinishTypeRankToSubTable(rank, type ? IsHandleType(type[30]) : 0);
        }
        // Whatever negative value the steps above give, the caller sees -1.
        return rank < 0 ? -1 : rank;
    });
}

// Two failures are kept apart: -2 means no catalogue or no such range, -1 means that a range
// exists but is not that of one cluster. Otherwise the answer is the table line of the cluster's
// first item.
int CT0001(int32_t session, int table, int cluster) {
    return InSession(session, Prologue::Touch, -2, [&](IDATA* s) {
        int32_t first = 0, count = 0, list = 0, sub = 0;
        int found = 0;
        if (!s->catalog ||
            !CAT_GetTableClusterRange(*s->catalog, table, cluster, &first, &count, &found))
            return -2;
        if (!found) return -1;
        // Its result needs no test: the range call above has already converted the same table
        // number with success.
        CATALOG_TableToList(table, &list, &sub);
        return s->catalog->ItemRankToTableLine(list, first);
    });
}

int CT0002(int32_t session, int table) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        return s->catalog ? s->catalog->GetTableColumnsNb(table) : 0;
    });
}

int CT0003(int32_t session, int table, int cluster, int line, int columns, int column, char* out, int size) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        int32_t list = 0, sub = 0;
        if (!s->catalog || !out || size <= 0 || !CATALOG_TableToList(table, &list, &sub)) return 0;
        // The conversion writes into copies, and the title is then asked for with list positions,
        // while the table number goes on as the caller gave it.
        int32_t cl = cluster, ln = line;
        s->catalog->TableLineToItem(list, sub, &cl, &ln);
        return s->catalog->GetTableColumnTitle(table, columns, column, cl, ln, out, size);
    });
}

int CT0004(int32_t session, int table, int cluster) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        int32_t first = 0, count = 0;
        int found = 0;
        if (!s->catalog ||
            !CAT_GetTableClusterRange(*s->catalog, table, cluster, &first, &count, &found))
            return -1;
        // 0 is a valid answer for an empty range; only a missing catalogue or range gives -1. For
        // cluster -1 it is the number of the table's user items.
        return int(count);
    });
}

int CT0005(int32_t session, int table, int cluster, int count) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        int32_t list = 0, sub = 0;
        if (!s->catalog || !CATALOG_TableToList(table, &list, &sub)) return -1;
        // Only the cluster matters here. The line is a filler, because the conversion needs
        // somewhere to write one.
        int32_t cl = cluster, ln = 0;
        s->catalog->TableLineToItem(list, sub, &cl, &ln);
        // Stays -1 when AppendEmptyItems sets nothing, and the test after the call then hands that
        // -1 to the caller.
        int32_t first = -1;
        s->catalog->AppendEmptyItems(list, cl, count, &first);
        if (cluster == -1 || first < 0) return int(first);
        INDEX index{};
        // The index is read after the items were added, so it describes the cluster as it now
        // stands. If it can't be had, the position is given without the cluster's offset.
        if (!s->catalog->GetClusterIndex(&index, list, cl)) return int(first);
        return int(first) - s->catalog->ItemRankToTableLine(list, index.first);
    });
}

int CT0006(int32_t session, int table, int cluster, int line, int count) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        int32_t list = 0, sub = 0;
        if (!s->catalog || !CATALOG_TableToList(table, &list, &sub)) return -1;
        int32_t cl = cluster, ln = line;
        // From here the list's own cluster and line are used. The answer is still the line the
        // caller gave, since the converted one would mean nothing to him.
        s->catalog->TableLineToItem(list, sub, &cl, &ln);
        s->catalog->InsertEmptyItems(list, cl, ln, count);
        return line;
    });
}

int CT0007(int32_t session, int table, int cluster, int line, int count) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        int32_t list = 0, sub = 0;
        if (!s->catalog || !CATALOG_TableToList(table, &list, &sub)) return -1;
        int32_t cl = cluster, ln = line;
        // Converted in the same way as for CT0006, so that a line number that inserts at a place
        // also deletes at that place.
        s->catalog->TableLineToItem(list, sub, &cl, &ln);
        s->catalog->DeleteItems(list, cl, ln, count);
        return line;
    });
}

int CT0008(int32_t session, int table, int cluster, int line, int column, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog || !out || size <= 0) return 0;
        // The last argument sets the direction: 1 reads the cell into the buffer, 0 in CT0009
        // writes the buffer into the cell. Cluster and line go in as the table counts them, with
        // no conversion here.
        return s->catalog->AccessTableCell(table, column, cluster, line, out, size, 1);
    });
}

int CT0009(int32_t session, int table, int cluster, int line, int column, const char* text) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog) return 0;
        // AccessTableCell takes the same writable buffer for both directions, so the caller's
        // constant text is copied first. What does not fit in 2048 bytes, end mark included, is
        // cut; null writes an empty cell.
        char cell[2048] = {};
        orvex::CopyCut(cell, sizeof cell, text ? text : "");
        return s->catalog->AccessTableCell(table, column, cluster, line, cell, sizeof cell, 0);
    });
}

int CT0010(int32_t session, int table, int cluster, int line, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog || !out || size <= 0) return 0;
        std::string joined;
        const int columns = s->catalog->GetTableColumnsNb(table);
        for (int col = 0; col < columns; ++col) {
            char cell[2048] = {};
            // A cell that can't be read adds neither text nor tab; the loop goes on with the next
            // column.
            if (!s->catalog->AccessTableCell(table, col, cluster, line, cell, sizeof cell, 1)) continue;
            if (!joined.empty()) joined += '\t';
            joined += cell;
        }
        // The line is built in full and cut only here, so a small buffer gets the start of the
        // line and the call still answers 1.
        orvex::CopyCut(out, size_t(size), joined);
        return 1;
    });
}

int CT0011(int32_t session, int table, int cluster, int line, const char* code, int backwards) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        if (!s->catalog) return -1;
        // The code is searched in cells of type 63 for table 0 and of type 1 for the other tables;
        // CT0012 searches type 0 for the name in every table.
        return CAT_FindTableLine(*s->catalog, table, cluster, line, table == 0 ? 63 : 1, code,
                                 backwards);
    });
}

int CT0012(int32_t session, int table, int cluster, int line, const char* name, int backwards) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        if (!s->catalog) return -1;
        return CAT_FindTableLine(*s->catalog, table, cluster, line, 0, name, backwards);
    });
}

int CT0013(int32_t session, int table, int cluster, int line, int id, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog || !out || size <= 0) return 0;
        return s->catalog->GetTableLineInfo(table, cluster, line, id, out, size);
    });
}

int CT0014(int32_t session, int table, int cluster, int line, int id, const char* text) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog) return 0;
        return s->catalog->SetTableLineInfo(table, cluster, line, id, text ? text : "");
    });
}

int CF0003(int32_t session, int article, int openState, int viewMode, const char* imageFile, int xResolution,
           int yResolution, const char* background, int transparent, int jpegQuality, int antiAliasing) {
    // The image name must not be empty, while a null background is passed on as empty text. The
    // drawing is given the session's catalogue file beside the open catalogue.
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        if (!s->catalog || !imageFile || !*imageFile) return 0;
        return s->catalog->ExportElementImage(s->catalogFile, article, openState, viewMode, imageFile, xResolution,
                                              yResolution, background ? background : "", transparent,
                                              jpegQuality, antiAliasing)
                   ? 1
                   : 0;
    });
}

namespace {

// Items are drawn as the catalogue's pictures draw them, in draw mode 3.
constexpr int kImageDrawMode = 3;
// The least item size ExportChoiceTexture accepts. The eight texture ranks take bytes 62 to 77,
// well inside it.
constexpr int kChoiceRecordSize = 128;
constexpr int kChoiceTexturesOffset = 62; // eight int16 texture ranks
constexpr int kSwatchThickness = 1;

// Only a catalogue read on demand passes its file handle on; for the others the functions below
// get 0.
HFILE OwnFile(const CATALOG* c) {
    return c->IsOnDemand() ? c->fileHandle : 0;
}

// A swatch of one texture rank over a width by depth surface, in the session's "use".
int CAT_ExportTextureImage(int32_t session, CATALOG* c, const char* catalogFile, int choiceList,
                           int choice, int texture, int width, int depth, const char* imageFile,
                           int xResolution, int yResolution, int antiAliasing) {
    // Rank -1 means that the choice has no texture in that place, so there is nothing to draw and
    // no image is written.
    if (texture == -1 || !SDK_UseSession(session)) return 0;
    POINT3D size{};
    size.x = width;
    size.y = depth;
    size.z = kSwatchThickness;
    // The choice whose texture it is fills the finish slots of its side; the texture itself
    // is the swatch's brush.
    const int16_t chosen = int16_t(choice);
    // The list decides which side gets the choice: list 32 fills the model's finish slot, any
    // other list the block's. The side not used gets a null pointer and a count of 0.
    const bool model = choiceList == 32;
    const int16_t slot = int16_t(texture);
    SPEN pen{};
    SBRUSH brush{};
    brush.style = uint16_t(-1);
    c->GetTexturePensAndBrushes(&slot, 1, &pen, &brush, OwnFile(c));
    return c->ExportItemImage(catalogFile, 0, -1, -1, &size, 0, 0, -1, &pen, &brush, -1,
                              model ? 0 : -1, model ? &chosen : nullptr, model ? 1 : 0,
                              model ? nullptr : &chosen, model ? 0 : 1, kImageDrawMode, 0, 0,
                              imageFile, xResolution, yResolution, antiAliasing, OwnFile(c));
}

int ExportChoiceTexture(int32_t session, int choiceList, int finishType, int finish, int texture,
                        int width, int depth, const char* imageFile, int xResolution,
                        int yResolution, int antiAliasing) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        CATALOG* c = s->catalog;
        if (!c || !imageFile || !*imageFile) return 0;
        const LIST* choices = c->UseList(choiceList);
        INDEX index{};
        // The finish type is the cluster and the finish a position inside it, so the two together
        // give one rank in the list.
        if (!choices || !c->GetClusterIndex(&index, choiceList, finishType)) return 0;
        // Added in 64 bits: a first item of 10 and a finish of 2147483647 would overflow an int
        // and could pass the test as a negative number.
        if (finish < 0 || int64_t(index.first) + finish >= choices->count) return 0;
        // Both tests guard the copy below: the texture number must stay within the eight ranks,
        // and the list's records must be long enough to hold them.
        if (texture < 0 || texture > 7 || choices->itemSize < kChoiceRecordSize) return 0;
        uint8_t record[kChoiceRecordSize] = {};
        const int rank = index.first + finish;
        if (!c->GetItemInList(choiceList, record, -1, rank, OwnFile(c))) return 0;
        int16_t textureRank = 0;
        // Copied byte by byte since the offset points into a plain byte array. Texture 3 is read
        // from 62 + 6, that is bytes 68 and 69.
        std::memcpy(&textureRank, record + kChoiceTexturesOffset + 2 * texture, sizeof textureRank);
        // The rank in the whole list is passed on, not the finish within its type, because the
        // drawing knows nothing of the cluster.
        return CAT_ExportTextureImage(session, c, s->catalogFile, choiceList, rank, textureRank,
                                      width, depth, imageFile, xResolution, yResolution,
                                      antiAliasing);
    });
}

} // namespace

int CF0004(int32_t session, const char* finishTypes, const char* finishes, const char* imageFile,
           int xResolution, int yResolution, int antiAliasing) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        CATALOG* c = s->catalog;
        if (!c || !imageFile || !*imageFile) return 0;
        int16_t model = -1;
        LSSHORT modelTypes{}, modelFinishes{}, blockTypes{}, blockFinishes{};
        // The outcome is kept here instead of being returned at once, so that the four lists below
        // are destroyed whether the parsing or the drawing failed or not.
        int result = 0;
        if (c->ParseFinishesConfig(&model, &modelTypes, &modelFinishes, &blockTypes, &blockFinishes,
                                   finishTypes ? finishTypes : "", finishes ? finishes : "",
                                   OwnFile(c))) {
            // These pointers belong to the lists, so the lists may be destroyed only after the
            // image has been exported.
            const auto* modelChoices = static_cast<const int16_t*>(modelFinishes.UseItems());
            const auto* blockChoices = static_cast<const int16_t*>(blockFinishes.UseItems());
            result =
                c->ExportItemImage(s->catalogFile, 0, -1, -1, nullptr, 0, 0, -1, nullptr, nullptr,
                                   -1, model + 1, modelChoices, modelFinishes.count, blockChoices,
                                   blockFinishes.count, kImageDrawMode, 0, 0, imageFile,
                                   xResolution, yResolution, antiAliasing, OwnFile(c))
                    ? 1
                    : 0;
        }
        modelTypes.Destroy();
        modelFinishes.Destroy();
        blockTypes.Destroy();
        blockFinishes.Destroy();
        return result;
    });
}

int CF0005(int32_t session, int finishType, int finish, int texture, int width, int depth,
           const char* imageFile, int xResolution, int yResolution, int antiAliasing) {
    // List 21 sends the choice to the block's side of the drawing.
    return ExportChoiceTexture(session, 21, finishType, finish, texture, width, depth, imageFile,
                               xResolution, yResolution, antiAliasing);
}

int CF0006(int32_t session, int finishType, int finish, int texture, int width, int depth,
           const char* imageFile, int xResolution, int yResolution, int antiAliasing) {
    // List 32 sends it to the model's side; in all else the call is the same as CF0005.
    return ExportChoiceTexture(session, 32, finishType, finish, texture, width, depth, imageFile,
                               xResolution, yResolution, antiAliasing);
}

int CF0007(int32_t session, int line, const char* file) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog || !file || !*file) return 0;
        // The line is used as the rank of a cluster in list 71, and that one cluster is saved, not
        // the whole catalogue.
        return s->catalog->SaveClusterInFile(71, line, file, 0) ? 1 : 0;
    });
}
