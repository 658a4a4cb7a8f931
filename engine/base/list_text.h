// Character lists read and extended as text.
#pragma once

#include <string>

struct LIST;

// The text of a char list up to its first NUL ("" for no list or an empty one).
std::string CharListText(const LIST* list);
// Drops the trailing NUL of a char list, so that characters can follow.
void DropTrailingNul(LIST* list);
