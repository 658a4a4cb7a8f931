// Block call records: building from script tokens, checking, and regeneration as text.
#include "engine/catalog/catalog_calls.h"

#include "engine/base/measureunit.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/primitive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Attribute indexes in the order of the name table.
enum Attr : int {
    // The order matters beyond the name table: the code below finds array slots and bits by
    // subtraction, such as a - A_L for the axis of L, P, H. Inserting or moving a name inside such
    // a run shifts what the others write to.
    A_X,
    A_Y,
    A_Z,
    A_L,
    A_P,
    A_H,
    A_SI,
    A_SP,
    A_T,
    A_T2D,
    A_TT,
    A_TT2D,
    A_DEC,
    A_G,
    A_D,
    A_F,
    A_O,
    A_NL,
    A_NF,
    A_FINNH,
    A_REQ,
    A_XD,
    A_YD,
    A_ZD,
    A_XF,
    A_YF,
    A_ZF,
    A_LMIN,
    A_PMIN,
    A_HMIN,
    A_LMAX,
    A_PMAX,
    A_HMAX,
    A_NTC,
    A_NTL,
    A_N2D,
    A_N3D,
    A_TC,
    A_TL,
    A_FIN,
    A_CAT,
    A_S,
    A_IT,
    // Fifteen handing codes, three groups of five. HandingCode divides the distance from here by
    // five, so the groups must stay whole and in this order.
    A_II,
    A_ID,
    A_IG,
    A_IA,
    A_GT,
    A_GI,
    A_GD,
    A_GG,
    A_GA,
    A_DT,
    A_DI,
    A_DD,
    A_DG,
    A_DA,
    A_CD,
    A_AD,
    A_SYMX,
    A_COMP,
    A_Q,
    A_PC,
    A_PCA,
    A_DF,
    A_DL,
    A_OZ,
    A_OX,
    A_OY,
    A_PRICENB,
    A_AH,
    A_AV,
    A_OA,
    A_CL,
    A_CP,
    A_CH,
    A_CA,
    A_NBPGNP,
    A_NBPGNT,
    A_2D,
    A_3D,
    // Eight kinds in a row, stored as 1 to 8 in constructionKind; 0 is left to mean that none was
    // given.
    A_INTER,
    A_PANC,
    A_PANF,
    A_PROF,
    A_PIECE,
    A_PROD,
    A_MO,
    A_SSENS,
    A_FILL,
    A_FILP,
    A_NONSEL,
    A_QD,
    A_TITRE,
    A_GAB,
    A_ALTDES,
    A_MARQ,
    A_NMARQ,
    A_ALTAUTO,
    A_HUNIQ,
    A_VUNIQ,
    A_LAUTO,
    A_HAUTO,
    A_ASSORT,
    A_CLASSE,
    A_LSURDIM,
    A_PSURDIM,
    A_HSURDIM,
    A_LCHANT,
    A_PCHANT,
    A_HCHANT,
    A_NCHANT,
    A_NPLAC,
    A_ZONEPGN,
    A_PGNT,
    A_COLOR,
    A_COLORINT,
    A_COLOREXT,
    // Only the ends of this run and of the next one are named; the values between them are reached
    // by arithmetic. The eight here map to the bits of nolin.
    A_NOLIN1,
    A_NOLIN8 = A_NOLIN1 + 7,
    A_LC0,
    A_HCHU = A_LC0 + 20,
    A_METIER,
    A_CALQUE,
    A_METRUB,
    A_NSA,
    A_SA,
    A_ZH,
    A_NTRAD,
    A_ECOP,
    A_EXTR,
    A_SREF,
    A_TYPECONSTR
};
// Catches a name added to or dropped from the table without the same change here. It checks the
// count only, not the order.
static_assert(A_TYPECONSTR == kScriptAttributeCount - 1);

// Flag attributes: which word (0 callFlags, 1 callFlags2, 2 callFlags3) and bit.
struct FlagAttr {
    // Index of the attribute in the name table.
    int attribute;
    int word;
    uint32_t bit;
};
// Read in both directions: applying an attribute sets its bit, and regeneration writes the name
// back when the bit is set. A flag added here needs no other code in this source, but its bit must
// be free in the chosen word.
constexpr FlagAttr kFlags[] = {
    {A_SI, 0, 0x200},          {A_SP, 0, 0x400},         {A_G, 0, 0x1000},
    {A_D, 0, 0x2000},          {A_F, 0, 0x4000},         {A_O, 0, 0x8000},
    {A_NL, 0, 0x20},           {A_NF, 0, 0x800},         {A_REQ, 0, 0x10000000},
    {A_NTC, 0, 0x20000},       {A_NTL, 0, 0x40000},      {A_N2D, 0, 0x80000},
    {A_N3D, 0, 0x100000},      {A_CD, 0, 0x80},          {A_SYMX, 0, 0x8000000},
    {A_COMP, 0, 0x4000000},    {A_FILL, 0, 0x400000},    {A_FILP, 0, 0x800000},
    {A_NONSEL, 0, 0x80000000}, {A_QD, 0, 0x20000000},    {A_TITRE, 0, 0x40000000},
    {A_FINNH, 1, 0x20000000},  {A_AD, 1, 0x08},          {A_MARQ, 1, 0x01},
    {A_NMARQ, 1, 0x02},        {A_ALTAUTO, 1, 0x04},     {A_HUNIQ, 1, 0x40},
    {A_VUNIQ, 1, 0x80},        {A_LAUTO, 1, 0x10},       {A_HAUTO, 1, 0x20},
    {A_METRUB, 1, 0x40000000}, {A_NTRAD, 1, 0x80000000}, {A_NSA, 2, 0x01},
    {A_SA, 2, 0x02},           {A_ZH, 2, 0x04},          {A_EXTR, 2, 0x08},
    {A_SREF, 2, 0x10}};

uint32_t* FlagWord(BLOCKCALL* c, int word) {
    return word == 0 ? &c->callFlags : word == 1 ? &c->callFlags2 : &c->callFlags3;
}

uint32_t FlagWordOf(const BLOCKCALL* c, int word) {
    return word == 0 ? c->callFlags : word == 1 ? c->callFlags2 : c->callFlags3;
}

// Handing codes IT ... DA as handing-word bits.
uint16_t HandingCode(int attribute) {
    // The group gives bits 0x2 and 0x4, the place in the group gives bits 0x7000. For GD, k is 7:
    // 7 / 5 = 1 gives 0x2, 7 % 5 = 2 gives 0x5000, together 0x5002. IT gives 0, so a zero word
    // alone cannot tell IT from no handing at all.
    static const uint16_t second[5] = {0, 0x7000, 0x5000, 0x3000, 0x1000}; // T I D G A
    const int k = attribute - A_IT;
    return uint16_t((k / 5) * 2 | second[k % 5]);
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
// number.
int16_t Clamp16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}
uint8_t ClampU8(int64_t v) {
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// The numbered constant of an attribute "Cc<n>", 0 when the name is not one.
int OverrideNumber(const char* text) {
    // Accepts either case of both letters, so "Cc12=5" and "CC12" both give 12.
    if (!text || (text[0] != 'C' && text[0] != 'c') || (text[1] != 'c' && text[1] != 'C')) return 0;
    const char* p = text + 2;
    int n = 0;
    if (*p < '0' || *p > '9') return 0;
    while (*p >= '0' && *p <= '9') {
        // The limit stops n from growing past int on a long row of digits, while the loop still
        // steps over them. Whatever passes the limit is above 32767 and is refused at the end.
        if (n < 100000) n = n * 10 + (*p - '0');
        ++p;
    }
    // The number must end the name: "Cc12b" is not a constant and returns 0.
    if (*p && *p != '=') return 0;
    // Zero is refused because a zero number marks a free slot in constantOverrides.
    return n > 0 && n <= 32767 ? n : 0;
}

} // namespace

// Zeroes the whole record, then sets the fields whose "not given" mark is not zero. CallAttributes
// leaves out values equal to these defaults, so a default changed here must be changed there too.
// The byte-wise clearing also means the record can hold only plain data and borrowed pointers, not
// objects that own memory.
void BLOCKCALL::Init() {
    std::memset(this, 0, sizeof *this);
    position.Init();
    size.InitWithNums(1, 1, 1);
    anchor2.Init();
    start.Init();
    end.Init();
    for (int i = 0; i < 3; ++i) {
        minimums[i] = kCallUnset;
        maximums[i] = kCallUnset;
        viewAngles[i] = kCallUnset;
    }
    drawingAltitude = assortment = priceCount = kCallUnset;
    for (int16_t& d : dimensionCodes)
        d = kCallUnset;
    for (int16_t& c : clearances)
        c = kCallUnset;
    // -1 means outside a run; 0 is the number of the first call in one.
    runNumber = -1;
    tokenIndex = -1;
    previousKind = -1;
    // Quantities are kept in hundredths, so 100 stands for 1.00.
    quantity = 100;
    categoryLinkNumber1 = 255;
    finishTexture = finishTexture2D = 255;
    zone = -1;
    nbpgnp = nbpgnt = 255;
    trade = layer = kCallUnset;
    ecoPart = kCallUnset;
}

// Returns 1, 2 or 0 for neither. Each hand counts only when its opposite is not set in the same
// word, so G and D given together cancel out. The 1 side is tested first: with CALLF_G set and 0x4
// in the handing word, the result is 1.
int BLOCKCALL::GetHanding() const {
    const bool g = (callFlags & CALLF_G) && !(callFlags & CALLF_D);
    const bool d = (callFlags & CALLF_D) && !(callFlags & CALLF_G);
    const bool hg = (handingWord & 0x2) && !(handingWord & 0x4);
    const bool hd = (handingWord & 0x4) && !(handingWord & 0x2);
    if (g || hg) return 1;
    if (d || hd) return 2;
    return 0;
}

// Puts one attribute text into the record. Names outside the table are tried as a numbered
// constant and otherwise become the call's text. The text fields are stored as pointers into the
// given string, so that string must live as long as the record is used.
void BLOCKCALL_ApplyAttribute(BLOCKCALL* c, const char* text, int quoting,
                              const SCRIPTCONTEXT& context) {
    if (!c || !text) return;
    // Quoting 3 skips the name lookup, so a quoted text that happens to spell an attribute name
    // stays a text.
    const int a = quoting == 3 ? -1 : SCRIPT_AttributeIndex(text);
    const char* eq = std::strchr(text, '=');
    // Without '=' the value is the empty end of the text, so the cases below get a valid string,
    // not null.
    const char* value = eq ? eq + 1 : text + std::strlen(text);
    // Expressions of a call see its own constant overrides.
    SCRIPTCONTEXT cx = context;
    // Points at the live table of this record, so a constant set earlier in the same list already
    // counts for the expressions after it.
    cx.overrides = &c->constantOverrides[0][0];
    if (a < 0) {
        const int n = quoting == 3 ? 0 : OverrideNumber(text);
        if (n > 0) {
            // Evaluated before a slot is chosen, so the expression still sees the previous value
            // of the same constant.
            const int16_t v = Clamp16(SCRIPT_Expression(cx, value, 1));
            int slot = -1;
            // First look for a slot that already has this number, so that a repeat replaces the
            // value, and only then for a free one. Once the sixteen slots hold other numbers, a
            // further number is ignored.
            for (int i = 0; i < 16 && slot < 0; ++i)
                if (c->constantOverrides[i][0] == n) slot = i;
            for (int i = 0; i < 16 && slot < 0; ++i)
                if (c->constantOverrides[i][0] == 0) slot = i;
            if (slot >= 0) {
                c->constantOverrides[slot][0] = int16_t(n);
                c->constantOverrides[slot][1] = v;
            }
            return;
        }
        // Each further plain text replaces the one before.
        c->text = text;
        return;
    }
    for (const FlagAttr& f : kFlags)
        if (f.attribute == a) {
            *FlagWord(c, f.word) |= f.bit;
            // The value after '=' plays no part for a flag: its presence sets the bit, and nothing
            // in this function clears it.
            return;
        }
    // Set by SCRIPT_ParseAxis when the axis value carries its unsigned mark, which is kept apart
    // from the value.
    int sBit = 0;
    switch (a) {
    case A_X:
    case A_Y:
    case A_Z:
        if (SCRIPT_ParseAxis(cx, value, a - A_X, a - A_X, &c->position, &c->positionSigns, &sBit)) {
            // Records that this axis was given by the call itself. The builder uses the X and Z
            // bits to carry the cursor on from the item's own position.
            c->callFlags |= CALLF_X << (a - A_X);
            if (sBit) c->position.flags |= uint16_t(kVpUnsignedX << (a - A_X));
        }
        return;
    case A_L:
    case A_P:
    case A_H:
        if (SCRIPT_ParseAxis(cx, value, a - A_L, a - A_L, &c->size, &c->sizeSigns, &sBit) && sBit)
            c->handingWord |= uint16_t(8u << (a - A_L));
        return;
    case A_XD:
    case A_YD:
    case A_ZD:
        if (SCRIPT_ParseAxis(cx, value, a - A_XD, a - A_XD, &c->start, nullptr, &sBit)) {
            // One bit covers both points: any coordinate of start or end that parses sets it.
            c->callFlags |= CALLF_POINTS;
            if (sBit) c->start.flags |= uint16_t(kVpUnsignedX << (a - A_XD));
        }
        return;
    case A_XF:
    case A_YF:
    case A_ZF:
        if (SCRIPT_ParseAxis(cx, value, a - A_XF, a - A_XF, &c->end, nullptr, &sBit)) {
            c->callFlags |= CALLF_POINTS;
            if (sBit) c->end.flags |= uint16_t(kVpUnsignedX << (a - A_XF));
        }
        return;
    case A_T:
        orvex::CopyCut(c->texture, sizeof c->texture, value);
        return;
    case A_T2D:
        orvex::CopyCut(c->texture2D, sizeof c->texture2D, value);
        return;
    case A_TT:
    case A_TT2D: {
        const int code = SCRIPT_FinishTextureCode(value);
        // An unknown code leaves the earlier value, which is 255 after Init.
        if (code >= 0) (a == A_TT ? c->finishTexture : c->finishTexture2D) = uint8_t(code);
        return;
    }
    case A_2D:
        c->texts[kCallText2D] = value;
        return;
    case A_3D:
        c->texts[kCallText3D] = value;
        return;
    case A_DEC:
        c->texts[kCallTextDec] = value;
        return;
    case A_TC:
        c->texts[kCallTextTC] = value;
        return;
    case A_TL:
        c->texts[kCallTextTL] = value;
        return;
    case A_GAB:
        c->texts[kCallTextGab] = value;
        return;
    case A_CLASSE:
        c->texts[kCallTextClasse] = value;
        return;
    case A_TYPECONSTR:
        c->texts[kCallTextTypeConstr] = value;
        return;
    case A_COLOR:
        c->texts[kCallTextColor] = value;
        return;
    case A_COLORINT:
        c->texts[kCallTextColorInt] = value;
        return;
    case A_COLOREXT:
        c->texts[kCallTextColorExt] = value;
        return;
    case A_FIN:
        orvex::CopyCut(c->finish, sizeof c->finish, value);
        return;
    case A_LMIN:
    case A_PMIN:
    case A_HMIN:
        c->minimums[a - A_LMIN] = SCRIPT_Expression(cx, value, 1);
        return;
    case A_LMAX:
    case A_PMAX:
    case A_HMAX:
        c->maximums[a - A_LMAX] = SCRIPT_Expression(cx, value, 1);
        return;
    case A_CAT: {
        // The form is name:number:number, and both numbers may be missing. "ABC:3" gives the name
        // ABC and 3, and the second number keeps its 0 from Init. Numbers are held to 0-255
        // because each has one byte.
        const std::string v(value);
        const size_t c1 = v.find(':');
        orvex::CopyCut(c->categoryLinkName, sizeof c->categoryLinkName, v.substr(0, c1).c_str());
        if (c1 != std::string::npos) {
            c->categoryLinkNumber1 = ClampU8(std::atol(v.c_str() + c1 + 1));
            const size_t c2 = v.find(':', c1 + 1);
            if (c2 != std::string::npos)
                c->categoryLinkNumber2 = ClampU8(std::atol(v.c_str() + c2 + 1));
        }
        c->callFlags |= CALLF_CAT;
        return;
    }
    case A_S:
        // Two bits, since S=0 must differ from no S at all: one says it was given, the other holds
        // its state. A later S=0 also clears an earlier S=1.
        c->callFlags |= CALLF_S;
        if (std::atol(value) != 0)
            c->callFlags |= CALLF_S_ON;
        else
            c->callFlags &= ~CALLF_S_ON;
        return;
    case A_Q:
        c->quantity = SCRIPT_Hundredths(value);
        return;
    case A_ECOP:
        c->ecoPart = SCRIPT_Hundredths(value);
        return;
    case A_PC:
    case A_PCA:
    case A_DF:
    case A_DL:
        c->dimensionCodes[a - A_PC] = Clamp16(SCRIPT_Expression(cx, value, 1));
        return;
    case A_ALTDES:
        c->drawingAltitude = Clamp16(SCRIPT_Expression(cx, value, 1));
        return;
    case A_OZ:
    case A_OX:
    case A_OY:
        // From here down most numbers are read with atol, so they are plain integers: constants
        // and variables are not evaluated, and text that is no number gives 0.
        c->angles[a - A_OZ] = Clamp16(std::atol(value));
        return;
    case A_PRICENB:
        c->priceCount = Clamp16(std::atol(value));
        return;
    case A_AH:
    case A_AV:
    case A_OA:
        c->viewAngles[a - A_AH] = Clamp16(std::atol(value));
        return;
    case A_CL:
    case A_CP:
    case A_CH:
    case A_CA:
        c->clearances[a - A_CL] = Clamp16(std::atol(value));
        return;
    case A_NBPGNP:
        c->nbpgnp = ClampU8(std::atol(value));
        return;
    case A_NBPGNT:
        c->nbpgnt = ClampU8(std::atol(value));
        return;
    case A_ASSORT:
        c->assortment = Clamp16(std::atol(value));
        return;
    case A_METIER:
        c->trade = Clamp16(std::atol(value));
        return;
    case A_CALQUE:
        c->layer = Clamp16(std::atol(value));
        return;
    case A_LSURDIM:
    case A_PSURDIM:
    case A_HSURDIM:
    case A_LCHANT:
    case A_PCHANT:
    case A_HCHANT:
        // One array takes both groups: the three SURDIM values land in slots 0 to 2 and the three
        // CHANT values in 3 to 5.
        c->sizeExtensions[a - A_LSURDIM] = Clamp16(std::atol(value));
        return;
    case A_NCHANT:
        c->edgeCount = ClampU8(std::atol(value));
        return;
    case A_NPLAC:
        c->placeCount = ClampU8(std::atol(value));
        return;
    case A_ZONEPGN:
        c->zone = int8_t(std::clamp<long>(std::atol(value), -128, 127));
        return;
    case A_PGNT:
        c->pgnt = 1;
        return;
    default:
        break;
    }
    if (a >= A_IT && a <= A_DA) {
        // Clears the previous code before setting the new one, so the last code wins, while the
        // size marks stay. With 0x500A, DA first leaves 0x0008 and then makes 0x100C. The flag on
        // the next line is needed because IT adds no bits.
        c->handingWord = uint16_t((c->handingWord & ~0x7006u) | HandingCode(a));
        c->callFlags |= CALLF_HANDING;
    } else if (a >= A_INTER && a <= A_SSENS) {
        c->constructionKind = uint8_t(a - A_INTER + 1);
    } else if (a >= A_NOLIN1 && a <= A_NOLIN8) {
        c->nolin |= uint8_t(1u << (a - A_NOLIN1));
    } else if (a >= A_LC0 && a <= A_HCHU) {
        // The 21 attributes take bits 0x100 up to 0x10000000. They fit between the flags of kFlags
        // in the low byte and those from 0x20000000 up.
        c->callFlags2 |= 0x100u << (a - A_LC0);
    }
}

// ---------------------------------------------------------------------------------------
// Building

namespace {

// Turns the token list of one LSBLOCKCALL into call records in a single pass from left to right,
// going into itself for groups. In mode 1 it also works out positions from the '+' and '/'
// operators and spreads group attributes; in other modes the records keep what was written.
class CallBuilder {
  public:
    explicit CallBuilder(LSBLOCKCALL* owner) : o_(owner) {}

    int Build() {
        // The start values equal those of a fresh record, so an operator before the first item
        // steps by the default size.
        VPOINT3D origin;
        origin.Init();
        VPOINT3D size;
        size.InitWithNums(1, 1, 1);
        return Range(0, o_->tokens.count, 0, origin, &size);
    }

  private:
    // Gives the token itself, not a copy; ApplyList changes its text through this pointer.
    SCRIPTTOKEN* Tok(int i) const { return static_cast<SCRIPTTOKEN*>(o_->tokens.UseItem(i)); }

    // Built anew for each use, because the variables pointer leads into vars_, which may move when
    // a variable is added. It holds just the variables declared so far.
    SCRIPTCONTEXT Context() const {
        SCRIPTCONTEXT cx;
        cx.catalogue = o_->catalogue;
        cx.variables = vars_.empty() ? nullptr : vars_.data();
        cx.variableCount = int(vars_.size());
        return cx;
    }

    // The attribute list that begins at token `first` (kind 1 tokens in a row).
    void ApplyList(BLOCKCALL* rec, int first) {
        // The walk ends at the first token that is not an attribute, so a wrong start index finds
        // nothing and does no harm to the record.
        for (int t = first; t >= 0 && t < o_->tokens.count && Tok(t)->kind == kTokAttribute; ++t) {
            SCRIPTTOKEN* a = Tok(t);
            // In a variable directive an unknown name is the variable being declared. Known
            // attributes, quoted texts and "Cc" constants still go the normal way below.
            if (rec->kind == kTokVar && a->attribute < 0 && a->quoting != 3 &&
                !OverrideNumber(a->text)) {
                // One variable per directive: the name before '=', the expression after it.
                char* eq = std::strchr(a->text, '=');
                const std::string expr = eq ? std::string(eq + 1) : std::string();
                // Cuts the token's own text so that it ends with the name and the record can point
                // at it. The token no longer holds the expression afterwards, which is why a
                // variable is written back from variableValue.
                if (eq) *eq = 0;
                if (std::strlen(a->text) > 127) a->text[127] = 0;
                rec->text = a->text;
                rec->variableValue = SCRIPT_Expression(Context(), expr.c_str(), 1);
                continue;
            }
            BLOCKCALL_ApplyAttribute(rec, a->text, a->quoting, Context());
        }
    }

    int Append(const BLOCKCALL& rec) {
        if (!o_->calls.AddItem(&rec)) return 0;
        // A variable joins the context only once its record is stored, so later expressions see it
        // but its own does not. The name is borrowed from the token text.
        if (rec.kind == kTokVar && rec.text) vars_.push_back({rec.text, rec.variableValue});
        return 1;
    }

    // '+' stacks: back to the origin on axis 0, up by the last size on axis 2. '/' goes along:
    // back to the origin on axis 2, on by the last size on axis 0. Any other predecessor starts
    // again at the origin. For A / B / C with lengths 600 and 400 for A and B and no X given, x
    // runs 0, 600, 1000.
    static void StepCursor(int previousKind, const VPOINT3D& origin, const VPOINT3D& lastSize,
                           VPOINT3D* cursor) {
        if (previousKind == kTokPlus) {
            cursor->axis[0] = origin.axis[0];
            cursor->SetAxisDim(0, origin.GetAxisDim(0));
            cursor->AddAxis(2, &lastSize, 2);
        } else if (previousKind == kTokSlash) {
            cursor->axis[2] = origin.axis[2];
            cursor->SetAxisDim(2, origin.GetAxisDim(2));
            cursor->AddAxis(0, &lastSize, 0);
        } else {
            *cursor = origin;
        }
    }

    // Tokens [from, to) of group depth `depth`, placed from `origin`; *lastSize receives the
    // size of the last item for the operators that follow the group.
    int Range(int from, int to, int depth, const VPOINT3D& origin, VPOINT3D* lastSize) {
        // Starts at the origin of this range, which for a group is the cursor position at its
        // opening token.
        VPOINT3D cursor = origin;
        for (int i = from; i < to; ++i) {
            const SCRIPTTOKEN t = *Tok(i);
            // Taken from the whole list, not just this range: the first item of a group sees the
            // opening token here and so starts at the group's origin.
            const int prevKind = i > 0 ? Tok(i - 1)->kind : -1;
            if (t.kind == kTokRunOpen) {
                // The counter belongs to the builder, not to this call, so numbering goes on
                // through groups that lie inside a run.
                run_ = 0;
                continue;
            }
            if (t.kind == kTokRunClose) {
                run_ = -1;
                continue;
            }
            if (t.kind == kTokGroupOpen) {
                // Looks for the closing token of the same depth, so nested groups are stepped
                // over. If there is none, the group reaches to the end of the range.
                int close = i + 1;
                while (close < to &&
                       !(Tok(close)->kind == kTokGroupClose && Tok(close)->depth == t.depth))
                    ++close;
                // The group as a whole is placed like a single item; its contents then start from
                // this point.
                if (o_->mode == 1) StepCursor(prevKind, origin, *lastSize, &cursor);
                BLOCKCALL open;
                open.Init();
                open.kind = kTokGroupOpen;
                open.tokenIndex = Clamp16(i);
                open.previousKind = int16_t(prevKind);
                open.runNumber = -1;
                if (!Append(open)) return 0;
                // A copy, so that the sizes of the items inside do not reach the operators after
                // the group. Those step by the size on the closing record, which is 1, 1, 1 unless
                // its attributes set another.
                VPOINT3D inner = *lastSize;
                if (!Range(i + 1, close, t.depth, cursor, &inner)) return 0;
                BLOCKCALL shut;
                shut.Init();
                shut.kind = kTokGroupClose;
                shut.tokenIndex = Clamp16(close);
                shut.previousKind = close > 0 ? int16_t(Tok(close - 1)->kind) : int16_t(-1);
                // The attributes of a group are written after its closing token, so they belong to
                // this record.
                if (close < to && Tok(close)->hasAttributes == 1) ApplyList(&shut, close + 1);
                if (!Append(shut)) return 0;
                *lastSize = shut.size;
                if (o_->mode == 1) {
                    // A position given on the group moves the cursor, so that a following '/' goes
                    // on from that X and a following '+' from that Z.
                    if (shut.callFlags & CALLF_X) cursor.axis[0] = shut.position.axis[0];
                    if (shut.callFlags & CALLF_Z) cursor.axis[2] = shut.position.axis[2];
                }
                // Goes on after the closing token, since the inner call has already handled what
                // lies between.
                i = close;
                continue;
            }
            // Directives give a record but take no room: neither the cursor nor the last size
            // changes.
            if (t.kind >= kTokVar && t.kind < kTokKindCount) {
                BLOCKCALL rec;
                rec.Init();
                rec.kind = int16_t(t.kind);
                rec.tokenIndex = Clamp16(i);
                rec.previousKind = int16_t(prevKind);
                if (t.hasAttributes == 1) ApplyList(&rec, i + 1);
                if (!Append(rec)) return 0;
                continue;
            }
            // Operators and attribute tokens get no record of their own. They act through the
            // previous kind and the attribute lists of the items beside them.
            if (t.kind != kTokWord || t.depth != depth) continue;
            if (o_->mode == 1) StepCursor(prevKind, origin, *lastSize, &cursor);
            BLOCKCALL rec;
            rec.Init();
            const char* code = t.text;
            if (code[0] == '!') {
                // '!' sets both bits and '&' only the prefix bit, so code that tells them apart
                // must test CALLF_BANG. The sign itself is not kept in the code.
                rec.callFlags |= CALLF_PREFIX | CALLF_BANG;
                ++code;
            } else if (code[0] == '&') {
                rec.callFlags |= CALLF_PREFIX;
                ++code;
            }
            orvex::CopyCut(rec.code, sizeof rec.code, code);
            rec.tokenIndex = Clamp16(i);
            rec.previousKind = int16_t(prevKind);
            // Group attributes go first so that the call's own, applied next, replace them where
            // both give a value. Flags from both add up. groupAttributes is the distance in tokens
            // from this word to the group's list.
            if (o_->mode == 1 && t.groupAttributes > 0) ApplyList(&rec, i + t.groupAttributes);
            if (t.hasAttributes == 1) ApplyList(&rec, i + 1);
            if (o_->mode == 1) {
                // Lets the item hang down from the cursor instead of standing on it: at z 2000
                // with a height of 700 it is placed at 1300. This needs the final size, so it must
                // come after both attribute lists.
                if (rec.callFlags3 & CALLF3_ZH) cursor.SubtractAxis(2, &rec.size, 2);
                for (int a = 0; a < 3; ++a) {
                    // The position written in the call is an offset from the cursor, and from here
                    // on the record holds the sum. That is why regeneration takes the original
                    // text of an axis rather than this number.
                    rec.position.AddAxis(a, &cursor, a);
                    // Prefixed calls also use their two points, which have to move with the
                    // position.
                    if (rec.callFlags & CALLF_PREFIX) {
                        rec.start.AddAxis(a, &cursor, a);
                        rec.end.AddAxis(a, &cursor, a);
                    }
                }
            }
            rec.runNumber = int16_t(run_);
            // Stops at the largest int16 so that the cast above never wraps.
            if (run_ != -1 && run_ < 32767) ++run_;
            if (!Append(rec)) return 0;
            *lastSize = rec.size;
            if (o_->mode == 1) {
                // A given X shifts the items that follow as well: with the cursor at 600, X=50 and
                // a length of 400, the item stands at 650 and the next one after '/' at 1050.
                if (rec.callFlags & CALLF_X) cursor.axis[0] = rec.position.axis[0];
                if (rec.callFlags & CALLF_Z) cursor.axis[2] = rec.position.axis[2];
            }
        }
        return 1;
    }

    // Borrowed; the builder lives only inside one Set call of this owner.
    LSBLOCKCALL* o_;
    std::vector<SCRIPTVARIABLE> vars_;
    int run_ = -1; // the run counter belongs to this build only
};

} // namespace

// Must run before the first Set, which only clears the lists and does not create them.
void LSBLOCKCALL::Create() {
    calls.Create(kCallGrowStep, int(sizeof(BLOCKCALL)));
    SCRIPT_CreateTokenLists(&tokens, &texts);
    catalogue = nullptr;
    mode = 0;
}

// Text pointers taken from the call records are no longer valid after this.
void LSBLOCKCALL::Destroy() {
    calls.Destroy();
    tokens.Destroy();
    texts.Destroy();
}

// Replaces whatever an earlier Set left, so records and texts fetched before must not be used any
// more. Returns 0 when tokenizing or storing a record fails; records stored before such a failure
// remain in the list.
int LSBLOCKCALL::Set(CATALOG* c, int m, const char* text) {
    catalogue = c;
    mode = m;
    calls.Clear();
    tokens.Clear();
    texts.Clear();
    if (!SCRIPT_Tokenize(text ? text : "", &tokens, &texts)) return 0;
    // At most one record per token: room made once spares long scripts a copy per growth
    // step. Without that room the records grow step by step as usual.
    calls.ReserveItems(tokens.count);
    // A new builder each time, so variables and run numbers of an earlier script cannot show
    // through.
    CallBuilder builder(this);
    return builder.Build();
}

int LSBLOCKCALL::Set(CATALOG* c, int m, const LSCHAR* text) {
    std::string s;
    if (text && text->count > 0) {
        const char* p = static_cast<const char*>(text->UseItems());
        // The list may lack a closing zero, so the length is bounded by its count. A null or empty
        // list is taken as an empty script.
        if (p) s.assign(p, strnlen(p, size_t(text->count)));
    }
    return Set(c, m, s.c_str());
}

// ---------------------------------------------------------------------------------------
// Checking and regeneration

int CATALOG::CheckBlockCalls(const LSBLOCKCALL* calls, int block) const {
    // Returns 1 when each plain call resolves and none names the block itself. Calls with a
    // category link and records other than calls are passed over. Only -1 counts as unresolved,
    // since built-in blocks have ranks from -2 down. A negative block turns the self test off.
    if (!calls) return 0;
    for (int i = 0; i < calls->Count(); ++i) {
        const BLOCKCALL* c = calls->Call(i);
        if (!c || c->kind != 0 || c->HasCategoryLink()) continue;
        const int b = ResolveBlockRef(block, c->code);
        if (b == -1 || (block >= 0 && b == block)) return 0;
    }
    return 1;
}

namespace {

// A length in the catalogue's unit, its first blank made an inch mark so that it reads back
// as one word.
std::string LengthText(const CATALOG* c, int32_t steps) {
    char out[80] = {0};
    // Without a catalogue the unit of rank 0 is used.
    MEASUREUNIT_UseFromRank(c ? c->unitRank : 0)->ValueToText(steps, out);
    std::string s(out);
    const size_t blank = s.find(' ');
    // A text such as 12 1/2 becomes 12"1/2.
    if (blank != std::string::npos) s[blank] = '"';
    return s;
}

std::string Hundredths(int32_t v) {
    char out[40];
    // Widened first, because the lowest int32 has no positive counterpart. The sign is written
    // apart from the digits so that it is not lost when the whole part is 0: -50 gives "-0.50".
    const int64_t a = v < 0 ? -int64_t(v) : int64_t(v);
    std::snprintf(out, sizeof out, "%s%lld.%02lld", v < 0 ? "-" : "", (long long)(a / 100),
                  (long long)(a % 100));
    return out;
}

// The text of the attribute as written: the call's own list first (the last one given
// wins), then the attribute list of its group.
const char* WrittenAttribute(const LSBLOCKCALL* calls, const BLOCKCALL* c, int attribute,
                             int overrideNumber) {
    // With a non-zero override number the scan looks for that "Cc" constant and ignores the
    // attribute index; otherwise it compares the index.
    auto scan = [&](int first) -> const char* {
        const char* found = nullptr;
        for (int t = first; t >= 0 && t < calls->tokens.count; ++t) {
            const SCRIPTTOKEN* k = calls->Token(t);
            if (k->kind != kTokAttribute) break;
            // These were applied as plain text, so they can never be the source of an attribute.
            if (k->quoting == 3) continue;
            if (overrideNumber ? OverrideNumber(k->text) == overrideNumber
                               : k->attribute == attribute)
                found = k->text;
        }
        return found;
    };
    const SCRIPTTOKEN* own = calls->Token(c->tokenIndex);
    if (!own) return nullptr;
    // Follows the same lists and the same mode test as the builder, so the text found is the one
    // that set the value in the record.
    const char* text = own->hasAttributes == 1 ? scan(c->tokenIndex + 1) : nullptr;
    if (!text && calls->mode == 1 && own->groupAttributes > 0)
        text = scan(c->tokenIndex + own->groupAttributes);
    return text;
}

bool AxisDiffers(const VPOINT3D& p, const VPOINT3D& def, int axis) {
    // A zero denominator counts as 1, so the two ways to hold a whole number compare equal. Of the
    // flags only the unsigned bit of this axis is compared.
    return p.axis[axis].num != def.axis[axis].num ||
           (p.axis[axis].den ? p.axis[axis].den : 1) !=
               (def.axis[axis].den ? def.axis[axis].den : 1) ||
           p.GetOffset(axis) != def.GetOffset(axis) || p.GetAxisDim(axis) != def.GetAxisDim(axis) ||
           ((p.flags ^ def.flags) & (kVpUnsignedX << axis)) != 0;
}

// Builds the attribute texts of one record in a fixed order, not in the order they were written.
// Values equal to their Init default are left out, so reading the result again gives them back by
// default.
std::vector<std::string> CallAttributes(const CATALOG* cat, const LSBLOCKCALL* calls,
                                        const BLOCKCALL* c) {
    std::vector<std::string> out;
    char buf[256];
    auto named = [&](int a, const std::string& value) {
        out.push_back(std::string(SCRIPT_AttributeName(a)) + "=" + value);
    };
    auto number = [&](int a, long v) { named(a, std::to_string(v)); };
    auto quoted = [&](int a, const char* v) { named(a, "\"" + std::string(v) + "\""); };

    if (c->callFlags & CALLF_S) number(A_S, (c->callFlags & CALLF_S_ON) ? 1 : 0);
    if (c->text && *c->text) {
        // A variable is written with its computed length, because its expression was cut from the
        // token during building.
        if (c->kind == kTokVar)
            out.push_back(std::string(c->text) + "=" + LengthText(cat, c->variableValue));
        else
            out.push_back("\"" + std::string(c->text) + "\"");
    }
    for (int word = 0; word < 3; ++word)
        for (int a = 0; a < kScriptAttributeCount; ++a) {
            // The outer loop runs over the words, so the flags come out word by word and, within a
            // word, in the order of the name table.
            for (const FlagAttr& f : kFlags)
                if (f.attribute == a && f.word == word && (FlagWordOf(c, word) & f.bit))
                    out.push_back(SCRIPT_AttributeName(a));
            if (word == 1 && a >= A_LC0 && a <= A_HCHU && (c->callFlags2 & (0x100u << (a - A_LC0))))
                out.push_back(SCRIPT_AttributeName(a));
        }
    for (int b = 0; b < 8; ++b)
        if (c->nolin & (1u << b)) out.push_back(SCRIPT_AttributeName(A_NOLIN1 + b));
    struct TextAttr {
        int attribute;
        // A_FIN carries -3, which none of the tests below name; it ends in the last branch of the
        // loop.
        int slot; // texts[] index, or -1 for T/T2D, -2 for TT/TT2D
    };
    const TextAttr texts[] = {{A_2D, kCallText2D},
                              {A_3D, kCallText3D},
                              {A_DEC, kCallTextDec},
                              {A_T, -1},
                              {A_T2D, -1},
                              {A_TT, -2},
                              {A_TT2D, -2},
                              {A_TC, kCallTextTC},
                              {A_TL, kCallTextTL},
                              {A_GAB, kCallTextGab},
                              {A_CLASSE, kCallTextClasse},
                              {A_TYPECONSTR, kCallTextTypeConstr},
                              {A_COLOR, kCallTextColor},
                              {A_COLORINT, kCallTextColorInt},
                              {A_COLOREXT, kCallTextColorExt},
                              {A_FIN, -3}};
    for (const TextAttr& t : texts) {
        if (t.slot >= 0) {
            if (c->texts[t.slot] && *c->texts[t.slot]) quoted(t.attribute, c->texts[t.slot]);
        } else if (t.slot == -1) {
            const char* v = t.attribute == A_T ? c->texture : c->texture2D;
            if (!*v) continue;
            // A full eight-character texture may have no closing zero, hence the bounded length.
            const std::string value(v, strnlen(v, 8));
            // Texts that are finish texture codes are written bare and other textures in quotes.
            if (SCRIPT_FinishTextureCode(value.c_str()) >= 0)
                named(t.attribute, value);
            else
                quoted(t.attribute, value.c_str());
        } else if (t.slot == -2) {
            const char* name = SCRIPT_FinishTextureName(t.attribute == A_TT ? c->finishTexture
                                                                            : c->finishTexture2D);
            // A value with no name, as when none was given, is not written.
            if (name) named(t.attribute, name);
        } else if (c->finish[0]) {
            quoted(t.attribute, std::string(c->finish, strnlen(c->finish, 127)).c_str());
        }
    }
    if (c->callFlags & CALLF_CAT) {
        std::snprintf(buf, sizeof buf, "%s:%d:%d",
                      std::string(c->categoryLinkName, strnlen(c->categoryLinkName, 21)).c_str(),
                      c->categoryLinkNumber1, c->categoryLinkNumber2);
        quoted(A_CAT, buf);
    }
    // The range test keeps 0, meaning none, from turning into the attribute before A_INTER.
    if (c->constructionKind >= 1 && c->constructionKind <= 8)
        out.push_back(SCRIPT_AttributeName(A_INTER + c->constructionKind - 1));
    if (c->drawingAltitude != kCallUnset) named(A_ALTDES, LengthText(cat, c->drawingAltitude));
    for (int i = 0; i < 4; ++i)
        if (c->dimensionCodes[i] != kCallUnset)
            named(A_PC + i, LengthText(cat, c->dimensionCodes[i]));
    for (int i = 0; i < 3; ++i)
        if (c->angles[i] != 0) number(A_OZ + i, c->angles[i]);
    // These share one mark for "not given", so a 0 set on purpose is still written.
    const std::pair<int, int> sets[] = {
        {A_METIER, c->trade},       {A_CALQUE, c->layer},     {A_ASSORT, c->assortment},
        {A_PRICENB, c->priceCount}, {A_AH, c->viewAngles[0]}, {A_AV, c->viewAngles[1]},
        {A_OA, c->viewAngles[2]},   {A_CL, c->clearances[0]}, {A_CP, c->clearances[1]},
        {A_CH, c->clearances[2]},   {A_CA, c->clearances[3]}};
    for (const auto& [a, v] : sets)
        if (v != kCallUnset) number(a, v);
    if (c->nbpgnp != 255) number(A_NBPGNP, c->nbpgnp);
    if (c->nbpgnt != 255) number(A_NBPGNT, c->nbpgnt);
    // 250 is written as 2.50, and the default of 1.00 is left out.
    if (c->quantity != 100) named(A_Q, Hundredths(c->quantity));
    if (c->ecoPart != kCallUnset) named(A_ECOP, Hundredths(c->ecoPart));
    // IT is the empty handing word and goes unwritten; GT and DT carry a hand that would be
    // lost from the text, so they are written like the other codes.
    for (int a = A_IT; a <= A_DA; ++a) {
        if (a == A_IT) continue;
        // The mask drops the size marks that share the word; without it a call with such a mark
        // would match no code.
        if ((c->callFlags & CALLF_HANDING) && (c->handingWord & 0x7006) == HandingCode(a))
            out.push_back(SCRIPT_AttributeName(a));
    }
    // A fresh record serves as the measure for the four points, so their defaults stay defined in
    // Init alone.
    BLOCKCALL def;
    def.Init();
    const struct {
        int first;
        const VPOINT3D* point;
        const VPOINT3D* base;
    } axes[] = {{A_X, &c->position, &def.position},
                {A_L, &c->size, &def.size},
                {A_XD, &c->start, &def.start},
                {A_XF, &c->end, &def.end}};
    for (const auto& g : axes)
        for (int a = 0; a < 3; ++a) {
            // This mark is kept in the handing word, so AxisDiffers cannot see it and it has to be
            // tested here.
            const bool sizeS = g.first == A_L && (c->handingWord & (8u << a));
            if (!AxisDiffers(*g.point, *g.base, a) && !sizeS) continue;
            // Uses the written text because the record may hold a sum with the cursor. If B in "A
            // / B" was moved only by the operator, no text is found and nothing is written; the
            // '/' brings the position back.
            if (const char* w = WrittenAttribute(calls, c, g.first + a, 0)) out.push_back(w);
        }
    for (int i = 0; i < 3; ++i)
        if (c->minimums[i] != kCallUnset) number(A_LMIN + i, c->minimums[i]);
    for (int i = 0; i < 3; ++i)
        if (c->maximums[i] != kCallUnset) number(A_LMAX + i, c->maximums[i]);
    for (int i = 0; i < 16; ++i)
        if (c->constantOverrides[i][0] != 0) {
            // The written form is preferred because it keeps the expression; the number is a
            // fallback, such as Cc12=5.
            if (const char* w = WrittenAttribute(calls, c, -1, c->constantOverrides[i][0]))
                out.push_back(w);
            else {
                std::snprintf(buf, sizeof buf, "Cc%d=%d", c->constantOverrides[i][0],
                              c->constantOverrides[i][1]);
                out.push_back(buf);
            }
        }
    for (int i = 0; i < 6; ++i)
        if (c->sizeExtensions[i] != 0) number(A_LSURDIM + i, c->sizeExtensions[i]);
    if (c->edgeCount) number(A_NCHANT, c->edgeCount);
    if (c->placeCount) number(A_NPLAC, c->placeCount);
    if (c->zone != -1) number(A_ZONEPGN, c->zone);
    if (c->pgnt == 1) out.push_back(SCRIPT_AttributeName(A_PGNT));
    return out;
}

} // namespace

int CATALOG::WriteBlockCalls(const LSBLOCKCALL* calls, LIST* text) const {
    // The output must be a list of single bytes. On this early return it is left untouched.
    if (!calls || !text || text->itemSize != 1) return 0;
    std::string s;
    int lastKind = -1, lastRun = -1;
    bool inRun = false;
    for (int i = 0; i < calls->Count(); ++i) {
        const BLOCKCALL* c = calls->Call(i);
        // Runs in braces come back from the numbers of their calls.
        if (c->kind == 0 && inRun && c->runNumber != lastRun + 1) {
            // Calls numbered 0, 1, 2 and then -1 close the run before the fourth; 0, 1, 0 closes
            // it and opens a new one at the second 0.
            s += '}';
            inRun = false;
        }
        if (!s.empty() && lastKind != kTokGroupOpen && c->kind != kTokGroupClose) s += ' ';
        if (c->kind == 0 && c->runNumber == 0) {
            s += '{';
            inRun = true;
        }
        // Only calls change this number, so groups and directives between two calls do not end a
        // run.
        if (c->kind == 0) lastRun = c->runNumber;
        // Operators have no records, so they are restored from the previous kind of the item that
        // follows them.
        if (c->kind == kTokGroupOpen || c->kind == 0 || c->kind >= kTokVar)
            if (c->previousKind == kTokPlus || c->previousKind == kTokSlash)
                s += SCRIPT_KindText(c->previousKind);
        if (c->kind == 0) {
            if (c->callFlags & CALLF_PREFIX) s += (c->callFlags & CALLF_BANG) ? "!" : "&";
            s.append(c->code, strnlen(c->code, 31));
        } else {
            s += SCRIPT_KindText(c->kind);
        }
        // The attributes of a group are written with its closing record, where the builder reads
        // them.
        if (c->kind != kTokGroupOpen) {
            const std::vector<std::string> attributes = CallAttributes(this, calls, c);
            if (!attributes.empty()) {
                s += '(';
                for (size_t a = 0; a < attributes.size(); ++a) {
                    if (a) s += ", ";
                    s += attributes[a];
                }
                s += ')';
            }
        }
        lastKind = c->kind;
    }
    // A run that lasts to the end of the script has no later call to close it.
    if (inRun) s += '}';
    text->Clear();
    // The closing zero is stored too, so an empty script still gives one byte.
    return text->AddItems(s.c_str(), int(s.size()) + 1) ? 1 : 0;
}

int CATALOG::GetScriptDeclarations(int block, LIST* texts) const {
    if (!texts || texts->itemSize != 1) return 0;
    // Cleared before the range test, so a bad block rank leaves an empty list. Names are then
    // added one after another, each with its closing zero.
    texts->Clear();
    if (block < 0 || block >= UseList(kCatListBlocks)->count) return 0;
    LSCHAR script;
    script.Create(kLsCharStep, 1);
    int ok =
        GetItemText(&script, kCatListBlocks, block, kCellScript, IsOnDemand() ? fileHandle : 0);
    LSBLOCKCALL calls;
    calls.Create();
    // Mode 0 is enough, since only the declared names are wanted and not the positions.
    if (ok) ok = calls.Set(const_cast<CATALOG*>(this), 0, &script);
    for (int i = 0; ok && i < calls.Count(); ++i) {
        const BLOCKCALL* c = calls.Call(i);
        if (c->kind == kTokVar && c->text && *c->text)
            ok = texts->AddItems(c->text, int(std::strlen(c->text)) + 1);
    }
    // Both are released on failure as well. The names must be copied out before this, because they
    // point into the texts of these calls.
    calls.Destroy();
    script.Destroy();
    return ok ? 1 : 0;
}

// Setting a block's script expands it into the block; an invalid script leaves the block
// as it was.
int CATALOG::RegenerateBlockFromScript(int block) {
    // The result says only that the rank is in range; what the expansion returns is not passed on.
    if (block < 0 || block >= UseList(kCatListBlocks)->count) return 0;
    ExpandBlockScript(block, 1, 1);
    return 1;
}

// ---------------------------------------------------------------------------------------
// What a call gives the primitives and drawings made from it

int CATALOG::SetTextureFromCode(PRIMITIVE* primitive, int finishTexture,
                                const char* texture) const {
    // The texture is handled first and the finish texture last, so a given finish texture decides
    // the colour class even when the texture has set it. The texture rank found before stays in
    // place.
    if (!primitive) return 0;
    if (texture && *texture) {
        const std::string code(texture, strnlen(texture, 8));
        const int marker = SCRIPT_FinishTextureCode(code.c_str());
        if (marker >= 0) {
            primitive->colourClass = uint8_t(marker);
        } else {
            const int rank =
                GetItemRankFromCode(kCatListTextures, code.c_str(), IsOnDemand() ? fileHandle : 0);
            // An unknown code leaves both the colour class and the texture as they were.
            if (rank >= 0) {
                primitive->colourClass = 0;
                primitive->texture = int16_t(rank);
            }
        }
    }
    // 255 is the "not given" value from Init.
    if (finishTexture >= 0 && finishTexture != 255) primitive->colourClass = uint8_t(finishTexture);
    return 1;
}

int CATALOG::Set3DDrawingFromCall(void* drawing, const BLOCKCALL* call, const CATALOG* c) {
    if (!drawing || !call || !c) return 0;
    auto* rec = static_cast<uint8_t*>(drawing);
    // Each angle the call leaves unset falls back to the catalogue's own value.
    const int16_t defaults[3] = {c->viewH, c->viewV, c->aperture};
    const int offsets[3] = {33, 35, 42};
    for (int i = 0; i < 3; ++i) {
        const int16_t v = call->viewAngles[i] != kCallUnset ? call->viewAngles[i] : defaults[i];
        // Copied byte by byte because the offsets 33 and 35 are not aligned for an int16.
        std::memcpy(rec + offsets[i], &v, 2);
    }
    uint16_t flags = 0;
    std::memcpy(&flags, rec + 37, 2);
    const uint8_t option = uint8_t(c->catalogFlags & 0xFF); // the options byte at 242
    bool b4 = (option & 0x04) != 0;
    // If either bit of 0x30 is set, the call overrides the catalogue option, and 0x10 decides. NL
    // sets 0x20, so NL without 0x10 turns the bit off.
    if (call->callFlags & 0x30) b4 = (call->callFlags & 0x10) != 0;
    const bool b8 =
        (call->callFlags & 0xFF) >= 64 ? (call->callFlags & 0x40) != 0 : (option & 0x08) != 0;
    // Replaces just these two bits and keeps the rest of the record's flags.
    flags = uint16_t((flags & ~0x0Cu) | (b4 ? 0x04u : 0u) | (b8 ? 0x08u : 0u));
    std::memcpy(rec + 37, &flags, 2);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Placed calls of an element

int CATALOG_ExpandElementCalls(const CATALOG* c, int category, int rank, int index, LIST* calls,
                               HFILE file) {
    if (!c || !calls) return 0;
    ELEMENT e;
    // Ranks are refused when negative or when bit 0x8000 is set, before the element is looked up.
    if (((category | rank | index) & 0x8000) || category < 0 || rank < 0 || index < 0 ||
        !c->GetElementByRanks(&e, category, rank, index, file))
        return 0;
    if (calls->itemSize != kPlacedCallSize) {
        // A list made for another record size is rebuilt, which drops its former contents; a list
        // of the right size is only emptied.
        calls->Destroy();
        calls->Create(kCallGrowStep, kPlacedCallSize);
    }
    calls->Clear();
    LIST parts;
    parts.Create(kPlacementGrowStep, int(sizeof(PLACEMENT)));
    const POINT3D origin{0, 0, 0, 0};
    const double angles[3] = {0.0, 0.0, 0.0};
    // Placed at the zero point without rotation, so the results are relative to the element
    // itself. Of its flags only left and right are passed on.
    int ok = c->AddPlacements(category, rank, index, e.flags & (ELEMF_LEFT | ELEMF_RIGHT), &origin,
                              angles, &parts);
    for (int i = 0; ok && i < parts.count; ++i) {
        PLACEMENT p;
        std::memcpy(&p, parts.UseItem(i), sizeof p);
        PLACEDCALL call;
        // Clears the whole record so that fields not set below are 0 and not stray memory.
        std::memset(&call, 0, sizeof call);
        call.drawing2D = p.drawing2D;
        call.drawing3D = p.drawing3D;
        call.position = POINT3D{p.position[0], p.position[1], p.position[2], p.positionFlags};
        call.size = POINT3D{p.dims[0], p.dims[1], p.dims[2], 0};
        for (int a = 0; a < 3; ++a)
            call.angles[a] = p.angles[a];
        call.drawingAltitude = p.drawingAltitude;
        call.colourClass = p.textureKind;
        call.texture = p.texture1;
        call.decor = -1;
        ok = calls->AddItem(&call);
    }
    // Runs on failure as well. In that case the result is 0, and the output list may already hold
    // some of the calls.
    parts.Destroy();
    return ok ? 1 : 0;
}
