// The selected object's own finishes: the first five lines of its finishes configuration in the
// object panel's combos, read from the engine at every fill; a choice in one of the first four
// changes that object alone. The text helpers are shared with the attribute panels.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;

namespace dovrelia {

class AttributePanels;
struct FinishLines;
struct DesktopState;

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

// One finish line of the selected object as its combo and label show it.
struct ObjectFinishLine {
    // False: the combo and its label hide.
    bool shown = false;
    // The label's text: the type's name in the object's own catalogue and " :".
    QString label;
    // The finishes' names, in the engine's order.
    QStringList entries;
    // The entry the object's finish selects; -1 for none.
    int index = -1;
};

// Reads one finish line of `lSelectedObject` from the heads of the types and finishes lists,
// taking them off the lists. Empty lists (or a lone ",") give a hidden line and stay as they
// are; a type that is not a number, or a window without the line (`listable` false), gives a
// hidden line and asks the engine nothing. The entries end at the first answer that ends the
// list, or after kMaxFinishEntries.
ObjectFinishLine ReadObjectFinishLine(DesktopState& state, int32_t lSelectedObject,
                                      QString& strFinishTypes, QString& strFinishes,
                                      bool listable = true);

// The answer of a choice in the object's finish line: the object it changed (-1 when nothing
// is selected, the engine is then asked nothing more) and its new configuration (empty when
// the engine refused the change).
struct ObjectFinishChange {
    int32_t object = -1;
    QString configuration;
};

// Changes finish line `lModifiedFinish` of the first selected object to entry `lNewIndex`.
ObjectFinishChange ChangeObjectFinish(DesktopState& state, int32_t lModifiedFinish,
                                      int32_t lNewIndex);

// The entry a choice in ComboAttr2Fin<n> sends the engine, from the combo's current index and
// text; none for the fifth line, a line out of range or no selection. An entry of the first
// line beginning with "=" stands for the model that follows it.
std::optional<int32_t> ObjectFinishChoice(int n, int currentIndex, const QString& currentText);

// Fills the combo of one finish line of the selected object from the heads of the types and
// finishes lists (which it takes off them), its label naming the type in the object's own
// catalogue; hides both when the lists are empty or the type is no number. True when shown.
bool FillObjectFinishesList(DesktopState& state, QComboBox* combo, QLabel* label,
                            int32_t lSelectedObject, QString& strFinishTypes, QString& strFinishes);

// A choice in the object panel's finish line: the selected object's configuration changed and
// the five lines filled again, or the combo set back when the engine changed nothing.
// `lines` are the object panel's finish lines; `panels` show the object's new picture.
void UpdateObjectFinishes(DesktopState& state, AttributePanels& panels, const FinishLines& lines,
                          int32_t lModifiedFinish, int32_t lNewIndex);

// The Click of ComboAttr2Fin<n>: nothing for the fifth, nor while the combo is disabled.
void ComboAttr2FinClick(DesktopState& state, AttributePanels& panels, const FinishLines& lines,
                        int n);

} // namespace dovrelia
