// The Object keyword class: fields, descriptions, comments, quantity and prices of the
// object of an estimate line, and calls into outside libraries with that object.
#include "engine/api/keyword_reader_object.h"

#include "engine/api/keyword_dllcall.h"
#include "engine/api/keyword_reader_args.h"
#include "engine/api/keyword_table.h"
#include "engine/base/list.h"
#include "engine/model/scene/object.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/scene/scene.h"

#include <cstring>
#include <string>

using namespace kwreader;

namespace {

// Object fields by keyword.
int FieldOf(int id) {
    // Gives the number that OBJECT::GetField expects, or -1 for a keyword that needs more than a
    // plain field. 0 is a real field number, so callers must test for >= 0 and not for non-zero.
    switch (id) {
    case kKeywordObjectNumber:
        return 34;
    case kKeywordObjectCatalogueFileName:
        return 0;
    case kKeywordObjectUserReference:
        return 9;
    case kKeywordObjectCode:
        return 6;
    case kKeywordObjectName:
        return 5;
    case kKeywordObjectWidth:
        return 12;
    case kKeywordObjectDepth:
        return 13;
    case kKeywordObjectHeight:
        return 14;
    case kKeywordObjectUnit:
        return 29;
    case kKeywordObjectLayer:
        return 42;
    case kKeywordObjectLength:
        return 36;
    case kKeywordObjectSurface:
        return 37;
    case kKeywordObjectModelName:
        return 64;
    case kKeywordObjectBlockCode:
        return 4;
    case kKeywordObjectId:
        return 31;
    default: return -1;
    }
}

// The value text with its NUL into the output list.
int Put(LSCHAR* out, const std::string& text) {
    // A missing output list is reported with the same code as a failed allocation.
    if (!out) return kNoMemory;
    return out->AddItems(text.c_str(), int(text.size()) + 1) ? kAnswered : kNoMemory;
}

// Handing bits of the object's element flags (the byte at 49 of the record).
constexpr uint16_t kHandingLeft = 0x0100;
constexpr uint16_t kHandingRight = 0x0200;
// Bit 3 of the reference flags (the byte at 338): the catalogue reference is not shown.
constexpr uint16_t kReferenceHidden = 0x0008;
// An eco-participation line.
constexpr uint8_t kEcoPartKind = OBJTYPE_OPEN;

} // namespace

// Plain fields are answered first, then the keywords with rules of their own, then the prices. As
// in the heading reader, kAnswered does not promise that text was put into out.
int orvex::GetObjectKeywordValue(SCENE* scene, int rank, int32_t quantity, int id, const char* args,
                                 LSCHAR* out) {
    if (id < kKeywordObjectNumber || id > kKeywordObjectCostTotaltPriceVATExcl) return kNotAnswered;
    OBJECT* o = scene->UseObject(rank);
    // A line without its object (a scene without objects, where an expanded text asks for the
    // first) stays as written.
    if (!o) return kNotAnswered;
    const ARGS a(args);
    // The quantity comes in hundredths: 250 stands for 2.5.
    const double q = quantity / 100.0;

    const int field = FieldOf(id);
    // These keywords ignore their arguments, and an empty field is still put out as an empty text.
    if (field >= 0) {
        char text[1024] = "";
        o->GetField(field, text, sizeof text);
        return Put(out, text);
    }
    switch (id) {
    case kKeywordObjectCatalogueReference: {
        // A hidden reference also drops the texts that would surround it; nothing is put into out.
        if (o->compFlags & kReferenceHidden) return kAnswered;
        char reference[1024] = "";
        // Read here rather than through FieldOf because arguments 1 and 2 go before and after the
        // reference.
        o->GetField(8, reference, sizeof reference);
        return Put(out, a.Text(1, 79) + reference + a.Text(2, 79));
    }
    case kKeywordObjectHanding:
        // Argument 1 is the text for left and argument 2 the text for right. Left wins if both
        // bits are set, and with neither bit nothing is put out.
        if (!a.Has(1) || !a.Has(2)) return kBadArgument;
        if (o->eltFlags & kHandingLeft) return Put(out, a.Text(1, 59));
        if (o->eltFlags & kHandingRight) return Put(out, a.Text(2, 59));
        return kAnswered;
    case kKeywordObjectDescription: {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        scene->GetObjectBuiltDescription(rank, &text, 4);
        // The text is copied out before the list is destroyed; TextLines then works on the copy.
        const std::string built = orvex::ListText(text);
        text.Destroy();
        return Put(out, TextLines(built, a.Number(1, 1), a.Number(2, 999), a.Has(3), a.Text(3, 31)));
    }
    // Argument 1 names the section wanted. The result is put out whole, even when empty, with its
    // line breaks kept.
    case kKeywordObjectSpecialDescription: {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        const std::string name = a.Text(1, 79);
        orvex::GetObjectDescriptionSection(scene, o, name.c_str(), 0, &text);
        const std::string special = orvex::ListText(text);
        text.Destroy();
        return Put(out, special);
    }
    case kKeywordObjectFitterComment:
    case kKeywordObjectCustomerComment:
    case kKeywordObjectSupplierComment: {
        // The comment's index is the distance of its id from kKeywordObjectSpecialDescription, so
        // moving any of these ids in the table would fetch another comment.
        const char* comment = scene->UseObjectComment(rank, id - kKeywordObjectSpecialDescription);
        if (!comment || !*comment) return kAnswered;
        // Without argument 1 the separator is empty and the lines run together: "a\r\nb" becomes
        // "ab".
        return Put(out, ReplaceLineBreaks(comment, a.Text(1, 31)));
    }
    case kKeywordObjectQuantity:
        return Put(out, Number(q, a.Number(1, 2)));
    case kKeywordObjectDiscount: {
        double percent = 0;
        // An object that yields no discount percentage answers with an empty text, not with "0".
        if (!o->GetDiscountPercent(&percent)) return Put(out, "");
        return Put(out, Number(percent, a.Number(1, 2)));
    }
    case kKeywordObjectPointValue:
        // The default of 5 means up to five decimals, not exactly five; the VAT rate below
        // likewise shows up to three.
        return Put(out, Number(o->pointValue, a.Number(1, 5)));
    case kKeywordObjectObjectVATRate:
        return Put(out, Number(orvex::GetObjectHeadingVATCoeff(scene, o), a.Number(1, 3)));
    case kKeywordObjectWidthIfDifferent:
    case kKeywordObjectDepthIfDifferent:
    case kKeywordObjectHeightIfDifferent:
        return kNotAnswered;
    case kKeywordObjectOutOfHeadingFinishChoice: {
        LIST text;
        text.Create(kLsCharStep, 1);
        scene->GetObjectFinishesDescription(rank, &text);
        const std::string finishes = orvex::ListText(text);
        text.Destroy();
        // Breaks between finishes follow the same rule as in the comments: argument 1 replaces
        // them, and nothing does when it is absent.
        return Put(out, ReplaceLineBreaks(finishes, a.Text(1, 31)));
    }
    case kKeywordObjectDllCall: {
        std::string value;
        bool hasValue = false;
        // The argument text goes on whole, not split by ARGS, together with the object's id. A
        // failure code, or a success without a value, is returned as it came and out stays
        // untouched.
        const int code = KEYWORD_CallDll(scene, args, o->id, &value, &hasValue);
        if (code != kAnswered || !hasValue) return code;
        return Put(out, value);
    }
    case kKeywordObjectProductSheet: {
        char sheet[1024] = "";
        // Without a sheet an empty text is put out, and the surrounding arguments are left off.
        if (!o->GetBlockText(14, sheet, sizeof sheet) || !sheet[0]) return Put(out, "");
        return Put(out, a.Text(1, 255) + sheet + a.Text(2, 255));
    }
    case kKeywordObjectIsEcoPart:
        // Both conditions are needed: an object of this kind with an amount of 0 or less still
        // answers "0".
        return Put(out, o->kind == kEcoPartKind && o->amount > 0 ? "1" : "0");
    default:
        break;
    }
    // The first test is a range over the table's order, so a price keyword placed outside it must
    // be named separately, as the last four are.
    if ((id >= kKeywordObjectPurchaseUnitPriceVATExclPoints &&
         id <= kKeywordObjectSellingTotalPriceVATExcl) ||
        id == kKeywordObjectEcoPartVATIncl || id == kKeywordObjectEcoPartVATExcl ||
        id == kKeywordObjectCostUnitPriceVATExcl || id == kKeywordObjectCostTotaltPriceVATExcl) {
        char value[kPriceKeywordTextSize] = "";
        // Takes the quantity already divided by 100. The decimals default to exactly the scene's
        // price decimals.
        orvex::GetObjectPriceFromKeyWord(scene, value, id, a.Number(1, SceneDecimals(scene)), rank, q,
                                         int(sizeof value));
        return Put(out, value);
    }
    return kNotAnswered;
}
