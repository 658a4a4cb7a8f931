/*
 * Turns a byte list into a string and strips one closing NUL, leaving empty or blockless lists
 * alone.
 */
#include "engine/base/list_text.h"

#include "engine/base/list.h"

std::string CharListText(const LIST* list) {
    return list ? orvex::ListText(*list) : std::string();
}

void DropTrailingNul(LIST* list) {
    const char* b = static_cast<const char*>(list->UseItems());
    if (b && list->count > 0 && b[list->count - 1] == 0) list->RemoveItems(list->count - 1, 1);
}
