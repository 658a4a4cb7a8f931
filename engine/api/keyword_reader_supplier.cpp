// The Supplier keyword class: fields of the suppliers of the scene's supplier list.
#include "engine/api/keyword_reader_supplier.h"

#include "engine/api/keyword_reader_args.h"
#include "engine/api/keyword_table.h"
#include "engine/model/tables/suplist.h"
#include "engine/base/string.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/text_encoding.h"

#include <cstring>
#include <string>

using namespace kwreader;

namespace {

// The default case stands for kKeywordSupplierFichierInformatique, so an id from outside the class
// would also get computerFile; the caller therefore checks the id's range before it comes here.
std::string SupplierField(const SUPPLIER& s, int id) {
    switch (id) {
    case kKeywordSupplierCompany:
        return orvex::FieldText(s.name, sizeof s.name);
    case kKeywordSupplierAddress1:
        return orvex::FieldText(s.address1, sizeof s.address1);
    case kKeywordSupplierAddress2:
        return orvex::FieldText(s.address2, sizeof s.address2);
    case kKeywordSupplierAddress3:
        return orvex::FieldText(s.address3, sizeof s.address3);
    case kKeywordSupplierZIP:
        return orvex::FieldText(s.zipCode, sizeof s.zipCode);
    case kKeywordSupplierCity:
        return orvex::FieldText(s.city, sizeof s.city);
    case kKeywordSupplierCountry:
        return orvex::FieldText(s.country, sizeof s.country);
    case kKeywordSupplierPhone:
        return orvex::FieldText(s.phone, sizeof s.phone);
    case kKeywordSupplierFax:
        return orvex::FieldText(s.fax, sizeof s.fax);
    case kKeywordSupplierCode:
        return orvex::FieldText(s.code, sizeof s.code);
    case kKeywordSupplierCustomerCode:
        return orvex::FieldText(s.customerCode, sizeof s.customerCode);
    default:
        return orvex::FieldText(s.computerFile, sizeof s.computerFile); // kKeywordSupplierFichierInformatique
    }
}

} // namespace

int orvex::GetSupplierKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer,
                                   const char* defaultSupplier) {
    const ARGS a(args);
    // The supplier named in the arguments wins, and defaultSupplier serves only when that argument
    // is empty. With neither there is nothing to look for, and the answer is kBadArgument before
    // the scene is touched.
    std::string wanted = a.Text(1, 59);
    if (wanted.empty() && defaultSupplier) wanted = orvex::FieldText(defaultSupplier, 59);
    if (wanted.empty()) return kBadArgument;
    const SUPLIST* list = scene->UseSuplist();
    if (!list) return kAnswered; // no list: known, without value
    // Two comparisons are enough because the ids of the class follow one another without a gap; a
    // field id added to the class must keep to that.
    if (id < kKeywordSupplierCompany || id > kKeywordSupplierFichierInformatique)
        return kNotAnswered;
    for (int i = 0; i < list->GetSupplierNb(); ++i) {
        const SUPPLIER* s = list->UseSupplier(i);
        // Identifiers are compared as Windows-1252 text without regard to case, so "Acme" finds
        // "ACME".
        if (!s || !platform::Cp1252EqualNoCase(orvex::FieldText(s->identifier, sizeof s->identifier), wanted))
            continue;
        // Every supplier of that identifier adds its value; an expansion shows the first.
        const int code = Answer(answer, SupplierField(*s, id));
        // A failed answer ends the walk at once and its code goes back to the engine, so later
        // suppliers of the same identifier add nothing.
        if (code != kAnswered) return code;
    }
    // A supplier that is not in the list also ends here: the keyword is known but has no value.
    return kAnswered;
}
