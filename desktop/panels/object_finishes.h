// The selected object's own finishes: the first five lines of its finishes configuration in the
// object panel's combos, read from the engine at every fill; a choice in one of the first four
// changes that object alone. The text helpers are shared with the attribute panels.
#pragma once

#include <QString>

#include <cstdint>

class QComboBox;
class QLabel;

namespace dovrelia {

class PanelHost;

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

// Fills the combo of one finish line of the selected object from the heads of the types and
// finishes lists (which it takes off them), its label naming the type in the object's own
// catalogue; hides both when the lists are empty or the type is no number. True when shown.
bool FillObjectFinishesList(PanelHost& host, QComboBox* combo, QLabel* label,
                            int32_t lSelectedObject, QString& strFinishTypes, QString& strFinishes);

// A choice in the object panel's finish line: the selected object's configuration changed and
// the five lines filled again, or the combo set back when the engine changed nothing.
void UpdateObjectFinishes(PanelHost& host, int32_t lModifiedFinish, int32_t lNewIndex);

// The Click of ComboAttr2Fin<n>: nothing for the fifth, nor while the combo is disabled.
void ComboAttr2FinClick(PanelHost& host, int n);

} // namespace dovrelia
