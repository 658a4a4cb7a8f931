// Lines put into a dictionary in one sorted pass: the dictionary a run of InsertLine calls
// would give, built in n log n instead of one sorted insertion (and one shift of every
// language's strings) per line.
#pragma once

#include "engine/base/dico.h"

#include <string>
#include <vector>

struct DICOLINE {
    std::string ident; // the identifier column's text (none when empty)
    std::string key;   // the key language's text
};

// Puts the lines into the dictionary as InsertLine(ident, key, nullptr) called on each in turn
// would: one line per distinct key, sorted by the loose key comparison, loosely equal keys in
// the reverse order of their first coming (each new one goes first in its run), each line with
// the last identifier given to its key. A dictionary that already has lines takes them one by
// one through InsertLine. 1, or 0 when memory ran out (the dictionary then holds part of them).
int DICO_InsertLines(DICO* dico, const std::vector<DICOLINE>& lines);
