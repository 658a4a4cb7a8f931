// The System keyword class: today's date, the reference currency's symbol.
#include "engine/api/keyword_reader_system.h"

#include "engine/api/keyword_reader_args.h"
#include "engine/api/keyword_table.h"
#include "engine/model/tables/tmem.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/clock.h"

#include <cstdio>
#include <cstring>

using namespace kwreader;

int orvex::GetSystemKeywordValue(SCENE* scene, int id, const char*, VLIST* answer) {
    switch (id) {
    case kKeywordSystemDate: {
        // Day first whatever the user's date order: the texts this fills were written for it.
        SYSTEMTIME now{};
        GetLocalTime(&now);
        char text[32];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", int(now.wDay), int(now.wMonth),
                      int(now.wYear));
        return Answer(answer, text);
    }
    case kKeywordSystemVATRate:
        return kAnswered; // known, and never has a value
    case kKeywordSystemCurrencySymbol: {
        // The reference currency is the tables' first; without one the symbol is empty.
        const TMEM* tables = scene->UseTmem();
        const LIST* currencies = tables ? &tables->lists[kTmemCurrencies] : nullptr;
        const auto* first = currencies && currencies->count > 0
                                ? static_cast<const CURRENCY*>(currencies->UseItem(0))
                                : nullptr;
        if (first) return Answer(answer, std::string(first->symbol, strnlen(first->symbol, sizeof first->symbol)));
        return Answer(answer, "");
    }
    default:
        return kNotAnswered;
    }
}
