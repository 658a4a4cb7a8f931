// The selected object's own finishes: the first five lines of its finishes configuration in the
// object panel's combos, read from the engine at every fill; a choice in one of the first four
// changes that object alone. The text helpers are shared with the attribute panels.
#pragma once

#include <QString>

namespace dovrelia {

// A finishes configuration's two lists, each with its trailing ",": the finish types before
// the first ";;", the finishes after it. An empty configuration gives two empty lists.
void SplitFinishesConfiguration(const QString& configuration, QString& types, QString& finishes);

// Takes the head element of a list held with a trailing "," off the list, and answers it.
QString TakeListHead(QString& list);

// Whether an answer of the finish lists ends them: empty, or ending in "*" or a blank.
bool EndsFinishList(const QString& codeAndName);

// The name part of a finish's "code;;name" (the whole answer when it has no ";;").
QString FinishNamePart(const QString& codeAndName);

// The most entries a finish combo lists.
constexpr int kMaxFinishEntries = 201;

} // namespace dovrelia
