#include "desktop/shell/translation.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/settings_file.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <optional>
#include <vector>

namespace dovrelia {
namespace {

// One form's walk: the session, the languages and the dictionary object it works with.
class Translator {
  public:
    explicit Translator(DesktopState& state) : state_(state) {}

    bool Usable() const { return state_.orvantis && state_.orvantis->HasObjects(); }

    // Records the text as a key when the form is shown in the key language.
    void Record(const QString& kind, const QString& text) {
        if (state_.strLanguage == state_.strKeyLanguage)
            state_.orvantis->Dico().InsertLine(state_.lSessionId, kind, text);
    }

    // The text in the current language. The dictionary gives a key it lacks back unchanged,
    // so an empty answer for a text that is not empty is a failed call: the text stays.
    QString Lookup(const QString& text) {
        const QString translated =
            state_.orvantis->Dico().GetStringFromKey(state_.lSessionId, text, state_.strLanguage);
        return translated.isEmpty() && !text.isEmpty() ? text : translated;
    }

    QString Translate(const QString& kind, const QString& text) {
        Record(kind, text);
        return Lookup(text);
    }

  private:
    DesktopState& state_;
};

// The caption of a control that has one: what the form shows as its text.
std::optional<QString> Caption(QObject* control) {
    if (auto* b = qobject_cast<QAbstractButton*>(control)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(control)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(control)) return l->text();
    if (auto* a = qobject_cast<QAction*>(control)) return a->text();
    if (auto* m = qobject_cast<QMenu*>(control)) return m->title();
    return std::nullopt;
}

void SetCaption(QObject* control, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(control))
        g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(control))
        l->setText(text);
    else if (auto* a = qobject_cast<QAction*>(control))
        a->setText(text);
    else if (auto* m = qobject_cast<QMenu*>(control))
        m->setTitle(text);
}

QTabBar* TabsOf(QObject* control) {
    if (auto* bar = qobject_cast<QTabBar*>(control)) return bar;
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) return tabs->tabBar();
    return nullptr;
}

void TranslateTabs(Translator& t, const QString& kind, QTabBar* bar) {
    for (int i = 0; i < bar->count(); ++i) {
        const QString caption = bar->tabText(i);
        const QString tip = bar->tabToolTip(i);
        // Both texts become keys before either is replaced.
        t.Record(kind, caption);
        t.Record(kind, tip);
        bar->setTabText(i, t.Lookup(caption));
        bar->setTabToolTip(i, t.Lookup(tip));
    }
}

void TranslateToolbar(Translator& t, const QString& kind, QToolBar* bar) {
    for (QAction* button : bar->actions()) {
        if (button->isSeparator()) continue;
        button->setToolTip(t.Translate(kind, button->toolTip()));
    }
}

void TranslateHeaders(Translator& t, const QString& kind, QObject* control) {
    if (auto* tree = qobject_cast<QTreeWidget*>(control)) {
        QTreeWidgetItem* header = tree->headerItem();
        for (int c = 0; header && c < tree->columnCount(); ++c)
            header->setText(c, t.Translate(kind, header->text(c)));
    } else if (auto* table = qobject_cast<QTableWidget*>(control)) {
        for (int c = 0; c < table->columnCount(); ++c)
            if (QTableWidgetItem* item = table->horizontalHeaderItem(c))
                item->setText(t.Translate(kind, item->text()));
    }
    // A QListWidget shows no column headers: nothing to translate.
}

// 0 flat, 1 three-dimensional: kept on the control, and shown by the frames that have a
// border to draw.
void SetAppearance(QObject* control, int appearance) {
    control->setProperty("appearance", appearance);
    if (auto* frame = qobject_cast<QFrame*>(control))
        if (frame->frameShape() != QFrame::NoFrame)
            frame->setFrameShadow(appearance == 0 ? QFrame::Plain : QFrame::Sunken);
}

} // namespace

QString UserDictionaryPath(const DesktopState& state) {
    return QDir(state.userFolder).filePath(QStringLiteral("DOVDICO.LNG"));
}

void TranslateForm(Form& form) {
    DesktopState& state = form.State();
    Translator t(state);
    if (!t.Usable()) return;

    // Only the two values the controls know are applied; anything else leaves them as they are.
    std::optional<int> appearance;
    SettingsFile settings = SettingsFile::Of(state);
    if (std::optional<int32_t> a =
            settings.Number("Application", "Appearance", QStringLiteral("0"), 31, true))
        if (*a == 0 || *a == 1) appearance = *a;

    for (QObject* control : form.Controls()) {
        const QString kind = KindName(control);
        if (kind == QLatin1String("Label") || kind == QLatin1String("Menu")) {
            if (std::optional<QString> caption = Caption(control))
                SetCaption(control, t.Translate(kind, *caption));
        } else if (kind == QLatin1String("TabStrip")) {
            if (QTabBar* bar = TabsOf(control)) TranslateTabs(t, kind, bar);
        } else if (kind == QLatin1String("Toolbar")) {
            if (auto* bar = qobject_cast<QToolBar*>(control)) TranslateToolbar(t, kind, bar);
        } else if (kind == QLatin1String("ListView")) {
            TranslateHeaders(t, kind, control);
            if (appearance) SetAppearance(control, *appearance);
        } else {
            std::optional<QString> caption = Caption(control);
            if (caption && !caption->isEmpty()) SetCaption(control, t.Translate(kind, *caption));
            if (auto* widget = qobject_cast<QWidget*>(control)) {
                const QString tip = widget->toolTip();
                if (!tip.isEmpty()) widget->setToolTip(t.Translate(kind, tip));
            }
            if (appearance && kind != QLatin1String("OptionButton"))
                SetAppearance(control, *appearance);
        }
    }
    state.orvantis->Dico().FileSave(state.lSessionId, UserDictionaryPath(state));
}

QString Translate(DesktopState& state, const QString& french) {
    if (!state.orvantis || !state.orvantis->HasObjects()) return french;
    return Translator(state).Lookup(french);
}

int32_t MinLong(int32_t a, int32_t b) {
    return a < b ? a : b;
}

int32_t MaxLong(int32_t a, int32_t b) {
    return a > b ? a : b;
}

} // namespace dovrelia
