/*
 * Writes a scene's estimate as one XML document, and decides whether a fragment kept by the user
 * may stand in it as XML. ExportXml sets a decimal point and ungrouped headings, runs Export::Run,
 * saves the buffer if no append failed and restores both settings. Run writes the scene's own
 * fields, then its prices and headings; a heading writes its prices and object list, and an entry
 * becomes an item with its sub-items inside. Output goes through one Writer, whose ok flag stops
 * further writing after a failure. Attribute quotes travel as kXmlQuote until the Writer makes
 * them real quotes.
 */
#include "engine/api/xml_export.h"

#include "engine/api/keyword_engine.h"
#include "engine/base/plandate.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/model/tables/suplist.h"
#include "engine/model/tables/tmem.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/money.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/base/xml.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/scene/object_finishes.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/profile.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr char Q = kXmlQuote;

// Up to `decimals` decimals, the trailing zeros (and a bare point) left out.
std::string UpTo(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    std::string s = b;
    // With 2 decimals 12.5 is printed "12.50" and becomes "12.5", and 12 goes from "12.00" through
    // "12." to "12". The test for a point keeps the zeros of a whole number such as "100" printed
    // without decimals.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative value ends up here: -0.001 is printed "-0.00", which the trimming leaves as
    // "-0".
    if (s == "-0") s = "0";
    return s;
}

std::string DateText(const DATE_STRUCT& d) {
    // An invalid date gives an empty text, and Writer::Simple leaves an element with an empty
    // value out. A valid one reads year, month, day: 5 March 2024 is "20240305".
    if (!d.IsValid()) return {};
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02d", int(d.year), int(d.month), int(d.day));
    return b;
}

// A time of the scene (seconds since 1970) as local date and time.
void TimeTexts(int32_t t, std::string* date, std::string* time) {
    struct tm tm {};
    // Time 0 counts as not set, and both texts are then left as they were. The cast to uint32_t
    // reads the stored value as unsigned, so a time past January 2038, negative as int32_t, still
    // gives the right date.
    if (t == 0 || !platform::LocalTimeOf(int64_t(uint32_t(t)), &tm)) return;
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    *date = b;
    std::snprintf(b, sizeof b, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    *time = b;
}

// An attribute: name="value" with the value escaped on its own, so that nothing in it can
// close the attribute or the tag.
std::string Attr(const char* name, const std::string& value) {
    // The leading blank lets attributes be appended one after another to an element name, and
    // Writer::Simple finds the name again by cutting at the first blank.
    std::string a = " ";
    a += name;
    a += '=';
    a += Q;
    // Byte 7 is dropped before escaping (the escaper would turn it into a plain quote); the
    // escaper itself turns every plain quote into "&quot;".
    std::string v;
    for (char c : value)
        if (c != Q) v += c;
    a += orvex::XmlEscape(v.c_str());
    a += Q;
    return a;
}

std::string Attr(const char* name, int value) {
    return Attr(name, std::to_string(value));
}

// The writer of one export: every line goes into the buffer; the first failed append stops
// all further writing.
struct Writer {
    LSXML xml{};
    bool ok = true;

    Writer() { xml.Create(kLsXmlStep, 1); }
    // The buffer goes with the writer, so it must be saved while the writer is alive, as ExportXml
    // does inside its block.
    ~Writer() { xml.Destroy(); }

    // A tag whose name and attributes are already escaped: it is written as it stands, its
    // attribute quotes given as byte 7.
    void Open(const std::string& tag, int level) {
        if (ok) ok = RawTag(tag, level, true) != 0;
    }
    void Close(const char* name, int level) {
        if (ok) ok = xml.AddTagEnd(name, level, 1) != 0;
    }
    // A simple element with an escaped tag text and a value escaped by the writer.
    void Simple(int level, const std::string& tag, const std::string& value) {
        // An empty value writes nothing at all. The callers rely on this: they pass optional
        // fields without testing them, and an absent field gives no element.
        if (!ok || value.empty()) return;
        // The end tag takes the name without the attributes; a tag without a blank is taken whole.
        std::string name = tag.substr(0, tag.find(' '));
        std::string line(size_t(level) * 2, ' ');
        line += '<';
        line += Unquote(tag);
        line += '>';
        // The quote byte is taken out of the value as in Attr, since the escaper would turn it
        // into a plain quote.
        std::string v;
        for (char c : value)
            if (c != Q) v += c;
        line += orvex::XmlEscape(v.c_str());
        line += "</" + name + ">\r\n";
        Append(line);
    }
    // A fragment kept by the user: as it stands when it is well-formed, else as text.
    void Fragment(const std::string& text) {
        if (!ok || text.empty()) return;
        if (orvex::IsWellFormedXmlContent(text)) {
            // The fragment goes in without indentation or an added line end, so its own blanks
            // stay as the user wrote them.
            Append(text);
        } else {
            std::string v;
            for (char c : text)
                if (c != Q) v += c;
            Append(orvex::XmlEscape(v.c_str()));
            Append("\r\n");
        }
    }

  private:
    static std::string Unquote(const std::string& tag) {
        // Only tag texts pass through here, where the attribute values are already escaped; the
        // quote bytes left are therefore those that Attr put around the values.
        std::string t = tag;
        for (char& c : t)
            if (c == Q) c = '"';
        return t;
    }
    int RawTag(const std::string& tag, int level, bool opening) {
        std::string line(size_t(level) * 2, ' ');
        line += opening ? "<" : "</";
        line += Unquote(tag);
        line += ">\r\n";
        Append(line);
        return ok;
    }
    void Append(const std::string& s) {
        // Once ok is false this does nothing, so a failure in the middle of the document cannot be
        // followed by later text.
        if (ok && !s.empty()) ok = xml.AddItems(s.data(), int(s.size())) != 0;
    }
};

// A net amount without and with VAT: a heading's, or a line's unit net once the discounts
// above it are shared out.
struct SharedNet {
    double excl = 0, incl = 0;
};

// The unit nets of a heading's lines that carry their part of the discounts above them.
struct LineNets {
    std::map<int, SharedNet> byRank; // by the rank of the entry's object
};

// One run over one scene. ExportXml fills the first five members by position, so their order must
// be kept. The tables and the supplier list may be null and are tested before use; the scene may
// not.
struct Export {
    SCENE* s;
    TMEM* tmem;
    SUPLIST* sup;
    int factorise;
    Writer w;
    // Run sets this before any price is written. Amounts without VAT have 2 decimals whatever it
    // holds.
    int d = 2; // decimals of the amounts with VAT
    // The lines of the heading being written, when a discount above them is to be shared out.
    const LineNets* lineNets = nullptr;

    std::string Info(int id) {
        // The buffer starts empty, so an id that yields no text gives an empty value and no
        // element.
        char b[1024] = "";
        orvex::GetInfo(s, id, 0, b, sizeof b);
        return b;
    }
    std::string Keyword(int id) {
        char b[1024] = "";
        orvex::GetInfo(s, b, sizeof b, id, "");
        return b;
    }
    std::string HeadingPrice(int keyword, int decimals, int h) {
        char b[kPriceKeywordTextSize] = "";
        // A negative h asks for the range 0 to -1, which stands for the whole scene; otherwise the
        // range is the one heading h.
        if (h < 0)
            orvex::GetHeadingsPriceKeywordText(s, b, keyword, decimals, 0, -1, nullptr);
        else
            orvex::GetHeadingsPriceKeywordText(s, b, keyword, decimals, h, h, nullptr);
        return b;
    }
    std::string ScenePrice(int keyword, int decimals) {
        char b[kPriceKeywordTextSize] = "";
        orvex::GetScenePriceKeywordText(s, b, unsigned(keyword), decimals, nullptr);
        return b;
    }

    bool WithTax() const { return (s->options1 & kSceneRoundWithVAT) != 0; }

    // The heading's net after its own discount and, when `shared`, its share of the scene's,
    // rounded as written.
    SharedNet HeadingNet(int h, bool shared) {
        // Keywords 4226 and 4225 give the net without and with VAT.
        SharedNet n{orvex::GetHeadingsPriceKeywordValue(s, 4226, h, h, nullptr),
                    orvex::GetHeadingsPriceKeywordValue(s, 4225, h, h, nullptr)};
        if (shared) {
            const double cost = orvex::GetHeadingsPriceKeywordValue(s, 4242, h, h, nullptr);
            orvex::ApplyGlobalDiscountShare(s, &n.excl, &n.incl, cost, s->priceDecimals);
        }
        // Rounding comes last, after the scene's share is taken off. PriceBlock writes this figure
        // and ShareOut takes it as its target, so the lines are fitted to the very amount that is
        // printed.
        return {orvex::RoundMoney(n.excl, 2), orvex::RoundMoney(n.incl, d)};
    }
    bool SceneDiscounted() const { return s->discountPercent != 0 || s->discountAmount != 0; }
    void ShareOut(int h, const LSRANKNB& list, LineNets* out);

    void Run();
    void Files();
    void Currencies();
    void Customer();
    void Billbook();
    void PlannedDate(const char* tag, const uint8_t* planning, const char* comment);
    void PriceBlock(int h, int level);
    void Headings();
    void Items(const LSRANKNB& list, int level);
    void Item(const RANKNB& e, int level, const LSRANKNB& list, int* next);
    void Topic(const OBJECT* o, int level);
    void CatalogBlock(const std::string& catalogName, int level, bool withFileName);
    void GenericFinishes(int heading, const GENERIC& generic);
    void CurrencyElement(int level, const char* type, const CURRENCY& c);
    void ModelElement(const CATALOG* c, HFILE file, int model, int level);
    void FinishDetails(const CATALOG* c, HFILE file, int16_t model, OwnedShorts& modelTypes,
                       OwnedShorts& modelChoices, OwnedShorts& blockTypes,
                       OwnedShorts& blockChoices, const OBJECT* o, int level);
    void Detail(const OPTION& type, const std::string& code, const std::string& name, bool model,
                const BLOCKCHOICE* choice, const OBJECT* o, int level);
};

void Export::CurrencyElement(int level, const char* type, const CURRENCY& c) {
    std::string tag = "Currency";
    tag += Attr("Type", type);
    tag += Attr("Code", orvex::FieldText(c.code, sizeof c.code));
    tag += Attr("Symbol", orvex::FieldText(c.symbol, sizeof c.symbol));
    tag += Attr("Name", orvex::FieldText(c.name, sizeof c.name));
    // The rate is the element's value, with up to six decimals and no trailing zeros: 1.5 is
    // written "1.5", not "1.500000".
    w.Simple(level, tag, UpTo(c.rate, 6));
}

// The model's code, price column and shown name, and its translated description.
void Export::ModelElement(const CATALOG* c, HFILE file, int model, int level) {
    // Both callers may come here without a catalogue or with model -1, and nothing is written
    // then.
    if (!c || model < 0) return;
    // A model record: name, code, then at 78 the price group its prices are read from.
    uint8_t m[128] = {};
    if (!c->GetItemWithDisplayName(m, kCatListModels, -1, model, file)) return;
    int16_t column = 0;
    // The column is copied out of the byte buffer rather than read through a cast pointer, which
    // alignment and aliasing rules would not allow.
    std::memcpy(&column, m + 78, sizeof column);
    std::string tag = "Model";
    tag += Attr("Code", orvex::FieldText(reinterpret_cast<const char*>(m) + 31, 9));
    tag += Attr("PriceColumn", int(column));
    tag += Attr("Name", orvex::FieldText(reinterpret_cast<const char*>(m), 31));
    w.Open(tag, level);
    LSCHAR text{};
    text.Create(kLsCharStep, 1);
    std::string description;
    // The text is copied into a string before the list is destroyed, because the list owns the
    // characters.
    if (c->GetItemTextWithTranslation(&text, 24, model, kCellDescription, file) && text.count > 0)
        description =
            orvex::FieldText(static_cast<const char*>(text.UseItems()), size_t(text.count));
    text.Destroy();
    w.Simple(level + 1, "Description", description);
    w.Close("Model", level);
}

// One part of a choice's code, with what an end cut of the object adds to it.
void Export::Detail(const OPTION& type, const std::string& code, const std::string& name,
                    bool model, const BLOCKCHOICE* choice, const OBJECT* o, int level) {
    std::string tag = "Detail";
    tag += Attr("Type", int(type.kind));
    tag += Attr("Title", orvex::FieldText(type.name, sizeof type.name));
    tag += Attr("Model", model ? 1 : 0);
    w.Open(tag, level);
    w.Simple(level + 1, "Code", code);
    w.Simple(level + 1, "Name", name);
    // The cut is written only for a block's choice on a real object: a model's parts come with a
    // null choice and a generic's finishes with a null object.
    if (choice && o) {
        const int cutKind = choice->CutKind();
        const int side = choice->CutEnd();
        // Kind 2 is written as an angle and kinds 3 and 11 as a length; other kinds add nothing.
        if (cutKind == 2 || cutKind == 3 || cutKind == 11) {
            if (cutKind == 2) {
                double degrees = double(o->cutAngle[side == 0 ? 0 : 1]) * 180.0 / M_PI;
                // The angle is folded into the range above -180 up to 180: 270 becomes -90, -270
                // becomes 90, 540 becomes 180, and -180 becomes 180.
                degrees = std::fmod(degrees, 360.0);
                if (degrees > 180.0) degrees -= 360.0;
                if (degrees <= -180.0) degrees += 360.0;
                w.Simple(level + 1, "CutAngle", UpTo(degrees, 2));
            } else {
                w.Simple(level + 1, "CutLength", std::to_string(o->GetFrontCutLength(side != 0)));
            }
            // Side 0 is written as Right and 1 as Left; any other value is Double with the number
            // 2.
            const char* sideName = side == 0 ? "Right" : side == 1 ? "Left" : "Double";
            w.Simple(level + 1, std::string("CutSide") + Attr("Name", sideName),
                     std::to_string(side == 0 ? 0 : side == 1 ? 1 : 2));
        }
    }
    w.Close("Detail", level);
}

// The parts of a comma-separated code.
std::vector<std::string> CodeParts(const std::string& code) {
    // There is always at least one part: "A,B" gives two, and an empty code gives one empty part,
    // so the choice still gets its Detail, only without a Code element.
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t comma = code.find(',', from);
        parts.push_back(code.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) return parts;
        from = comma + 1;
    }
}

// The model's and the block's chosen finishes, a detail for each part of a choice's code; a
// cut finish only for the sides the object is cut on (both sides without an object).
void Export::FinishDetails(const CATALOG* c, HFILE file, int16_t model, OwnedShorts& modelTypes,
                           OwnedShorts& modelChoices, OwnedShorts& blockTypes,
                           OwnedShorts& blockChoices, const OBJECT* o, int level) {
    if (!c) return;
    // side[k] tells whether part k of a cut finish is wanted. Both hold without an object. With
    // one, they are set afresh from its code, and the block's chosen codes can then add a side but
    // not take one away.
    bool side[2] = {true, true};
    if (o) {
        const int fromCode = o->GetCutSideFromCode();
        side[0] = fromCode == 1;
        side[1] = fromCode == 2;
        for (int i = 0; i < blockChoices.l.count; ++i) {
            BLOCKCHOICE b{};
            // A negative choice means that nothing is chosen for that type, here and in both loops
            // below.
            if (blockChoices.At(i) < 0 ||
                !c->GetItemWithDisplayName(&b, kCatListBlockChoices, -1, blockChoices.At(i), file))
                continue;
            const std::string code = orvex::FieldText(b.code, sizeof b.code);
            if (lstrcmpiA(code.c_str(), "CD_G") == 0 || lstrcmpiA(code.c_str(), "CD_GD") == 0)
                side[0] = true;
            if (lstrcmpiA(code.c_str(), "CD_D") == 0 || lstrcmpiA(code.c_str(), "CD_GD") == 0)
                side[1] = true;
        }
    }
    bool modelCut = false;
    for (int i = 0; model >= 0 && i < modelTypes.l.count && w.ok; ++i) {
        MODELCHOICE choice{};
        OPTION type{};
        if (modelChoices.At(i) < 0 ||
            !c->GetItemWithDisplayName(&choice, kCatListModelChoices, -1, modelChoices.At(i),
                                       file) ||
            !c->GetItemWithDisplayName(&type, kCatListModelFinishTypes, -1, modelTypes.At(i), file))
            continue;
        const bool cut = type.kind == 4;
        // This is noted even if neither side turns out to be wanted. The block's own cut finishes
        // are then skipped below, so a cut is described by the model or by the block, not by both.
        if (cut) modelCut = true;
        const std::vector<std::string> parts =
            CodeParts(orvex::FieldText(choice.code, sizeof choice.code));
        for (size_t k = 0; k < parts.size(); ++k) {
            // A one-part code serves either side. Otherwise part 0 goes with side[0] and part 1
            // with side[1], and further parts are not wanted: of "A,B" with only side[1] set, B
            // alone is written. Finishes that are not cuts write all their parts.
            const bool wanted = parts.size() == 1 ? side[0] || side[1] : k < 2 && side[k];
            if (cut && !wanted) continue;
            Detail(type, parts[k], orvex::FieldText(choice.name, sizeof choice.name), true, nullptr,
                   o, level);
        }
    }
    for (int i = 0; i < blockTypes.l.count && w.ok; ++i) {
        BLOCKCHOICE choice{};
        OPTION type{};
        if (blockChoices.At(i) < 0 ||
            !c->GetItemWithDisplayName(&choice, kCatListBlockChoices, -1, blockChoices.At(i),
                                       file) ||
            !c->GetItemWithDisplayName(&type, kCatListBlockFinishTypes, -1, blockTypes.At(i), file))
            continue;
        if (type.kind == 4 && modelCut) continue;
        std::string code = orvex::FieldText(choice.code, sizeof choice.code);
        // A choice flagged so (bit 4) separates its code's parts by blanks.
        if (choice.flags & 0x0010)
            for (char& ch : code)
                if (ch == ' ') ch = ',';
        // The choice is passed along here, unlike for the model, so that Detail can add the cut's
        // angle or length.
        for (const std::string& part : CodeParts(code))
            Detail(type, part, orvex::FieldText(choice.name, sizeof choice.name), false, &choice, o,
                   level);
    }
}

// The catalogue's code, translated name and generation id (the file name first for a
// heading's generic); nothing when the catalogue cannot be opened.
// A heading priced on a generic: the generic's model, catalogue and chosen finishes.
void Export::GenericFinishes(int heading, const GENERIC& generic) {
    const std::string catalogName =
        orvex::FieldText(generic.catalogName, sizeof generic.catalogName);
    int handle = 0;
    const CATALOG* c = catalogName.empty() ? nullptr : LCIUC1(catalogName.c_str(), &handle);
    // A null catalogue needs no test here, since ModelElement returns on it. The test that follows
    // guards the rest.
    if (generic.model >= 0) ModelElement(c, HFILE(handle), generic.model, 3);
    if (!c) return;
    CatalogBlock(catalogName, 3, true);
    int16_t model = -1;
    OwnedShorts modelTypes, modelChoices, blockTypes, blockChoices;
    if (s->GetGenericFinishes(s->GetGenericOfHeading(heading), &model, &modelTypes.l, &modelChoices.l,
                              &blockTypes.l, &blockChoices.l))
        FinishDetails(c, HFILE(handle), model, modelTypes, modelChoices, blockTypes, blockChoices,
                      nullptr, 3);
}

void Export::CatalogBlock(const std::string& catalogName, int level, bool withFileName) {
    int handle = 0;
    const CATALOG* c = catalogName.empty() ? nullptr : LCIUC1(catalogName.c_str(), &handle);
    if (!c) return;
    if (withFileName) w.Simple(level, "CatalogFileName", catalogName);
    w.Simple(level, "CatalogCode", orvex::FieldText(c->code, sizeof c->code));
    char name[64] = "";
    c->GetCatalogName(name, 1, sizeof name);
    w.Simple(level, "CatalogName", name);
    char genId[128] = "";
    c->GetGenId(genId);
    w.Simple(level, "CatalogGenId", genId);
    // The catalogue's own currency, when its prices are not in the customer's.
    const std::string symbol = orvex::FieldText(c->currency, sizeof c->currency);
    CURRENCY own{};
    // The catalogue's currency counts only from version 28 on, and only when the tables know its
    // symbol.
    if (c->version > 27 && !symbol.empty() && tmem && tmem->GetCurrencyFromSymbol(symbol.c_str(), &own)) {
        CURRENCY scene{};
        // A scene currency the tables do not know is replaced by the first one of their list, the
        // same entry that Currencies writes as the seller's.
        if (!tmem->GetCurrencyFromCode(orvex::FieldText(s->currency, sizeof s->currency).c_str(),
                                       &scene))
            if (auto* first = static_cast<const CURRENCY*>(tmem->UseList(kTmemCurrencies)->UseItem(0)))
                scene = *first;
        // The rates are compared, not the codes: the element is written only when amounts would
        // really have to be converted.
        if (own.rate != scene.rate) CurrencyElement(level, "Catalog", own);
    }
}

void Export::Files() {
    // The extension is added only to a path that is there; an empty one stays empty, so no element
    // consisting of ".xml" alone appears.
    w.Simple(1, "SetupFullFileName",
             tmem && tmem->tablesPath[0]
                 ? orvex::FieldText(tmem->tablesPath, sizeof tmem->tablesPath) + ".xml"
                 : std::string());
    w.Simple(1, "IniFullFileName",
             tmem ? orvex::FieldText(tmem->iniPath, sizeof tmem->iniPath) : "");
    w.Simple(1, "SuppliersFullFileName",
             sup && sup->path[0] ? orvex::FieldText(sup->path, sizeof sup->path) + ".xml"
                                 : std::string());
    char path[MAX_PATH] = "";
    s->GetFileName(path, sizeof path);
    w.Simple(1, "SceneFullFileName", path);
    std::string date, time;
    TimeTexts(s->creationTime, &date, &time);
    w.Simple(1, "CreationDate", date);
    w.Simple(1, "CreationTime", time);
    // TimeTexts leaves the texts alone for a time that is not set, so without the clearing a scene
    // never saved would show its creation date as its update date.
    date.clear();
    time.clear();
    TimeTexts(s->saveTime, &date, &time);
    w.Simple(1, "UpdateDate", date);
    w.Simple(1, "UpdateTime", time);
}

void Export::Currencies() {
    const LIST* l = tmem ? tmem->UseList(kTmemCurrencies) : nullptr;
    if (!l || l->count <= 0) return;
    CURRENCY mine{};
    if (tmem->GetCurrencyFromCode(orvex::FieldText(s->currency, sizeof s->currency).c_str(), &mine))
        CurrencyElement(1, "Customer", mine);
    // The first entry of the table is the seller's currency. The customer's is looked up by the
    // scene's code and left out when it is not found.
    if (auto* first = static_cast<const CURRENCY*>(l->UseItem(0))) CurrencyElement(1, "Seller", *first);
}

void Export::Customer() {
    struct Row {
        const char* tag;
        int id;
    };
    // The elements are written in the order of this table, each from the information id beside its
    // tag; a row whose text is empty gives no element.
    static const Row kRows[] = {
        {"EstimateId", 5037},       {"SiteEmail", 5085},         {"SiteWebSite", 5105},
        {"SellerId", 5118},         {"SellerInitials", 5119},    {"SellerCivilCode", 5115},
        {"SellerCivilLabel", 5114}, {"SellerName", 5120},        {"SellerFirstName", 5124},
        {"CustomerBusiness", 5024}, {"CustomerCompany", 5019},   {"CustomerCivilCode", 5005},
        {"CustomerCivilLabel", 5004}, {"CustomerName", 5011},    {"CustomerFirstName", 5017},
        {"CustomerAddress1", 5001}, {"CustomerAddress2", 5002},  {"CustomerAddress3", 5003},
        {"CustomerZipCode", 5007},  {"CustomerCity", 5023},      {"CustomerCountry", 5012},
        {"CustomerTel1", 5020},     {"CustomerExt1", 5014},      {"CustomerTel2", 5021},
        {"CustomerExt2", 5015},     {"CustomerTel3", 5022},      {"CustomerExt3", 5016},
        {"CustomerEmail", 5009},
    };
    for (const Row& r : kRows)
        w.Simple(1, r.tag, Info(r.id));
    const std::string deliveryName =
        orvex::FieldText(s->deliveryContact.name, sizeof s->deliveryContact.name);
    // The delivery title is asked for only when there is a delivery name, so neither element can
    // appear without a person to go with it.
    if (!deliveryName.empty()) {
        w.Simple(1, "DeliveryCivilCode", Info(5064));
        w.Simple(1, "DeliveryCivilLabel", Info(5063));
    }
    w.Simple(1, "DeliveryName", deliveryName);
    const POSTALADDRESS& a = s->deliveryAddress;
    w.Simple(1, "DeliveryAddress1", orvex::FieldText(a.lines[0], sizeof a.lines[0]));
    w.Simple(1, "DeliveryAddress2", orvex::FieldText(a.lines[1], sizeof a.lines[1]));
    w.Simple(1, "DeliveryAddress3", orvex::FieldText(a.lines[2], sizeof a.lines[2]));
    w.Simple(1, "DeliveryZipCode", orvex::FieldText(a.zip, sizeof a.zip));
    w.Simple(1, "DeliveryCity", orvex::FieldText(a.city, sizeof a.city));
    // The country depends on the first address line in the same way: without that line it is left
    // out.
    if (a.lines[0][0]) w.Simple(1, "DeliveryCountry", Info(5071));
    w.Simple(1, "DeliveryTel1", orvex::FieldText(s->deliveryPhone, sizeof s->deliveryPhone));
    w.Simple(1, "DeliveryExt1", orvex::FieldText(s->deliveryExt, sizeof s->deliveryExt));
    w.Simple(1, "AcceptanceDate", DateText(s->acceptanceDate));
    w.Simple(1, "ValidityDate", DateText(s->validityDate));
}

void Export::Billbook() {
    // The totals are brought up to date before the lines are read, so the amounts written are the
    // current ones.
    orvex::UpdateBillbookTotal(s);
    const LIST* codes = tmem ? tmem->UseList(kTmemBillbookCodes) : nullptr;
    for (int i = 0; i < BILLBOOK::kLines; ++i) {
        BILLBOOK line;
        // The scene keeps the billbook as plain bytes, so each line is copied into a proper record
        // before its fields are used.
        std::memcpy(&line, s->billbook + size_t(i) * sizeof(BILLBOOK), sizeof line);
        // Codes count from 1, and 0 or less marks an unused line. Code 3 therefore reads entry 2
        // of the table below.
        if (line.code <= 0) continue;
        // The code of the line's own entry of the table, not of its position in the billbook.
        std::string code;
        if (codes && codes->itemSize == int(sizeof(CODEDITEM)))
            if (auto* c = static_cast<const CODEDITEM*>(codes->UseItem(line.code - 1)))
                code = orvex::FieldText(c->code, sizeof c->code);
        std::string tag = "BillBook";
        tag += Attr("Code", code);
        tag += Attr("Name", orvex::FieldText(line.name, sizeof line.name));
        tag += Attr("Percentage", line.percentage);
        if (line.dueDate.IsValid()) tag += Attr("Term", DateText(line.dueDate));
        if (line.settled.IsValid()) tag += Attr("Credit", DateText(line.settled));
        // Amounts are kept in hundredths: 12550 is written "125.5".
        w.Simple(1, tag, UpTo(line.amount / 100.0, 2));
    }
}

void Export::PlannedDate(const char* tagName, const uint8_t* planning, const char* comment) {
    PLANDATE p{};
    // The scene stores 14 bytes for the planning; whatever PLANDATE holds beyond them stays zero.
    std::memcpy(&p, planning, 14);
    // This check also guards kKinds below, which is indexed by kind - 1 and has three entries.
    if (p.kind < 1 || p.kind > 3) return;
    static const char* const kKinds[] = {"Period", "Week", "Day"};
    std::string tag = tagName;
    tag += Attr("Type", kKinds[p.kind - 1]);
    tag += Attr("Code", int(p.kind));
    tag += Attr("Comment", orvex::FieldText(comment, 32));
    std::string value;
    if (p.kind == PLANDATE::kPeriod) {
        // A period is written as two dates joined by a hyphen, such as "20240301-20240315".
        value = DateText(p.start) + "-" + DateText(p.end);
    } else if (p.kind == PLANDATE::kWeek) {
        char b[64] = "";
        p.ToText(b, sizeof b);
        value = b;
    } else {
        value = DateText(p.start);
    }
    w.Simple(1, tag, value);
}

// Writes the prices of heading h, or of the whole scene when h is negative. The scene's block
// takes some amounts from other keywords and ends with the totals of its service headings.
void Export::PriceBlock(int h, int level) {
    const bool scene = h < 0;
    char vat[kPriceKeywordTextSize] = "";
    orvex::GetHeadingVATRateText(s, vat, 2, h);
    auto sell = [](const char* type, int tax) {
        return std::string("SellPrice") + Attr("Type", type) + Attr("WithTax", tax);
    };
    w.Simple(level, "VATRate", vat);
    w.Simple(level, "PurchasePrice", HeadingPrice(4220, 2, h));
    w.Simple(level, sell("Gross", 0), HeadingPrice(4222, 2, h));
    w.Simple(level, sell("Gross", 1), HeadingPrice(4221, d, h));
    // The keywords that give a heading its net after its own discount serve as the partial net
    // when asked for the whole scene; the scene's final net comes from ScenePrice below. A heading
    // has separate keywords for its partial net.
    w.Simple(level, sell("PartialNet", 0), HeadingPrice(scene ? 4226 : 4224, 2, h));
    w.Simple(level, sell("PartialNet", 1), HeadingPrice(scene ? 4225 : 4223, d, h));
    const HEADING* rec =
        scene ? nullptr : static_cast<const HEADING*>(s->UseMember(kMemberHeadings)->UseItem(h));
    // A heading without a record counts as having no discount.
    const double percent = scene ? s->discountPercent : rec ? rec->discountPercent : 0;
    const double amount = scene ? s->discountAmount : rec ? rec->discountAmount : 0;
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", percent);
    w.Simple(level, std::string("Discount") + Attr("Type", "Percentage"), b);
    std::snprintf(b, sizeof b, "%.2f", amount);
    w.Simple(level, std::string("Discount") + Attr("Type", "Value") + Attr("WithTax", 0), b);
    // The discount is kept without VAT and multiplied for the other form: 200 with a coefficient
    // of 1.2 is written "240.00" at two decimals.
    std::snprintf(b, sizeof b, "%.*f", d, amount * orvex::GetHeadingVATCoeff(s, h));
    w.Simple(level, std::string("Discount") + Attr("Type", "Value") + Attr("WithTax", 1), b);
    if (!scene && SceneDiscounted()) {
        // The scene's discount is the headings' too: a heading's net is what it comes to once
        // its share is taken off, so that the headings' nets add up to the scene's.
        const SharedNet n = HeadingNet(h, true);
        DB0Sized(n.excl, b, sizeof b, 2);
        w.Simple(level, sell("Net", 0), b);
        DB0Sized(n.incl, b, sizeof b, d);
        w.Simple(level, sell("Net", 1), b);
    } else {
        w.Simple(level, sell("Net", 0), scene ? ScenePrice(4173, 2) : HeadingPrice(4226, 2, h));
        w.Simple(level, sell("Net", 1), scene ? ScenePrice(4171, d) : HeadingPrice(4225, d, h));
    }
    if (!scene) return;
    double gross = 0, net = 0;
    const LIST* headings = s->UseMember(kMemberHeadings);
    for (int i = 0; headings && i < headings->count; ++i) {
        auto* r = static_cast<const HEADING*>(headings->UseItem(i));
        // Only headings of type 3 enter the service totals. Each is priced alone, and these nets
        // do not include the scene's discount.
        if (!r || r->type != 3) continue;
        gross += orvex::GetHeadingsPriceKeywordValue(s, 4222, i, i, nullptr);
        net += orvex::GetHeadingsPriceKeywordValue(s, 4226, i, i, nullptr);
    }
    std::snprintf(b, sizeof b, "%.2f", gross);
    w.Simple(level, std::string("ServiceSellPrice") + Attr("Type", "Gross") + Attr("WithTax", 0),
             b);
    std::snprintf(b, sizeof b, "%.2f", net);
    w.Simple(level, std::string("ServiceSellPrice") + Attr("Type", "Net") + Attr("WithTax", 0), b);
}

void Export::Topic(const OBJECT* o, int level) {
    // Names are looked up in two steps: the [Topics] section turns the topic number into a name,
    // and that name is itself the section whose Level entries name the layers.
    const char* ini = s->UseIniPath();
    if (!ini || !*ini) return;
    // "name, number" entries of a section, from key prefix + 1 on.
    auto find = [&](const char* section, const char* prefix, int number, std::string* name) {
        for (int i = 1; i < 1000; ++i) {
            char key[32], value[256] = "";
            std::snprintf(key, sizeof key, "%s%d", prefix, i);
            // The first key that is missing or empty ends the search, so the entries must be
            // numbered without gaps: with Topic1, Topic2 and Topic4, the last one is never
            // reached.
            if (!GetPrivateProfileStringA(section, key, "", value, sizeof value, ini)) return false;
            std::string v = value;
            // The last comma separates the number, so a name may hold commas: "Doors, tall, 12"
            // gives the name "Doors, tall" and the number 12. An entry without a comma is passed
            // over and the search goes on.
            const size_t comma = v.rfind(',');
            if (comma == std::string::npos) continue;
            if (std::atoi(v.c_str() + comma + 1) != number) continue;
            std::string n = v.substr(0, comma);
            while (!n.empty() && n.back() == ' ') n.pop_back();
            *name = n;
            return true;
        }
        return false;
    };
    std::string topicName;
    // Without a topic name there is no section to search, so the layer is left out too.
    if (!find("Topics", "Topic", o->topic, &topicName)) return;
    w.Simple(level, std::string("Topic") + Attr("Code", int(o->topic)), topicName);
    std::string layerName;
    if (find(topicName.c_str(), "Level", o->layer, &layerName))
        w.Simple(level, std::string("Layer") + Attr("Code", int(o->layer)), layerName);
}

// Writes one entry. next holds the index of the entry after it in the list; when this entry owns
// hanging ones, they are written inside it and next is moved past them.
void Export::Item(const RANKNB& e, int level, const LSRANKNB& list, int* next) {
    const int rank = e.ObjectRank();
    OBJECT* o = s->UseObject(rank);
    if (!o) return;
    const bool sub = (e.flags & kRankNbHangs) != 0;
    const char* name = sub ? "SubItem" : "Item";
    // A counted eco-part line speaks for the article it belongs to: that article's supplier
    // and catalogue are written with it.
    const bool ecoLine = o->kind == OBJTYPE_OPEN && o->amount > 0;
    int ownerRank = rank;
    if (ecoLine)
        if (const OBJECT* parent = s->UseObjectParent(rank)) ownerRank = s->GetObjectRankFromId(parent->id);
    const OBJECT* owner = s->UseObject(ownerRank);
    std::string tag = name;
    tag += Attr("Reference", ecoLine ? std::string("ECOPART")
                                     : orvex::FieldText(o->reference, sizeof o->reference));
    // The two lowest bits of the upper part decide the direction: bit 8 gives "0", else bit 9
    // gives "1". With neither set the attribute is left out.
    const unsigned handing = unsigned(o->eltFlags) >> 8;
    if (handing & 1)
        tag += Attr("Direction", "0");
    else if (handing & 2)
        tag += Attr("Direction", "1");
    w.Open(tag, level);
    const int in = level + 1;
    char b[256] = "";
    w.Simple(in, "BlockCode", o->GetField(OBJINFO_BLOCKCODE, b, sizeof b));
    // The buffer still holds the block code, so it is emptied before a call that may leave it
    // untouched.
    b[0] = 0;
    if (o->GetNumberText(b)) w.Simple(in, "Number", b);
    w.Simple(in, "UserRef", orvex::FieldText(o->userRef, sizeof o->userRef));
    w.Simple(in, "ItemId", std::to_string(o->id));
    b[0] = 0;
    if (o->GetOptionCode(b)) w.Simple(in, "OptionCode", b);
    {
        LSCHAR text{};
        text.Create(kLsCharStep, 1);
        orvex::GetObjectDescriptionOrName(s, o, &text);
        std::string desc;
        if (text.count > 0)
            desc = orvex::FieldText(static_cast<const char*>(text.UseItems()), size_t(text.count));
        text.Destroy();
        w.Simple(in, "Description", desc);
    }
    static const struct {
        int slot;
        const char* tag;
    } kComments[] = {{1, "CommentFitter"}, {2, "CommentCustomer"}, {3, "CommentSupplier"},
                     {4, "ModifiedDescription"}};
    for (const auto& c : kComments) {
        // A missing comment becomes an empty text, which writes no element.
        const char* t = s->UseObjectComment(rank, c.slot);
        w.Simple(in, c.tag, t ? t : "");
    }
    if (const char* x = s->UseObjectComment(rank, 10)) w.Fragment(x);
    // Quantities are kept in hundredths: 250 is written "2.50".
    std::snprintf(b, sizeof b, "%.2f", e.quantity / 100.0);
    w.Simple(in, "Quantity", b);
    // The flag means the opposite of the element: when it is set, the item is not to be ordered.
    w.Simple(in, "ToBeOrdered", (o->flags2 & 0x4) ? "0" : "1");
    b[0] = 0;
    o->GetNbPointsText(b, sizeof b);
    w.Simple(in, "Points", b);
    // The prices asked for here are unit prices: the quantity passed is 1.0, and the entry's own
    // quantity has its own element above.
    auto price = [&](int keyword, int decimals) {
        char p[kPriceKeywordTextSize] = "";
        orvex::GetObjectPriceFromKeyWord(s, p, keyword, decimals, rank, 1.0, sizeof p);
        return std::string(p);
    };
    w.Simple(in, "PurchasePrice", price(4318, 2));
    double cost = 0;
    orvex::GetObjectPrice(s, o, 1.0, nullptr, nullptr, &cost, nullptr, nullptr, nullptr, nullptr,
                          nullptr, 2, 1, 1);
    std::snprintf(b, sizeof b, "%.2f", cost);
    w.Simple(in, "CostPrice", b);
    w.Simple(in, std::string("BottomPrice") + Attr("WithTax", 0), price(4321, 2));
    w.Simple(in, std::string("BottomPrice") + Attr("WithTax", 1), price(4320, d));
    auto sell = [](const char* type, int tax) {
        return std::string("SellPrice") + Attr("Type", type) + Attr("WithTax", tax);
    };
    w.Simple(in, sell("Gross", 0), price(4323, 2));
    w.Simple(in, sell("Gross", 1), price(4322, d));
    const SharedNet* shared = nullptr;
    // Headings sets lineNets only when ShareOut shared something out. A line not found there, such
    // as an eco-part line, keeps its own net below.
    if (lineNets) {
        const auto found = lineNets->byRank.find(rank);
        if (found != lineNets->byRank.end()) shared = &found->second;
    }
    if (shared) {
        DB0Sized(shared->excl, b, sizeof b, 2);
        w.Simple(in, sell("Net", 0), b);
        DB0Sized(shared->incl, b, sizeof b, d);
        w.Simple(in, sell("Net", 1), b);
    } else {
        w.Simple(in, sell("Net", 0), price(4325, 2));
        w.Simple(in, sell("Net", 1), price(4324, d));
    }
    static const char* const kDims[] = {"Dx", "Dy", "Dz"};
    const int32_t sizes[] = {o->size.x, o->size.y, o->size.z};
    // A dimension of 0 is left out. The field ids of the three dimensions must follow one another
    // for OBJINFO_DIMX + k to work.
    for (int k = 0; k < 3; ++k)
        if (sizes[k] != 0) w.Simple(in, kDims[k], o->GetField(OBJINFO_DIMX + k, b, sizeof b));
    POINT3D order{};
    o->GetDimForOrder(&order, 0, 0, 0);
    const int32_t orders[] = {order.x, order.y, order.z};
    static const char* const kOrderDims[] = {"DxOrder", "DyOrder", "DzOrder"};
    for (int k = 0; k < 3; ++k)
        if (orders[k] != 0) w.Simple(in, kOrderDims[k], std::to_string(orders[k]));
    if (o->IsDrawnIn3D()) {
        static const char* const kPlace[] = {"X", "Y", "Z", "Oz", "Ox", "Oy"};
        // kPlace must keep the order of the field ids from OBJINFO_POSX on: three positions, then
        // the three angles starting with Oz. kRef below depends on the same order.
        for (int k = 0; k < 6; ++k)
            w.Simple(in, kPlace[k], o->GetField(OBJINFO_POSX + k, b, sizeof b));
        LSLONG parts{};
        parts.Create(16, sizeof(int32_t));
        s->GetObjectComponentList(rank, &parts, 0, 0, 1);
        static const char* const kRef[] = {"RefX", "RefY", "RefZ", "RefOz", "RefOx", "RefOy"};
        for (int j = 0; j < parts.count; ++j) {
            const OBJECT* c = s->UseObject(*static_cast<const int32_t*>(parts.UseItem(j)));
            // Components without a placement of their own are passed over, so each one that has
            // one adds its own run of Ref elements.
            if (!c || !c->HasOwnPlacement()) continue;
            for (int k = 0; k < 6; ++k)
                w.Simple(in, kRef[k], c->GetField(OBJINFO_POSX + k, b, sizeof b));
        }
        parts.Destroy();
    }
    Topic(o, in);
    // An eco-part line already is this amount as a line of its own, so the element is written only
    // for other objects. 350 is written "3.5".
    if (!ecoLine && o->amount > 0) w.Simple(in, "EcoPart", UpTo(o->amount / 100.0, 2));
    if (sup) {
        // The owner's rank is used, so an eco-part line gets the supplier of its article. A
        // negative index means that no supplier is known.
        const int n = s->GetObjectSupplierIndex(ownerRank);
        if (const SUPPLIER* su = n >= 0 ? sup->UseSupplier(n) : nullptr) {
            w.Simple(in, "SupplierName", orvex::FieldText(su->name, sizeof su->name));
            w.Simple(in, "SupplierId", orvex::FieldText(su->identifier, sizeof su->identifier));
            w.Simple(in, "SupplierCode", orvex::FieldText(su->code, sizeof su->code));
            w.Simple(in, "SupplierSellerCode",
                     orvex::FieldText(su->customerCode, sizeof su->customerCode));
        }
    }
    // The catalogue the object comes from, then the finishes chosen in it.
    if (owner->catalog[0])
        CatalogBlock(orvex::FieldText(owner->catalog, sizeof owner->catalog), in, false);
    {
        int16_t model = -1;
        OwnedShorts modelTypes, modelChoices, blockTypes, blockChoices;
        // The finishes are those of the object itself, even for an eco-part line, whereas the
        // catalogue block above was the owner's.
        o->GetFinishes(&model, &modelTypes.l, &modelChoices.l, &blockTypes.l, &blockChoices.l);
        HFILE file = 0;
        // The catalogue is opened only when a model or some finish is there to be looked up.
        const CATALOG* c = modelTypes.l.count + blockTypes.l.count > 0 || model >= 0
                               ? OBJECT_UseCatalog(o, &file, 0)
                               : nullptr;
        if (c) {
            ModelElement(c, file, model, in);
            FinishDetails(c, file, model, modelTypes, modelChoices, blockTypes, blockChoices, o, in);
        }
    }
    // The hosted and constituent entries right after an owner are written inside it.
    if (!sub) {
        // Take the list A, a1, a2, B, where a1 and a2 hang on A. A is called with next at 1,
        // writes both inside itself and leaves next at 3, so Items goes on with B.
        int j = *next;
        if (j < list.count && (static_cast<const RANKNB*>(list.UseItem(j))->flags & kRankNbHangs)) {
            w.Open("SubItems", in);
            while (j < list.count) {
                const RANKNB* f = static_cast<const RANKNB*>(list.UseItem(j));
                if (!(f->flags & kRankNbHangs)) break;
                // The index moves on before the call. A hanging entry does not gather others, so
                // it leaves j alone and all of them end up at the same level.
                ++j;
                Item(*f, in + 1, list, &j);
            }
            w.Close("SubItems", in);
            *next = j;
        }
    }
    w.Close(name, level);
}

void Export::Items(const LSRANKNB& list, int level) {
    int i = 0;
    // The index moves past the entry before Item is called, and Item may move it further, so
    // hanging entries are not written a second time.
    while (i < list.count && w.ok) {
        const RANKNB* e = static_cast<const RANKNB*>(list.UseItem(i));
        ++i;
        Item(*e, level, list, &i);
    }
}

// The heading's and the scene's discounts shared out among the heading's lines, in proportion
// to their nets, so that the lines' nets add up to the heading's net as written. An eco-part
// line carries no discount, as on the estimate. Each unit net is rounded as the estimate rounds
// it; what the rounding leaves over goes to the dearest line of quantity 1 (else the dearest),
// as a discount spread over the objects leaves it. Nothing is shared out without a discount.
void Export::ShareOut(int h, const LSRANKNB& list, LineNets* out) {
    const auto* rec = static_cast<const HEADING*>(s->UseMember(kMemberHeadings)->UseItem(h));
    const bool headingDiscounted = rec && (rec->discountPercent != 0 || rec->discountAmount != 0);
    // The map stays empty on this and the next early return; Headings then sets lineNets to null
    // and the lines show their own nets.
    if (!headingDiscounted && !SceneDiscounted()) return;
    const SharedNet target = HeadingNet(h, SceneDiscounted());
    struct Line {
        int rank;
        double quantity;
        SharedNet unit;
        bool open;
    };
    // The first pass collects the unit nets and their totals, with the open lines kept apart. The
    // factors need both totals, so nothing can be reduced before the whole list is read.
    std::vector<Line> lines;
    SharedNet carried, open;
    for (int i = 0; i < list.count; ++i) {
        const RANKNB* e = static_cast<const RANKNB*>(list.UseItem(i));
        const int rank = e->ObjectRank();
        const OBJECT* o = s->UseObject(rank);
        if (!o) continue;
        double refExcl = 0, refIncl = 0;
        Line l{rank, e->quantity / 100.0, {}, o->kind == OBJTYPE_OPEN};
        // A line that cannot be priced takes no part and gets no entry, so Item writes its price
        // without a share.
        if (!orvex::GetObjectPriceByRank(s, rank, 1.0, nullptr, nullptr, nullptr, nullptr, &refExcl,
                                         &refIncl, &l.unit.excl, &l.unit.incl, s->priceDecimals, 0,
                                         1))
            continue;
        SharedNet& sum = l.open ? open : carried;
        sum.excl += l.unit.excl * l.quantity;
        sum.incl += l.unit.incl * l.quantity;
        lines.push_back(l);
    }
    // Lines of no amount carry nothing.
    if (std::fabs(carried.excl) < 0.005 || std::fabs(carried.incl) < 0.005) return;
    // The open lines keep their price, so the others bear the whole reduction. With a heading net
    // of 950, open lines of 50 and others of 1000, the factor is 0.9 and a line of 100.00 becomes
    // 90.00.
    const double factorExcl = (target.excl - open.excl) / carried.excl;
    const double factorIncl = (target.incl - open.incl) / carried.incl;
    SharedNet written;
    int carrier = -1;
    for (size_t k = 0; k < lines.size(); ++k) {
        Line& l = lines[k];
        if (!l.open) {
            l.unit.excl = orvex::RoundMoney(l.unit.excl * factorExcl, 2);
            l.unit.incl = orvex::RoundMoney(l.unit.incl * factorIncl, d);
            const bool better = carrier < 0 ||
                                (l.quantity == 1) > (lines[size_t(carrier)].quantity == 1) ||
                                ((l.quantity == 1) == (lines[size_t(carrier)].quantity == 1) &&
                                 l.unit.excl > lines[size_t(carrier)].unit.excl);
            if (better) carrier = int(k);
        }
        // The sum uses the rounded unit nets times the quantities, open lines included, so that it
        // can be compared with the target directly.
        written.excl += l.unit.excl * l.quantity;
        written.incl += l.unit.incl * l.quantity;
    }
    if (carrier >= 0) {
        Line& c = lines[size_t(carrier)];
        // This is why quantity 1 is preferred: a remainder of 0.01 fits such a line exactly,
        // whereas on a quantity of 3 it is 0.0033 a unit and the rounding drops it.
        c.unit.excl = orvex::RoundMoney(c.unit.excl + (target.excl - written.excl) / c.quantity, 2);
        c.unit.incl = orvex::RoundMoney(c.unit.incl + (target.incl - written.incl) / c.quantity, d);
    }
    for (const Line& l : lines)
        if (!l.open) out->byRank[l.rank] = l.unit;
}

void Export::Headings() {
    const LIST* headings = s->UseMember(kMemberHeadings);
    w.Open("Headings", 1);
    for (int h = 0; headings && h < headings->count && w.ok; ++h) {
        ESTIMLINE line{};
        // A heading without an estimate line is left out with all its items.
        if (orvex::GetHeadingEstimLine(s, h, &line, 3) <= 0) continue;
        auto* rec = static_cast<const HEADING*>(headings->UseItem(h));
        int topic = rec->topics[0];
        // A heading of a generic without topic of its own takes the generic's.
        const GENERIC* generic = topic == -1 ? s->UseHeadingGeneric(h) : nullptr;
        // The generic is looked up only for a heading without a topic, so GenericFinishes below
        // runs for those headings alone.
        if (generic) topic = generic->catalogByte;
        std::string tag = "Heading";
        tag += Attr("Name", orvex::FieldText(line.label, sizeof line.label));
        tag += Attr("Type", rec->type);
        tag += Attr("TopicCode", topic);
        w.Open(tag, 2);
        PriceBlock(h, 3);
        if (generic) GenericFinishes(h, *generic);
        LSRANKNB list{};
        orvex::GetHeadingObjectList(s, h, factorise, &list);
        LineNets nets;
        // This must stand between the making of the list and the writing of the items, which look
        // their nets up by rank.
        ShareOut(h, list, &nets);
        lineNets = nets.byRank.empty() ? nullptr : &nets;
        w.Open("Items", 3);
        Items(list, 4);
        w.Close("Items", 3);
        // The pointer leads to a local of this round, so it is reset before that goes out of
        // scope; Item would otherwise read a dead map.
        lineNets = nullptr;
        list.Destroy();
        w.Close("Heading", 2);
    }
    w.Close("Headings", 1);
}

void Export::Run() {
    // Set first, because the price methods below use it for amounts with VAT. When the scene does
    // not round with VAT, they get 2 decimals like the others.
    d = WithTax() ? s->priceDecimals : 2;
    char title[128] = "";
    s->GetTitle(title, sizeof title);
    std::string open = "Scene";
    open += Attr("Code", Keyword(4184));
    open += Attr("Name", title);
    open += Attr("Version", int(s->estimateVersion));
    w.Open(open, 0);
    Files();
    const char* comment = s->UseText(0);
    w.Simple(1, "Comment", comment ? comment : "");
    // Text 1 may hold XML of the user's own, unlike text 0 above, which is escaped as plain text.
    if (const char* x = s->UseText(1)) w.Fragment(x);
    if (CODEDITEM* c = nullptr; tmem) {
        const int r = tmem->FindItemById(kTmemSubjects, uint8_t(s->topic));
        // The lookup above narrowed the topic to 8 bits, so its result counts only for a topic
        // that fits: 260 would otherwise be taken for 4.
        if (s->topic >= 0 && s->topic <= 255 && r >= 0)
            c = static_cast<CODEDITEM*>(tmem->UseList(kTmemSubjects)->UseItem(r));
        if (c)
            w.Simple(
                1, std::string("Subject") + Attr("Code", orvex::FieldText(c->code, sizeof c->code)),
                orvex::FieldText(c->name, sizeof c->name));
    }
    Currencies();
    w.Simple(1, "WithTax", WithTax() ? "1" : "0");
    w.Simple(1, "NbDecimal", std::to_string(s->priceDecimals));
    Customer();
    Billbook();
    PlannedDate("DeliveryDate", s->deliveryPlanning, s->deliveryComment);
    PlannedDate("InstallationDate", s->installationPlanning, s->installationComment);
    w.Simple(1, "CustomerComment", orvex::FieldText(s->customerComment, sizeof s->customerComment));
    // The state's name is one of the engine strings 851 to 853; a rank outside 1 to 3 has none and
    // writes nothing.
    if (s->statusRank >= 1 && s->statusRank <= 3)
        w.Simple(1, std::string("State") + Attr("Code", int(s->statusRank)),
                 orvex::EngineString(850 + s->statusRank));
    const std::string week = orvex::FieldText(s->decisionWeek, sizeof s->decisionWeek);
    if (week != "999999") w.Simple(1, "CustomerDecisionWeek", week);
    // The room's sizes are written in the scene's own unit, and left out when that unit is not
    // known.
    if (const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(s->unitRank)) {
        static const char* const kRoom[] = {"Dx", "Dy", "Dz"};
        const int32_t v[] = {s->room.x, s->room.y, s->room.z};
        for (int k = 0; k < 3; ++k) {
            char b[64] = "";
            unit->ValueToText(v[k], b);
            w.Simple(1, kRoom[k], b);
        }
    }
    ESTIMLINE whole{};
    // Without an estimate line for the whole scene the document has neither prices nor headings,
    // but is still closed properly.
    if (orvex::GetHeadingEstimLine(s, -1, &whole, 3) > 0) {
        PriceBlock(-1, 1);
        Headings();
    }
    w.Close("Scene", 0);
}

// Well-formedness of content: a small recursive-descent reader of the XML 1.0 grammar for
// content, enough to decide whether a user's fragment can stand inside the document.
struct ContentReader {
    // The reader only views the text, so the text must outlive it. p is the next byte to read and
    // never goes past the end, which Starts needs because substr throws beyond it.
    std::string_view t;
    size_t p = 0;

    static bool NameStart(unsigned char c) {
        // Every byte from 0x80 on is taken as a letter, so accented or multi-byte names pass
        // without being decoded.
        return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
    }
    static bool NameChar(unsigned char c) {
        return NameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
    }
    static bool Allowed(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }
    bool Starts(std::string_view s) const { return t.substr(p, s.size()) == s; }
    bool Name(std::string* out) {
        // On failure neither p nor the output changes.
        if (p >= t.size() || !NameStart(static_cast<unsigned char>(t[p]))) return false;
        const size_t b = p;
        while (p < t.size() && NameChar(static_cast<unsigned char>(t[p]))) ++p;
        *out = std::string(t.substr(b, p - b));
        return true;
    }
    void Blanks() {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\r' || t[p] == '\n')) ++p;
    }
    bool Reference() { // at '&'
        ++p;
        if (p < t.size() && t[p] == '#') {
            ++p;
            // Both forms pass, "&#65;" and "&#x41;", but at least one digit and the semicolon are
            // required, so "&#;" is refused.
            bool hex = p < t.size() && t[p] == 'x';
            if (hex) ++p;
            size_t digits = 0;
            while (p < t.size() && (std::isdigit(static_cast<unsigned char>(t[p])) ||
                                    (hex && std::isxdigit(static_cast<unsigned char>(t[p]))))) {
                ++p;
                ++digits;
            }
            if (!digits || p >= t.size() || t[p] != ';') return false;
            ++p;
            return true;
        }
        std::string n;
        if (!Name(&n) || p >= t.size() || t[p] != ';') return false;
        ++p;
        // Only the predefined entities: the document declares none.
        return n == "lt" || n == "gt" || n == "amp" || n == "quot" || n == "apos";
    }
    bool Until(std::string_view end) {
        // The first occurrence of the end mark counts, and p ends up behind it. A missing mark or
        // a control byte before it fails.
        const size_t e = t.find(end, p);
        if (e == std::string_view::npos) return false;
        for (size_t i = p; i < e; ++i)
            if (!Allowed(static_cast<unsigned char>(t[i]))) return false;
        p = e + end.size();
        return true;
    }
    bool Element(int depth) { // at '<' of a start tag
        // Content and Element call each other, so the limit keeps deeply nested text from using up
        // the stack.
        if (depth > 256) return false;
        ++p;
        std::string name;
        if (!Name(&name)) return false;
        std::vector<std::string> seen;
        for (;;) {
            const size_t before = p;
            Blanks();
            if (p >= t.size()) return false;
            if (Starts("/>")) {
                p += 2;
                return true;
            }
            if (t[p] == '>') {
                ++p;
                break;
            }
            // No blank was passed and the tag has not ended, so two attributes touch, as in
            // a="1"b="2", which XML does not allow.
            if (p == before) return false;
            std::string a;
            if (!Name(&a)) return false;
            // An element may not carry the same attribute twice.
            for (const auto& s : seen)
                if (s == a) return false;
            seen.push_back(a);
            Blanks();
            if (p >= t.size() || t[p] != '=') return false;
            ++p;
            Blanks();
            if (p >= t.size() || (t[p] != '"' && t[p] != '\'')) return false;
            // The value ends at the same kind of quote that opened it; the other kind may stand
            // inside.
            const char q = t[p++];
            while (p < t.size() && t[p] != q) {
                const unsigned char c = static_cast<unsigned char>(t[p]);
                if (c == '<' || !Allowed(c)) return false;
                if (c == '&') {
                    if (!Reference()) return false;
                } else {
                    ++p;
                }
            }
            if (p >= t.size()) return false;
            ++p;
        }
        if (!Content(depth + 1)) return false;
        // Content stops at an end tag or at the end of the text. In the second case this test
        // fails, so an element left open is refused.
        if (!Starts("</")) return false;
        p += 2;
        std::string end;
        if (!Name(&end) || end != name) return false;
        Blanks();
        if (p >= t.size() || t[p] != '>') return false;
        ++p;
        return true;
    }
    // Content up to the end of the text or an end tag.
    bool Content(int depth) {
        while (p < t.size()) {
            const unsigned char c = static_cast<unsigned char>(t[p]);
            if (c == '<') {
                // The end tag is left for the caller to read. At the top level there is none, and
                // IsWellFormedXmlContent refuses the text because p stops before its end.
                if (Starts("</")) return true;
                if (Starts("<!--")) {
                    p += 4;
                    // The first "--" must be the one that closes the comment; one in the middle is
                    // refused by the test for '>' below.
                    if (!Until("--")) return false;
                    if (p >= t.size() || t[p] != '>') return false;
                    ++p;
                } else if (Starts("<![CDATA[")) {
                    p += 9;
                    if (!Until("]]>")) return false;
                } else if (Starts("<?")) {
                    p += 2;
                    std::string target;
                    if (!Name(&target)) return false;
                    // The target "xml" is reserved in any case, and an XML declaration may not
                    // stand inside a document. Setting bit 0x20 turns capitals into small letters.
                    if (target.size() == 3 && (target[0] | 0x20) == 'x' &&
                        (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
                        return false;
                    if (!Until("?>")) return false;
                } else if (!Element(depth)) {
                    return false;
                }
            } else if (c == '&') {
                if (!Reference()) return false;
            } else if (!Allowed(c) || c == kXmlQuote) {
                return false;
            } else if (Starts("]]>")) {
                // The end mark of a CDATA section may not appear in plain text.
                return false;
            } else {
                ++p;
            }
        }
        return true;
    }
};

} // namespace

namespace orvex {

bool IsWellFormedXmlContent(std::string_view text) {
    ContentReader r{text};
    // The second test catches a stray end tag: "a</b>" makes Content succeed at the "</", short of
    // the end. An empty text is well-formed.
    return r.Content(0) && r.p == text.size();
}

} // namespace orvex

int orvex::ExportXml(SCENE* scene, const char* fileName, int factorise) {
    if (!scene || !fileName || !*fileName) return 0;
    const char* sep = SYSTEM_UseDecSep();
    // The character itself is kept, not the pointer, since the separator is changed before it is
    // restored. Without one a point is assumed.
    const char formerSeparator = sep && *sep ? sep[0] : '.';
    const uint32_t formerOptions = scene->options1;
    int result = 0;
    {
        // The price texts are made by the engine with its current separator, and the document
        // needs a point whatever the user has set.
        SYSTEM_SetDecSep('.');
        // Every heading reports its own totals while the document is written.
        scene->options1 &= ~kSceneGroupHeadings;
        Export e{scene, scene->UseTmem(), scene->UseSuplist(), factorise ? 1 : 0, {}};
        e.Run();
        // After a failed append the file is not written at all, rather than written in part.
        if (e.w.ok) result = e.w.xml.Save(fileName);
    }
    // Both settings belong to the engine and the scene, not to this export. A return added between
    // the change and here would have to restore them as well.
    scene->options1 = formerOptions;
    SYSTEM_SetDecSep(formerSeparator);
    return result ? 1 : 0;
}

int orvex::XMLExport(SCENE* scene, const char* fileName) {
    if (!scene) return 0;
    int factorise = 1;
    const char* ini = scene->UseIniPath();
    // Without an INI path or without the key the value is 1; only an explicit 0 turns it off.
    if (ini && *ini) factorise = GetPrivateProfileIntA("Scene", "XMLFacto", 1, ini);
    return orvex::ExportXml(scene, fileName, factorise != 0);
}
