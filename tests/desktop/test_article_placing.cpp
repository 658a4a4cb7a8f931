// The article preview and its drag and drop on the recording fake: the article click that reads
// the article's line and exports its preview, the outline that follows the mouse and turns, the
// release that places the article and dresses it, and the program's own pointers.
#include "desktop/panels/article_placing.h"
#include "desktop/panels/cursors.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/patterned_view.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QApplication>
#include <QBitmap>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::PictureBox;
using dovrelia::Value;

namespace {

using dovreliatest::PatternedView;

// A mouse event sent to a widget as the platform would deliver it.
void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               QPointF at, Qt::KeyboardModifiers modifiers = {}) {
    // The event lives on the stack and sendEvent handles it before returning, so a test can check
    // the result on its next line. The buttons argument is what is held down once the event has
    // happened.
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Goes straight to the widget, whichever one has the focus, and sends the press without a release.
void SendKey(QWidget* widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The placing panel on a stand-in of the window: its own articles list and preview (of the
// window's design size, 230 x 160 pixels) and the stand-in's work space of 653 x 407 pixels.
struct PlacingOnAHost {
    explicit PlacingOnAHost(dovrelia::DesktopState& state) : host(state) {
        preview = new PictureBox(&panel);
        preview->resize(230, 160);
        articles = new QListWidget(&panel);
        placing =
            std::make_unique<dovrelia::ArticlePlacing>(host, host, host, preview, articles,
                                                       host.WorkSpace());
    }

    // Declared first and so destroyed last: the placing holds on to the host and its work space.
    dovreliatest::RecordingPanelHost host;
    QWidget panel;
    PictureBox* preview;
    QListWidget* articles;
    // Declared last and so destroyed first, while the preview, the list and the host it works on
    // are still alive.
    std::unique_ptr<dovrelia::ArticlePlacing> placing;
};

// SetUp teaches the fake the catalogue, Open builds a new panel in a known state, and Press, Move
// and Release then play the mouse on the preview. The tests compare the engine calls the fake
// logged, the drag fields of the shared state and the work space's picture.
class ArticlePlacingTest : public dovreliatest::FormFixture {
  protected:
    void TearDown() override {
        // The panel works on the fixture's state, so it has to go before the fixture takes that
        // down.
        placing_.reset();
        FormFixture::TearDown();
    }
    void SetUp() override {
        FormFixture::SetUp();
        // Block 12 of the articles table: four articles, the second not valid; the blocks
        // table's line 12 places on the floor at an altitude of 100.
        fake_.AnswerWith(
            QStringLiteral("Catalog.TableGetLineInfo"), [this](const std::vector<Value>& args) {
                // The arguments follow the logged call: after the leading 7 come the table, the
                // block, the line and the column. For table 2 the block's rank stands in the
                // line's place.
                const int32_t table = std::get<int32_t>(args[1]);
                const int32_t line = std::get<int32_t>(args[3]);
                const int32_t column = std::get<int32_t>(args[4]);
                // Column 5 answers 0 and the column read after it the altitude of 100; both turn
                // up in the placing call as "100, 0".
                if (table == 2) return Value(QString::fromLatin1(column == 5 ? "0" : "100"));
                static const char* const lines[][5] = {{"MB1P450", "", "450", "580", "720"},
                                                       {"MB1P500", "G", "500", "580", "720"},
                                                       {"MB1P600", "G", "600", "560", "720"},
                                                       {"MH1P300", "D", "300", "330", "720"}};
                // Lines and columns count from 1. Outside the table the answer is an empty text,
                // and the array below is never read past its ends.
                if (line < 1 || line > 4 || column < 1 || column > 5) return Value(QString());
                // Lets a test give the first article another handing letter. An empty handing_
                // falls through to the table, whose own letter for that line is empty too.
                if (line == 1 && !handing_.isEmpty() && column == 2) return Value(handing_);
                return Value(QString::fromLatin1(lines[line - 1][column - 1]));
            });
    }

    // The panel with its work space of 653 x 407 pixels, in the placing step's plan, block 12
    // of DEMO listed and its first article chosen.
    void Open(bool chooseFirst = true) {
        // The panel of an earlier pass goes before the state it works on is changed, so a loop can
        // call Open again and again.
        placing_.reset();
        state_.bModified = kFalse;
        state_.iWorkSpaceWidth = 653;
        state_.iWorkSpaceHeight = 407;
        placing_ = std::make_unique<PlacingOnAHost>(state_);
        // Step 2, view kind 0 and no elevation make the plan of the placing step. A test that
        // wants the elevation has to set it after Open, which puts the flag back.
        state_.lStep = 2;
        state_.lViewKind = 0;
        state_.bElevation = kFalse;
        state_.strTreeCatalog = QStringLiteral("DEMO");
        state_.strWorktopsCatalog = QStringLiteral("PLANS");
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = 3;
        state_.lBlockRank = 12;
        attributsRefreshes_ = 0;
        dovrelia::ArticlePlacing& placing = *placing_->placing;
        // Counts the requests to refresh the attributes; the tests use the number to check that a
        // release asks for it even when nothing was placed.
        dovreliatest::FollowInstead(placing, &dovrelia::ArticlePlacing::attributesOutdated,
                                    [this] { ++attributsRefreshes_; });
        dovreliatest::FollowInstead(
            placing, &dovrelia::ArticlePlacing::linearArticlesOutdated,
            [this](const QString& catalog, const QString&) { linearArticles_ << catalog; });
        // The picture the outline is painted on. Tests keep a copy of it and compare the two after
        // a drag, so it must be set before the first press.
        WorkSpace()->SetPicture(PatternedView(653, 407));
        // The second entry is the single space that stands for an article that is not valid; the
        // row numbers still match the lines of the table, less one.
        Articles()->addItems({QStringLiteral("MB1P450"), QStringLiteral(" "),
                              QStringLiteral("MB1P600 G"), QStringLiteral("MH1P300 D")});
        // Cleared before the row is chosen, so that the log begins with the calls of the article
        // click itself.
        fake_.ClearLog();
        if (chooseFirst) Articles()->setCurrentRow(0);
    }

    QListWidget* Articles() const { return placing_->articles; }
    PictureBox* Preview() const { return placing_->preview; }
    PictureBox* WorkSpace() const { return placing_->host.WorkSpace(); }

    // The preview position (pixels) that lies over that work-space pixel.
    QPointF Over(double x, double y) const {
        // The way back from PreviewToWorkSpace. With a preview 8850 twips to the right of the work
        // space, 8850 / 15 = 590 pixels, work-space pixel 200 is preview position -390. Positions
        // outside the preview are normal here, as the preview receives the whole drag.
        const QRect preview = placing_->host.PreviewTwips();
        const QRect workSpace = placing_->host.WorkSpaceTwips();
        return QPointF(x - (preview.left() - workSpace.left()) / 15.0,
                       y - (preview.top() - workSpace.top()) / 15.0);
    }

    // The left button counts as held by default, because a right press matters during a drag with
    // the left one.
    void Press(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButtons held = Qt::LeftButton) {
        SendMouse(Preview(), QEvent::MouseButtonPress, button, held | button, at, modifiers);
    }
    // A move has no button of its own but reports the left one as held, which is what makes it
    // part of a drag.
    void Move(QPointF at) {
        SendMouse(Preview(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at);
    }
    void Release(Qt::MouseButton button, QPointF at, Qt::KeyboardModifiers modifiers = {}) {
        SendMouse(Preview(), QEvent::MouseButtonRelease, button, Qt::NoButton, at, modifiers);
    }

    QString Image(const char* file) const {
        return state_.sessionImageFolder + QLatin1Char('/') + QLatin1String(file);
    }
    // The call expected for the first article, whose handing type is 0, at the given angle and
    // with the work space's size.
    QString OutlineExport(int angle) const {
        return QStringLiteral("Scene.FileExportCatalogOutlineImage(7, \"DEMO\", \"MB1P450\", 0, "
                              "450, 580, 720, %1, 0, \"%2\", 653, 407)")
            .arg(angle)
            .arg(Image("DDOUTLINE.BMP"));
    }
    // The call expected for the first article dropped at (200, 150) at the unturned angle of 180.
    // The last argument but one is -1 for a plain drop and 0 for one with Ctrl.
    QString Placing(int percussion) const {
        return QStringLiteral("Scene.EditPlaceObjectPixel(7, \"DEMO\", \"MB1P450\", 0, 450, 580, "
                              "720, 653, 407, 200, 150, 100, 0, 180, 0, %1, 0)")
            .arg(percussion);
    }
    // The same call does two jobs: 0 takes the worktops away and 1 lays them.
    QString Worktops(int place) const {
        return QStringLiteral("Scene.EditPlaceLinearObject(7, \"PLANS\", \"PT-38\", \"3\", %1)")
            .arg(place);
    }
    // Drags the first article from the preview to that work-space pixel and releases it there.
    void DragTo(double x, double y, Qt::KeyboardModifiers modifiers = {}) {
        // The press, one move and the release, in this order: the first move is what brings up the
        // outline. The modifiers go with the release alone, so Ctrl has to be read at the drop and
        // not at the press.
        Press(Qt::LeftButton, QPointF(20, 20));
        Move(Over(x, y));
        Release(Qt::LeftButton, Over(x, y), modifiers);
    }

    std::unique_ptr<PlacingOnAHost> placing_;
    dovreliatest::PromptLog prompts_;
    // When not empty, the handing letter the fake answers for the first article.
    QString handing_;
    int attributsRefreshes_ = 0;
    // The catalogues the panel asked to lay linear articles from. Open leaves this list alone, so
    // a test that loops has to clear it itself.
    QStringList linearArticles_;
};

// ---- The article click ----------------------------------------------------------------------

TEST_F(ArticlePlacingTest, ArticleClickReadsItsLineAndShowsItsPreview) {
    Open();
    QStringList expected;
    // The five columns are read one at a time and in order, and the export follows once. The whole
    // log is compared, so one call more or fewer fails the test.
    for (int column = 1; column <= 5; ++column)
        expected << QStringLiteral("Catalog.TableGetLineInfo(7, 3, 12, 1, %1)").arg(column);
    expected << QStringLiteral("Scene.FileExportCatalogImage(7, \"DEMO\", \"MB1P450\", 0, 1, 4, "
                               "\"%1\", 230, 160, \"\", False, 75, 1)")
                    .arg(Image("PREVIEW.JPG"));
    EXPECT_EQ(fake_.Log(), expected);
    EXPECT_TRUE(Preview()->isEnabled());
    // The export was asked for at 230 x 160, the preview's own size, so the picture needs no
    // scaling.
    EXPECT_EQ(Preview()->Picture().size(), QSize(230, 160));
    EXPECT_EQ(state_.strArticleRef, QStringLiteral("MB1P450"));
    EXPECT_EQ(state_.strArticleHeight, QStringLiteral("720"));
    EXPECT_EQ(Preview()->toolTip(),
              QStringLiteral("Enfin, pour poser l'article choisi, enfoncez le bouton gauche de "
                             "la souris, glissez et relâchez."));
}

// A line that stands for an invalid article, or no line at all, takes the preview away: no
// drag can start from it.
TEST_F(ArticlePlacingTest, InvalidOrNoArticleDisablesThePreview) {
    // Row 1 is the entry with the single space, and -1 is a list with nothing chosen.
    for (int row : {1, -1}) {
        SCOPED_TRACE(row);
        Open();
        // Open has already chosen the first article; its calls must not count here.
        fake_.ClearLog();
        Articles()->setCurrentRow(row);
        EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
        EXPECT_FALSE(Preview()->isEnabled());
        EXPECT_TRUE(Preview()->Picture().isNull());
        // The whole gesture is played all the same. Qt passes no mouse events on to a disabled
        // widget, so the drag field stays 0 and neither the outline nor the placing is asked for.
        Press(Qt::LeftButton, QPointF(20, 20));
        Move(Over(200, 150));
        Release(Qt::LeftButton, Over(200, 150));
        EXPECT_EQ(state_.iPreviewDrag, 0);
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileExportCatalogOutlineImage")).isEmpty());
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditPlaceObjectPixel")).isEmpty());
        placing_.reset();
    }
}

TEST_F(ArticlePlacingTest, HandingLetterGivesTheHandingType) {
    // G and L give 1, D and R give 2. The match is exact: a small letter, an unknown one or a text
    // of two letters counts as no handing.
    const struct {
        const char* letter;
        int type;
    } cases[] = {{"G", 1}, {"L", 1}, {"D", 2}, {"R", 2}, {"g", 0}, {"", 0}, {"X", 0}, {"GD", 0}};
    Open(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        handing_ = QString::fromLatin1(c.letter);
        // Choosing the row that is already current sends no change, so the choice is taken away
        // first; otherwise only the first case would read the line again.
        Articles()->setCurrentRow(-1);
        fake_.ClearLog();
        Articles()->setCurrentRow(0);
        EXPECT_EQ(state_.lHandingType, c.type);
        const QStringList exports = fake_.Calls(QStringLiteral("Scene.FileExportCatalogImage"));
        // Ends the test when there is no export, since the next check reads the first entry of the
        // list.
        ASSERT_EQ(exports.size(), 1);
        EXPECT_TRUE(exports[0].startsWith(
            QStringLiteral("Scene.FileExportCatalogImage(7, \"DEMO\", \"MB1P450\", %1, ")
                .arg(c.type)))
            << exports[0].toStdString();
    }
}

// ---- The drag -------------------------------------------------------------------------------

TEST_F(ArticlePlacingTest, FirstMoveShowsTheOutlineCentredOnTheMouse) {
    Open();
    // Keeps the picture as it was: QImage copies share their data only until one of them is
    // painted on.
    const QImage before = WorkSpace()->Picture();
    Press(Qt::LeftButton, QPointF(20, 20));
    // A right press before any move turns nothing.
    Press(Qt::RightButton, QPointF(20, 20));
    Release(Qt::RightButton, QPointF(20, 20));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileExportCatalogOutlineImage")).isEmpty());
    // 1 means pressed with no outline yet; the first move makes it 2.
    EXPECT_EQ(state_.iPreviewDrag, 1);

    Move(Over(300, 200));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogOutlineImage")),
              QStringList{OutlineExport(180)});
    EXPECT_EQ(state_.iPreviewDrag, 2);
    // The outline has the work space's size: painted at (300 - 326.5, 200 - 203.5), its centre
    // lies under the mouse.
    QImage expected = before;
    {
        QPainter painter(&expected);
        // The same rule the panel paints with. Painting the outline a second time in the same
        // place gives the old pixels back, which is how it moves and vanishes without a saved copy
        // of the view.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // The offsets are -26.5 and -3.5, and both halves go to the even neighbour: -26 and -4.
        painter.drawImage(QPoint(-26, -4), placing_->host.SelectionOutline());
    }
    EXPECT_EQ(WorkSpace()->Picture(), expected);
    EXPECT_NE(WorkSpace()->Picture(), before);

    // Further moves export nothing more; Escape takes the outline away to the last byte.
    Move(Over(100, 80));
    // Each move has to take the outline from its old place before painting it at the new one. A
    // step left out would show in the comparison after Escape.
    Move(Over(250, 120));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogOutlineImage")).size(), 1);
    SendKey(Preview(), Qt::Key_Escape);
    EXPECT_EQ(WorkSpace()->Picture(), before);
    EXPECT_EQ(state_.iPreviewDrag, 0);
    // The button is still down after Escape. Its release must not place anything, although it
    // comes over the work space.
    Release(Qt::LeftButton, Over(200, 150));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditPlaceObjectPixel")).isEmpty());
    EXPECT_EQ(attributsRefreshes_, 2); // the right release and the left one
}

// A plain right press takes 45 degrees away, 180 to 135 and then 90; with Shift it adds them, 180
// to 225 and then 270. The second click carries the opposite modifier on purpose, to show that it
// repeats the direction of the first.
TEST_F(ArticlePlacingTest, RightPressTurnsAndDoubleClickTurnsAgainTheSameWay) {
    const struct {
        Qt::KeyboardModifiers first;
        Qt::KeyboardModifiers second;
        int turned, again;
    } cases[] = {{Qt::NoModifier, Qt::ShiftModifier, 135, 90},
                 {Qt::ShiftModifier, Qt::NoModifier, 225, 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turned);
        Open();
        Press(Qt::LeftButton, QPointF(20, 20));
        Move(Over(300, 200));
        Press(Qt::RightButton, Over(300, 200), c.first);
        Release(Qt::RightButton, Over(300, 200), c.first);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogOutlineImage")).last(),
                  OutlineExport(c.turned));
        // The quick second click comes as a double-click; Shift is not looked at.
        SendMouse(Preview(), QEvent::MouseButtonDblClick, Qt::RightButton,
                  Qt::LeftButton | Qt::RightButton, Over(300, 200), c.second);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogOutlineImage")).last(),
                  OutlineExport(c.again));
        EXPECT_DOUBLE_EQ(state_.outlineAngle, c.again);
        // Ends the drag on the first row and column, where nothing is placed; the turn flag must
        // be back at 0 afterwards.
        Release(Qt::LeftButton, Over(0, 0));
        EXPECT_EQ(state_.iTurnFlag, 0);
        placing_.reset();
    }
}

// On the work space's first row or column, or beyond its last, nothing is placed and the
// outline goes away.
// An island's second unit: turned half round during the drag by four quick right clicks, as
// the window system gives them (a press, then a double-click in place of the second press, each
// with its release, twice), then released over the work space. The article is placed at the
// angle the four clicks gave (an eighth each, 180 less four eighths), not the one the drag began
// with; the next drag begins unturned again.
TEST_F(ArticlePlacingTest, FourRightClicksDuringTheDragTurnTheDropHalfRound) {
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        Open();
        Press(Qt::LeftButton, QPointF(20, 20));
        Move(Over(200, 150));
        // Each pass turns twice, once for the press and once for the double-click, so two passes
        // make four eighths, 180 degrees.
        for (int pair = 0; pair < 2; ++pair) {
            Press(Qt::RightButton, Over(200, 150), modifiers);
            Release(Qt::RightButton, Over(200, 150), modifiers);
            SendMouse(Preview(), QEvent::MouseButtonDblClick, Qt::RightButton,
                      Qt::LeftButton | Qt::RightButton, Over(200, 150), modifiers);
            Release(Qt::RightButton, Over(200, 150), modifiers);
        }
        // 180 - 4 * 45 = 0 and, with Shift, 180 + 4 * 45 = 360. The angle is not brought back
        // below 360, so the engine is given 360 itself.
        const int turned = shift ? 360 : 0;
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogOutlineImage")).last(),
                  OutlineExport(turned));
        Release(Qt::LeftButton, Over(200, 150));
        // Placing writes the unturned angle of 180, so the end of the text is exchanged for the
        // same one with the turned angle.
        QString placed = Placing(-1);
        placed.replace(QStringLiteral(", 180, 0, -1, 0)"),
                       QStringLiteral(", %1, 0, -1, 0)").arg(turned));
        EXPECT_NE(fake_.IndexOf(placed), -1) << "placed at " << turned << " degrees";
        EXPECT_EQ(fake_.IndexOf(Placing(-1)), -1) << "placed unturned";
        // The next drag starts from the unturned outline.
        Press(Qt::LeftButton, QPointF(20, 20));
        // The outline is exported again for the new drag and at 180, so the angle of the last drop
        // has not been carried over.
        Move(Over(300, 200));
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogOutlineImage")).last(),
                  OutlineExport(180));
        Release(Qt::LeftButton, Over(0, 0));
        placing_.reset();
        linearArticles_.clear();
    }
}

TEST_F(ArticlePlacingTest, ReleaseOnOrBeyondTheEdgesPlacesNothing) {
    // The first pixel that counts is 1 and the last 652 across and 406 down: 0, 653 and 407 are
    // already outside, as is a point beyond two edges at once.
    const QPointF edges[] = {{0, 150}, {653, 150}, {200, 0}, {200, 407}, {-50, 500}};
    for (QPointF edge : edges) {
        // Gives each case a number of its own in a failure message, such as 653150 for (653, 150).
        SCOPED_TRACE(edge.x() * 1000 + edge.y());
        Open();
        const QImage before = WorkSpace()->Picture();
        Press(Qt::LeftButton, QPointF(20, 20));
        // The move paints the outline first, so an unchanged picture after the release shows that
        // it was taken away again.
        Move(Over(edge.x(), edge.y()));
        Release(Qt::LeftButton, Over(edge.x(), edge.y()));
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditPlaceObjectPixel")).isEmpty());
        EXPECT_EQ(WorkSpace()->Picture(), before);
        EXPECT_EQ(state_.iPreviewDrag, 0);
        // The refresh is asked for at the release even though no article was placed.
        EXPECT_EQ(attributsRefreshes_, 1);
        placing_.reset();
    }
}

TEST_F(ArticlePlacingTest, ReleaseOverTheWorkSpacePlacesTheArticle) {
    // Without Ctrl the placing call carries -1, with Ctrl it carries 0; the calls around it are
    // the same.
    for (bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        Open();
        DragTo(200, 150, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        // The order matters: the altitude is read before the placing needs it, the worktops are
        // laid once the article stands, and the view is exported last so that it shows both.
        ExpectInOrder({QStringLiteral("Catalog.TableGetLineInfo(7, 2, 0, 12, 5)"),
                       QStringLiteral("Catalog.TableGetLineInfo(7, 2, 0, 12, 6)"),
                       Placing(ctrl ? 0 : -1), Worktops(1),
                       QStringLiteral("Scene.FileExportImage(7, \"%1\", 653, 407, \"\", False, "
                                      "75, 1)")
                           .arg(Image("PLAN.BMP")),
                       QStringLiteral("Scene.FileExportSelectionImage(7, \"%1\", 653, 407)")
                           .arg(Image("SELIMAGE.BMP"))});
        // In the plan the worktops are not taken away first, nor the linear articles laid.
        EXPECT_EQ(fake_.IndexOf(Worktops(0)), -1);
        EXPECT_TRUE(linearArticles_.isEmpty());
        // Open set the flag to kFalse, so the drop must have set it.
        EXPECT_EQ(state_.bModified, kTrue);
        EXPECT_EQ(state_.iPreviewDrag, 0);
        EXPECT_EQ(attributsRefreshes_, 1);
        // The exported view with the overlay painted over it.
        QImage expected(Image("PLAN.BMP"));
        // Images of different formats do not compare equal, and both layers need the same 32-bit
        // pixels before they are combined. So the picture is built from the exported files in the
        // format of the work space.
        expected = expected.convertToFormat(QImage::Format_RGB32);
        {
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.drawImage(QPoint(0, 0),
                              QImage(Image("SELIMAGE.BMP")).convertToFormat(QImage::Format_RGB32));
        }
        EXPECT_EQ(WorkSpace()->Picture(), expected);
        placing_.reset();
        linearArticles_.clear();
    }
}

TEST_F(ArticlePlacingTest, DropInTheElevationRebuildsWorktopsAndLinearArticles) {
    Open();
    // Set after Open, which would have put it back to the plan.
    state_.bElevation = kTrue;
    state_.strCabinetsCatalog = QStringLiteral("DEMO");
    DragTo(200, 150);
    // The worktops are taken away before the article is placed and laid again after it. The view
    // is then exported with 2 as its last number, where the plan has 1.
    ExpectInOrder({Worktops(0), Placing(-1), Worktops(1),
                   QStringLiteral("Scene.FileExportImage(7, \"%1\", 653, 407, \"\", False, 75, 2)")
                       .arg(Image("PLAN.BMP"))});
    // Asked for exactly once in the drop.
    EXPECT_EQ(linearArticles_, QStringList{QStringLiteral("DEMO")});
}

TEST_F(ArticlePlacingTest, PlacedObjectGetsRoomColoursOrWorktopFinish) {
    // The type is what the object answers for info 32 and the family what it answers for its other
    // info. Expected calls may stand anywhere in the log; absent ones must not be there at all.
    struct Case {
        const char* name;
        const char* type;
        const char* family;
        const char* childFamily;
        QStringList expected;
        QStringList absent;
    };
    // The text still has both places open: the colour is filled in first, then the number of the
    // info to set.
    const QString set = QStringLiteral("Scene.ObjectSetInfo(7, 50, \"%1\", %2)");
    const QString finish = QStringLiteral("Scene.ObjectModifyFinishesConfig(7, %1, 1, 3, -1)");
    // Doors, windows and floors get their colour under both 163 and 164, a wall under 164 alone. A
    // worktop gets the finish itself, and a unit passes it on to a worktop found among its
    // children.
    const Case cases[] = {
        {"door", "1", "", "", {set.arg("255128000").arg(163), set.arg("255128000").arg(164)}, {}},
        {"window", "2", "", "", {set.arg("255128000").arg(163), set.arg("255128000").arg(164)}, {}},
        {"wall", "7", "", "", {set.arg("000255000").arg(164)}, {set.arg("000255000").arg(163)}},
        {"floor",
         "3",
         "SOL",
         "",
         {set.arg("000000255").arg(163), set.arg("000000255").arg(164)},
         {}},
        {"worktop", "3", "PDT", "", {finish.arg(50)}, {finish.arg(61)}},
        {"unit with a worktop below", "3", "MEU", "PDT", {finish.arg(61)}, {finish.arg(50)}},
        {"plain unit", "3", "MEU", "MEU", {}, {finish.arg(50), finish.arg(61)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // The lowest byte is red, and the engine's text holds red, green and blue as three digits
        // each. 33023 is 0x0080FF, so red 255, green 128 and blue 0 give "255128000"; 0xFF0000
        // gives "000000255".
        state_.lColourApertures = 33023;
        state_.lColourWalls = 0x00FF00;
        state_.lColourFloor = 0xFF0000;
        state_.strWorktopFamilyCode = QStringLiteral("PDT");
        // The id of the placed object, 50, sends the dressing to the answers below.
        fake_.Answer(QStringLiteral("Scene.EditPlaceObjectPixel"), int32_t(50));
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"),
                         [&c](const std::vector<Value>& args) {
                             const int32_t id = std::get<int32_t>(args[1]);
                             const int32_t info = std::get<int32_t>(args[2]);
                             // Object 50 answers with the case's type, and its children answer
                             // "3". Other infos ask for the family: the case's for 50, the child's
                             // for 61 and "MEU" for the rest.
                             if (info == 32)
                                 return Value(QString::fromLatin1(id == 50 ? c.type : "3"));
                             return Value(QString::fromLatin1(id == 50   ? c.family
                                                              : id == 61 ? c.childFamily
                                                                         : "MEU"));
                         });
        // Two children, the worktop one two levels down.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetChildrenNb"),
                         [](const std::vector<Value>&) { return Value(int32_t(2)); });
        // The second child is 61 and the other 60, whoever the parent is. This tree has no bottom,
        // so the search for a worktop needs a limit of its own; the plain unit, where nothing
        // matches, would otherwise never end.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetChildId"),
                         [](const std::vector<Value>& args) {
                             return Value(int32_t(std::get<int32_t>(args[2]) == 2 ? 61 : 60));
                         });
        DragTo(200, 150);
        for (const QString& line : c.expected) {
            EXPECT_GE(fake_.IndexOf(line), 0) << line.toStdString();
        }
        for (const QString& line : c.absent) {
            EXPECT_EQ(fake_.IndexOf(line), -1) << line.toStdString();
        }
        // In the cases that expect a finish or nothing, no colour may be set on an object. The
        // empty list is tested first, because the second half reads its first entry.
        if (c.expected.isEmpty() || c.expected[0].contains(QLatin1String("Modify"))) {
            EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")).isEmpty());
        }
        placing_.reset();
    }
}

// Nothing placed: no object is touched, but the worktops and the view are done again.
TEST_F(ArticlePlacingTest, NothingPlacedStillRefreshesWorktopsAndView) {
    Open();
    // An id of -1 means that the engine placed nothing.
    fake_.Answer(QStringLiteral("Scene.EditPlaceObjectPixel"), int32_t(-1));
    DragTo(200, 150);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectGetInfo")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectModifyFinishesConfig")).isEmpty());
    ExpectInOrder({Placing(-1), Worktops(1),
                   QStringLiteral("Scene.FileExportImage(7, \"%1\", 653, 407, \"\", False, 75, 1)")
                       .arg(Image("PLAN.BMP"))});
    // The document counts as changed even so, as the worktops have been laid again.
    EXPECT_EQ(state_.bModified, kTrue);
}

// An outline that could not be exported paints nothing, and the gesture still ends.
TEST_F(ArticlePlacingTest, MissingPicturesPaintNothing) {
    Open();
    const QImage before = WorkSpace()->Picture();
    // The export fails, so there is no outline to load.
    fake_.Answer(QStringLiteral("Scene.FileExportCatalogOutlineImage"), false);
    Press(Qt::LeftButton, QPointF(20, 20));
    Move(Over(300, 200));
    // A second move must not try to take away an outline that was never painted: combining it with
    // the picture would leave marks.
    Move(Over(310, 210));
    EXPECT_EQ(WorkSpace()->Picture(), before);
    // Five pixels left of the work space, so this release ends the drag without a drop.
    Release(Qt::LeftButton, Over(-5, 200));
    EXPECT_EQ(WorkSpace()->Picture(), before);
    EXPECT_EQ(state_.iPreviewDrag, 0);

    // The view and the overlay not written either: the work space keeps its picture.
    fake_.Answer(QStringLiteral("Scene.FileExportImage"), false);
    fake_.Answer(QStringLiteral("Scene.FileExportSelectionImage"), false);
    fake_.Answer(QStringLiteral("Scene.FileExportCatalogOutlineImage"), false);
    // This time the drop counts and the article is placed, but neither the view nor the overlay
    // can be loaded afterwards.
    DragTo(200, 150);
    EXPECT_EQ(WorkSpace()->Picture(), before);
    EXPECT_EQ(state_.iPreviewDrag, 0);
}

// ---- The pointers ---------------------------------------------------------------------------

TEST_F(ArticlePlacingTest, PointersComeFromTheInstallationPictures) {
    // Black, white and a see-through colour.
    QImage picture(32, 32, QImage::Format_RGB32);
    // The magenta ground stands for the colour that has to become see-through; row 3 is black and
    // row 4 white, the two colours that stay.
    picture.fill(qRgb(255, 0, 255));
    for (int i = 0; i < 32; ++i) {
        picture.setPixel(i, 3, qRgb(0, 0, 0));
        picture.setPixel(i, 4, qRgb(255, 255, 255));
    }
    // Only 102 and 104 are written. The closed hand and the wall in the plan find their pictures,
    // the other two pointers do not.
    ASSERT_TRUE(picture.save(state_.installFolder + QStringLiteral("/cursor102.bmp"), "BMP"));
    ASSERT_TRUE(picture.save(state_.installFolder + QStringLiteral("/cursor104.bmp"), "BMP"));
    const struct {
        dovrelia::PanelCursor id;
        bool present;
        QPoint hotSpot;
    } cases[] = {{dovrelia::PanelCursor::OpenHand, false, {}},
                 {dovrelia::PanelCursor::ClosedHand, true, {8, 10}},
                 {dovrelia::PanelCursor::WallElevation, false, {}},
                 {dovrelia::PanelCursor::WallPlan, true, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.id));
        const QCursor cursor = dovrelia::MakePanelCursor(state_, c.id);
        if (!c.present) {
            // Without its picture a pointer falls back to the arrow, which has no pixels to look
            // at.
            EXPECT_EQ(cursor.shape(), Qt::ArrowCursor);
            continue;
        }
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), c.hotSpot);
        // Converted to a format with alpha, so that solid and see-through pixels can be told
        // apart.
        const QImage shown = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(32, 32));
        EXPECT_EQ(shown.pixel(5, 3), qRgba(0, 0, 0, 255));
        EXPECT_EQ(shown.pixel(5, 4), qRgba(255, 255, 255, 255));
        // Row 10 lies in the magenta ground, so nothing of it may show.
        EXPECT_EQ(qAlpha(shown.pixel(5, 10)), 0);
    }
}

TEST_F(ArticlePlacingTest, DragShowsTheClosedHandAndEndsWithTheOpenOne) {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Written before Open, so the picture is in place before the panel needs a pointer.
    ASSERT_TRUE(picture.save(state_.installFolder + QStringLiteral("/cursor102.bmp"), "BMP"));
    Open();
    EXPECT_EQ(Preview()->cursor().shape(), Qt::ArrowCursor); // no picture for 101
    Press(Qt::LeftButton, QPointF(20, 20));
    // The closed hand is set on the window as well as on the preview, since the mouse leaves the
    // preview during a drag.
    EXPECT_EQ(placing_->host.Window().cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(Preview()->cursor().shape(), Qt::BitmapCursor);
    // Released outside the work space. The window goes back to its arrow, and the preview shows
    // one too because the picture of the open hand is missing.
    Release(Qt::LeftButton, Over(-5, -5));
    EXPECT_EQ(placing_->host.Window().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Preview()->cursor().shape(), Qt::ArrowCursor);
}

// ---- The placing with no window ---------------------------------------------------------------

// The same block 12 of DEMO with no window: the state alone, on a work space of 653 x 407.
class ArticlePlacingPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(
            QStringLiteral("Catalog.TableGetLineInfo"), [](const std::vector<Value>& args) {
                const int32_t table = std::get<int32_t>(args[1]);
                const int32_t line = std::get<int32_t>(args[3]);
                const int32_t column = std::get<int32_t>(args[4]);
                // The block's two values are 1 and 2100 here, different from the panel's tests;
                // the placing call carries them as "2100, 1".
                if (table == 2) return Value(QString::fromLatin1(column == 5 ? "1" : "2100"));
                static const char* const lines[][5] = {{"MB1P450", "", "450", "580", "720"},
                                                       {"MB1P500", "G", "500", "580", "720"},
                                                       {"MB1P600", "L", "600", "560", "x"},
                                                       {"MH1P300", "D", "300", "330", "720"}};
                if (line < 1 || line > 4 || column < 1 || column > 5) return Value(QString());
                return Value(QString::fromLatin1(lines[line - 1][column - 1]));
            });
        // What Open does for the panel is set straight in the state: the plan of the placing step,
        // block 12 of DEMO and the worktop to lay.
        state_.lStep = 2;
        state_.lViewKind = 0;
        state_.iWorkSpaceWidth = 653;
        state_.iWorkSpaceHeight = 407;
        state_.strTreeCatalog = QStringLiteral("DEMO");
        state_.strWorktopsCatalog = QStringLiteral("PLANS");
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = 3;
        state_.lBlockRank = 12;
        // From here on the log holds the calls of the test alone, and most tests compare it whole.
        fake_.ClearLog();
    }
    QString Image(const char* file) const {
        return state_.sessionImageFolder + QLatin1Char('/') + QLatin1String(file);
    }
    QString Worktops(int place) const {
        return QStringLiteral("Scene.EditPlaceLinearObject(7, \"PLANS\", \"PT-38\", \"3\", %1)")
            .arg(place);
    }
};

// The index has to lie from 0 to count - 1, and the text must not be exactly one space. Two spaces
// or an empty text still count as an article, so the text is compared as it is and not trimmed.
TEST_F(ArticlePlacingPresenterTest, OnlyALineInTheListThatIsNotTheSeparatorIsAnArticle) {
    struct Case {
        int index, count;
        const char* text;
        bool listed;
    } const cases[] = {{0, 4, "MB1P450", true},  {3, 4, "MH1P300 D", true}, {1, 4, " ", false},
                       {1, 4, "  ", true},       {1, 4, "", true},          {-1, 4, "", false},
                       {4, 4, "MB1P450", false}, {0, 0, "MB1P450", false}};
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::ArticleListed(c.index, c.count, QString::fromLatin1(c.text)), c.listed)
            << c.index << " of " << c.count << " '" << c.text << "'";
}

// Each column of the line, in order, into the state's article; the handing letter gives the
// type.
TEST_F(ArticlePlacingPresenterTest, TheChosenLineBecomesTheStatesArticle) {
    struct Case {
        int index;
        const char* ref;
        const char* handing;
        int32_t handingType;
        const char* height;
    } const cases[] = {{0, "MB1P450", "", 0, "720"},
                       {1, "MB1P500", "G", 1, "720"},
                       {2, "MB1P600", "L", 1, "x"},
                       {3, "MH1P300", "D", 2, "720"},
                       {9, "", "", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        fake_.ClearLog();
        dovrelia::ReadArticleLine(state_, c.index);
        QStringList expected;
        for (int column = 1; column <= 5; ++column)
            expected << QStringLiteral("Catalog.TableGetLineInfo(7, 3, 12, %1, %2)")
                            .arg(c.index + 1)
                            .arg(column);
        EXPECT_EQ(fake_.Log(), expected);
        EXPECT_EQ(state_.strArticleRef, QString::fromLatin1(c.ref));
        EXPECT_EQ(state_.strArticleHanding, QString::fromLatin1(c.handing));
        EXPECT_EQ(state_.lHandingType, c.handingType);
        EXPECT_EQ(state_.strArticleHeight, QString::fromLatin1(c.height));
    }
}

// The preview export names the article in the real 3D view at the size given; a stale preview
// goes first, so that a failed export shows nothing.
TEST_F(ArticlePlacingPresenterTest, ThePreviewIsExportedAfterTheStaleOneIsRemoved) {
    // The fourth line, MH1P300 with the letter D, which gives the 2 after the reference in the
    // call below.
    dovrelia::ReadArticleLine(state_, 3);
    const QString path = Image("PREVIEW.JPG");
    // Stands for the preview of an article chosen earlier.
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(path, "JPG"));
    fake_.ClearLog();
    fake_.Answer(QStringLiteral("Scene.FileExportCatalogImage"), false);
    dovrelia::ExportArticlePreview(state_, path, QSize(230, 160));
    EXPECT_EQ(fake_.Log(),
              QStringList{
                  QStringLiteral("Scene.FileExportCatalogImage(7, \"DEMO\", \"MH1P300\", 2, 1, 4, "
                                 "\"%1\", 230, 160, \"\", False, 75, 1)")
                      .arg(path)});
    // The old file is gone although the export failed; had it stayed, the preview would show the
    // wrong article.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ArticlePlacingPresenterTest, PreviewPositionsAreTakenToTheWorkSpace) {
    // The screen's own scale is asked for and not taken as 15, so the test holds on other screens
    // too.
    const double tx = dovrelia::ScreenTwipsPerPixelX();
    const double ty = dovrelia::ScreenTwipsPerPixelY();
    const QRect preview(9000, 6000, 3450, 2400);
    const QRect workSpace(150, 600, 9795, 6105);
    const QPointF at = dovrelia::PreviewToWorkSpace(QPointF(10, 20), preview, workSpace);
    // A preview pixel counts 15 twips and the result is divided by the screen's scale. At 15 twips
    // a pixel, x is (9000 - 150 + 150) / 15 = 600 and y is (6000 - 600 + 300) / 15 = 380.
    EXPECT_DOUBLE_EQ(at.x(), (9000 - 150 + 10 * 15) / tx);
    EXPECT_DOUBLE_EQ(at.y(), (6000 - 600 + 20 * 15) / ty);
    // Above and left of the work space: negative positions.
    const QPointF before = dovrelia::PreviewToWorkSpace(QPointF(0, 0), workSpace, preview);
    EXPECT_LT(before.x(), 0);
    EXPECT_LT(before.y(), 0);
    EXPECT_EQ(dovrelia::ScreenPixels(QSize(3450, 2400)),
              QSize(qRound(3450 / tx), qRound(2400 / ty)));
}

// The outline's offset counts from the work space's centre; a turn is 45 degrees, clockwise
// taking them away.
TEST_F(ArticlePlacingPresenterTest, TheOutlineIsOffsetFromTheCentreAndTurnsByAnEighth) {
    // The centre of 653 x 407 is (326.5, 203.5), so this point gives -126.5 and -53.5; the halves
    // are kept in the state.
    dovrelia::SetOutlineOffset(state_, QPointF(200, 150));
    EXPECT_FLOAT_EQ(state_.outlineOffsetX, 200 - 326.5f);
    EXPECT_FLOAT_EQ(state_.outlineOffsetY, 150 - 203.5f);
    EXPECT_EQ(dovrelia::TurnedAngle(180, true), 135);
    EXPECT_EQ(dovrelia::TurnedAngle(180, false), 225);
    // The angle runs on below 0 and is not brought round to 315.
    EXPECT_EQ(dovrelia::TurnedAngle(0, true), -45);
    EXPECT_TRUE(fake_.Log().isEmpty());
}

// The outline is exported at the state's angle and the work space's size; without an article
// nothing is asked and the picture already there is kept.
TEST_F(ArticlePlacingPresenterTest, TheOutlineIsExportedOnlyForAnArticle) {
    const QString path = Image("DDOUTLINE.BMP");
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(path, "BMP"));
    // No article has been read yet, so the reference is empty: the call returns before it removes
    // the file or asks the engine.
    dovrelia::ExportArticleOutline(state_, path);
    EXPECT_TRUE(fake_.Log().isEmpty());
    EXPECT_TRUE(QFile::exists(path));

    // The third line has "x" for its height and the letter L, which gives the handing type 1.
    dovrelia::ReadArticleLine(state_, 2);
    state_.outlineAngle = 135;
    fake_.ClearLog();
    fake_.Answer(QStringLiteral("Scene.FileExportCatalogOutlineImage"), false);
    dovrelia::ExportArticleOutline(state_, path);
    // A height that is no number counts 0.
    EXPECT_EQ(fake_.Log(),
              QStringList{QStringLiteral("Scene.FileExportCatalogOutlineImage(7, \"DEMO\", "
                                         "\"MB1P600\", 1, 600, 560, 0, 135, 0, \"%1\", 653, 407)")
                              .arg(path)});
    // With an article the old outline is removed before the export, so a failed one leaves no file
    // behind.
    EXPECT_FALSE(QFile::exists(path));
}

// Both edges are left out: x from 1 to 652 and y from 1 to 406 count, measured by the work-space
// size in the state.
TEST_F(ArticlePlacingPresenterTest, OnlyADropInsideTheWorkSpacesEdgesCounts) {
    struct Case {
        QPoint drop;
        bool inside;
    } const cases[] = {{{200, 150}, true},  {{1, 1}, true},    {{652, 406}, true},
                       {{0, 150}, false},   {{200, 0}, false}, {{653, 150}, false},
                       {{200, 407}, false}, {{-5, -5}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::DropsOnWorkSpace(state_, c.drop), c.inside)
            << c.drop.x() << ", " << c.drop.y();
}

// The calls of a drop: the block's altitude, the worktops taken away in the elevation, the
// article placed (without collision under Ctrl) and the worktops laid again; the linear
// articles are asked for only in the placing step's elevation. Without an article only the
// altitude and the taking away are done.
TEST_F(ArticlePlacingPresenterTest, ADropPlacesTheArticleBetweenTheWorktops) {
    // The last three columns say whether the worktops are taken away first, whether the article is
    // placed, and what PlaceArticle returns, which is whether the linear articles have to be laid
    // again.
    struct Case {
        const char* name;
        int32_t step, viewKind;
        bool elevation, article, ctrl;
        bool removed, placed, relaid;
    } const cases[] = {
        {"plan", 2, 0, false, true, false, false, true, false},
        {"plan with Ctrl", 2, 0, false, true, true, false, true, false},
        {"elevation", 2, 0, true, true, false, true, true, true},
        {"elevation flag in the perspective", 3, 4, true, true, false, false, true, false},
        {"elevation flag in the room step", 0, 0, true, true, false, true, true, false},
        {"no article", 2, 0, false, false, false, false, false, false},
        {"no article in the elevation", 2, 0, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.lStep = c.step;
        state_.lViewKind = c.viewKind;
        state_.bElevation = c.elevation ? kTrue : kFalse;
        // The pass before may have left an article in the state, and the cases without one need it
        // empty.
        state_.strArticleRef.clear();
        if (c.article) dovrelia::ReadArticleLine(state_, 1);
        // An angle other than the usual 180, to show that the placing call takes it from the
        // state.
        state_.outlineAngle = 225;
        fake_.ClearLog();
        // With nothing placed there is no object to dress, so the log holds only the calls of the
        // drop itself.
        fake_.Answer(QStringLiteral("Scene.EditPlaceObjectPixel"), int32_t(-1));
        EXPECT_EQ(dovrelia::PlaceArticle(state_, 200, 150, c.ctrl), c.relaid);
        // The two reads of the block's line come first in each case, even without an article.
        QStringList expected = {QStringLiteral("Catalog.TableGetLineInfo(7, 2, 0, 12, 5)"),
                                QStringLiteral("Catalog.TableGetLineInfo(7, 2, 0, 12, 6)")};
        if (c.removed) expected << Worktops(0);
        // Laying the worktops goes with the placing: in the elevation without an article they are
        // taken away and not laid again.
        if (c.placed)
            expected << QStringLiteral("Scene.EditPlaceObjectPixel(7, \"DEMO\", \"MB1P500\", 1, "
                                       "500, 580, 720, 653, 407, 200, 150, 2100, 1, 225, 0, %1, 0)")
                            .arg(c.ctrl ? 0 : -1)
                     << Worktops(1);
        EXPECT_EQ(fake_.Log(), expected);
    }
}

// A placed object that the engine answers is dressed before the worktops are laid again; an
// empty worktop family dresses no worktop and reads no children.
TEST_F(ArticlePlacingPresenterTest, APlacedObjectIsDressedBeforeTheWorktops) {
    dovrelia::ReadArticleLine(state_, 0);
    state_.lColourWalls = 0x00FF00;
    // The fake also answers an empty family for the object. Comparing the two alone would take the
    // wall for a worktop, so an empty code has to be ruled out first.
    state_.strWorktopFamilyCode.clear();
    fake_.Answer(QStringLiteral("Scene.EditPlaceObjectPixel"), int32_t(50));
    // Type "7" for info 32 makes the object a wall, which gets its colour under 164 alone.
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [](const std::vector<Value>& args) {
        return Value(QString::fromLatin1(std::get<int32_t>(args[2]) == 32 ? "7" : ""));
    });
    fake_.ClearLog();
    // False because this is the plan, where the linear articles are left as they are.
    EXPECT_FALSE(dovrelia::PlaceArticle(state_, 10, 20, false));
    const QStringList log = fake_.Log();
    ASSERT_GE(log.size(), 4);
    // Skips the two reads of the block's line and the placing call. What is left shows the colour
    // set before the worktops are laid, and no question about children.
    EXPECT_EQ(log.mid(3),
              QStringList({QStringLiteral("Scene.ObjectGetInfo(7, 50, 32)"),
                           QStringLiteral("Scene.ObjectSetInfo(7, 50, \"000255000\", 164)"),
                           QStringLiteral("Scene.ObjectGetInfo(7, 50, 175)"), Worktops(1)}))
        << log.join('\n').toStdString();
}

// The view exported after a drop: the plan (anti-aliased more in the placing step's
// elevation) or the perspective; no other view.
TEST_F(ArticlePlacingPresenterTest, TheViewAfterADropIsThePlanOrThePerspective) {
    // View kind 0 gives the plan and 4 the perspective; others give an empty file name, which
    // means no export. The plan gets 2 only when step 2 and the elevation come together: in step 0
    // the flag changes nothing.
    struct Case {
        int32_t step, viewKind;
        bool elevation;
        const char* file;
        int antiAliasing;
    } const cases[] = {{2, 0, false, "PLAN.BMP", 1}, {2, 0, true, "PLAN.BMP", 2},
                       {0, 0, true, "PLAN.BMP", 1},  {3, 4, false, "PERS.JPG", 2},
                       {3, 4, true, "PERS.JPG", 2},  {2, 1, false, "", 2},
                       {3, 5, false, "", 2}};
    for (const Case& c : cases) {
        state_.lStep = c.step;
        state_.lViewKind = c.viewKind;
        state_.bElevation = c.elevation ? kTrue : kFalse;
        const dovrelia::DropView view = dovrelia::ViewAfterDrop(state_);
        EXPECT_EQ(view.file, QString::fromLatin1(c.file)) << c.step << c.viewKind << c.elevation;
        // Without a file the second value has no use, so the 2 in those rows is not compared.
        if (!view.file.isEmpty()) {
            EXPECT_EQ(view.antiAliasing, c.antiAliasing);
        }
    }
}

// The view and the overlay are exported at the work space's size, each stale file removed.
TEST_F(ArticlePlacingPresenterTest, TheViewAndTheOverlayAreExportedAfterTheStaleFiles) {
    const QString view = Image("PLAN.BMP");
    const QString overlay = Image("SELIMAGE.BMP");
    // Both files exist beforehand, so their absence at the end shows that the exports removed
    // them.
    for (const QString& path : {view, overlay})
        ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(path, "BMP"));
    // Both exports are refused, so no new file takes the place of the removed ones.
    fake_.Answer(QStringLiteral("Scene.FileExportImage"), false);
    fake_.Answer(QStringLiteral("Scene.FileExportSelectionImage"), false);
    dovrelia::ExportDropView(state_, view, 2);
    dovrelia::ExportSelectionOverlay(state_, overlay);
    // The 2 handed to ExportDropView comes out as the last argument of the view's export; the
    // overlay's export has no such argument.
    EXPECT_EQ(
        fake_.Log(),
        QStringList(
            {QStringLiteral("Scene.FileExportImage(7, \"%1\", 653, 407, \"\", "
                            "False, 75, 2)")
                 .arg(view),
             QStringLiteral("Scene.FileExportSelectionImage(7, \"%1\", 653, 407)").arg(overlay)}));
    EXPECT_FALSE(QFile::exists(view));
    EXPECT_FALSE(QFile::exists(overlay));
}

} // namespace
