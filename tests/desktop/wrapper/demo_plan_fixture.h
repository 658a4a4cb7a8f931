// What the desktop's tests that lay a room on the demo installation and work on its plan share:
// a template loaded and typed to a size, its walls turned round and the whole moved when asked,
// the room's inside read back from its walls, objects' plan boxes read as the window reads them,
// units put through the automation library as a script puts them, and the plan's mouse dragged
// from one pixel to another.
#pragma once

#include "desktop/app/main_form.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace dovreliatest {

// A plan box as the engine lays an object: from its put position, its width along its
// direction and its depth across.
struct PlanBox {
    double x = 0, y = 0, angle = 0, width = 0, depth = 0;
};

// The box's four corners.
inline std::vector<QPointF> Corners(const PlanBox& b) {
    const double a = b.angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
    std::vector<QPointF> corners;
    for (double u : {0.0, b.width})
        for (double v : {0.0, b.depth})
            corners.emplace_back(b.x + u * c - v * s, b.y + u * s + v * c);
    return corners;
}

inline QPointF Middle(const PlanBox& b) {
    QPointF m;
    for (const QPointF& c : Corners(b))
        m += c / 4;
    return m;
}

// Where a room is laid: its walls as stored or turned round, at the origin or moved.
struct RoomLayout {
    const char* name;
    bool otherWay;
    int dx, dy;
};
inline constexpr RoomLayout kRoomLayouts[] = {
    {"at the origin", false, 0, 0},
    {"walls laid the other way", true, 0, 0},
    {"off the origin", false, 20000, 15000},
    {"the other way, off the origin", true, -12000, 7000}};

class DemoPlanFixture : public DemoWindowFixture {
  protected:
    static constexpr int kPlacingStep = 2;

    auto& Scene() { return client_.Scene(); }
    int32_t Sid() const { return state_.lSessionId; }
    // A number of an object's information, read with either decimal mark.
    double Number(int32_t id, int32_t info) {
        QString t = Info(id, info).trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    }
    PlanBox BoxOf(int32_t id) {
        return PlanBox{Number(id, dovrelia::kInfoPosX), Number(id, dovrelia::kInfoPosY),
                       Number(id, dovrelia::kInfoDirection), Number(id, dovrelia::kInfoDimX),
                       Number(id, dovrelia::kInfoDimY)};
    }
    // The scene's objects of that type, in the scene's order.
    std::vector<int32_t> OfType(int type) {
        std::vector<int32_t> ids;
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            const QString t = Info(id, dovrelia::kInfoType).trimmed();
            if (!t.isEmpty() && t.toInt() == type) ids.push_back(id);
        }
        return ids;
    }

    // An article of that catalogue (its name without ".CAT") put at its catalogued size, as a
    // script puts it; its id, negative when none was put.
    int32_t Place(const char* catalog, const char* reference, double x, double y, double angle) {
        static const dovrelia::MethodSpec kPlaceObject{
            dovrelia::ObjectKind::Scene, "EditPlaceObject",
            "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Width:L Depth:L Height:L "
            "X:L Y:L Altitude:L AltitudeType:L OXYAngle:D Opened:L Percussion:B Pool:L",
            dovrelia::ValueKind::Long, -1};
        using dovrelia::Value;
        std::vector<Value> args{Value(Sid()),
                                Value(QString::fromLatin1(catalog) + QStringLiteral(".CAT")),
                                Value(QString::fromLatin1(reference)),
                                Value(int32_t(0)),
                                Value(int32_t(-1)),
                                Value(int32_t(-1)),
                                Value(int32_t(-1)),
                                Value(int32_t(std::lround(x))),
                                Value(int32_t(std::lround(y))),
                                Value(int32_t(-1)),
                                Value(int32_t(-1)),
                                Value(angle),
                                Value(int32_t(0)),
                                Value(false),
                                Value(int32_t(0))};
        return std::get<int32_t>(client_.Invoke(kPlaceObject, args));
    }

    // The work-space pixel showing that scene point.
    QPoint Pixel(QPointF at) {
        static const dovrelia::MethodSpec kPixelX{dovrelia::ObjectKind::Scene, "EditGetPixelX",
                                                  "SessionId:L ImageResX:L ImageResY:L SceneX:L",
                                                  dovrelia::ValueKind::Long, 0};
        static const dovrelia::MethodSpec kPixelY{dovrelia::ObjectKind::Scene, "EditGetPixelY",
                                                  "SessionId:L ImageResX:L ImageResY:L SceneY:L",
                                                  dovrelia::ValueKind::Long, 0};
        using dovrelia::Value;
        std::vector<Value> ax{Value(Sid()), Value(state_.iWorkSpaceWidth),
                              Value(state_.iWorkSpaceHeight), Value(int32_t(std::lround(at.x())))};
        std::vector<Value> ay{Value(Sid()), Value(state_.iWorkSpaceWidth),
                              Value(state_.iWorkSpaceHeight), Value(int32_t(std::lround(at.y())))};
        return QPoint(std::get<int32_t>(client_.Invoke(kPixelX, ax)),
                      std::get<int32_t>(client_.Invoke(kPixelY, ay)));
    }

    // The template loaded and typed to the room's size, its walls turned round when asked (each
    // from its end to its start, over the same footprint), everything moved by (dx, dy), nothing
    // left selected; the first wall as the template stored it in `stored` when asked.
    void LayRoom(const char* file, int width, int depth, bool otherWay, int dx, int dy,
                 PlanBox* stored = nullptr) {
        ASSERT_TRUE(Scene().FileLoad(Sid(), state_.installFolder + "/" + file));
        ASSERT_TRUE(Scene().SceneSetKeywordInfo(Sid(), QString::number(width),
                                                QStringLiteral("@Scene.Width()")));
        ASSERT_TRUE(Scene().SceneSetKeywordInfo(Sid(), QString::number(depth),
                                                QStringLiteral("@Scene.Depth()")));
        const std::vector<int32_t> walls = OfType(dovrelia::kTypeWall);
        ASSERT_FALSE(walls.empty());
        if (stored) *stored = BoxOf(walls.front());
        if (otherWay)
            for (int32_t wall : walls) {
                const PlanBox b = BoxOf(wall);
                const double a = b.angle * M_PI / 180;
                const double ex = b.x + b.width * std::cos(a) - b.depth * std::sin(a);
                const double ey = b.y + b.width * std::sin(a) + b.depth * std::cos(a);
                ASSERT_TRUE(Scene().ObjectSetInfo(Sid(), wall, QString::number(std::lround(ex)),
                                                  dovrelia::kInfoPosX));
                ASSERT_TRUE(Scene().ObjectSetInfo(Sid(), wall, QString::number(std::lround(ey)),
                                                  dovrelia::kInfoPosY));
                ASSERT_TRUE(Scene().ObjectSetInfo(Sid(), wall, QString::number(b.angle + 180),
                                                  dovrelia::kInfoDirection));
            }
        if (dx != 0 || dy != 0) {
            static const dovrelia::MethodSpec kSelectAll{dovrelia::ObjectKind::Scene,
                                                         "EditSelectAll", "SessionId:L",
                                                         dovrelia::ValueKind::Bool, 0};
            std::vector<dovrelia::Value> all{dovrelia::Value(Sid())};
            client_.Invoke(kSelectAll, all);
            ASSERT_TRUE(Scene().SelectionMove(Sid(), 0, 0, 0, 0, dx, dy, 0, 0, 0, 0));
        }
        Scene().SelectionSetList(Sid(), QString());
    }

    // The room's inside from its walls: x0_ .. y1_ (a side without a wall: the footprint of a
    // room of that size about (dx, dy)).
    void MeasureRoom(int width, int depth, int dx, int dy) {
        x0_ = -width / 2.0 + dx, y0_ = -depth / 2.0 + dy;
        x1_ = width / 2.0 + dx, y1_ = depth / 2.0 + dy;
        for (int32_t wall : OfType(dovrelia::kTypeWall)) {
            double bx0 = 1e18, by0 = 1e18, bx1 = -1e18, by1 = -1e18;
            for (const QPointF& c : Corners(BoxOf(wall))) {
                bx0 = std::min(bx0, c.x()), bx1 = std::max(bx1, c.x());
                by0 = std::min(by0, c.y()), by1 = std::max(by1, c.y());
            }
            const double mx = (bx0 + bx1) / 2 - dx, my = (by0 + by1) / 2 - dy;
            if (bx1 - bx0 > by1 - by0)
                (my > 0 ? y1_ : y0_) = my > 0 ? by0 : by1;
            else
                (mx > 0 ? x1_ : x0_) = mx > 0 ? bx0 : bx1;
        }
    }

    // The left button pressed on the plan at pixel `from`, dragged to `to` and released there
    // with those keys held.
    void DragOnPlan(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        QWidget* work = window_->WorkSpace();
        auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                        Qt::KeyboardModifiers k) {
            QMouseEvent event(type, QPointF(at), work->mapToGlobal(QPointF(at)), button, held, k);
            QApplication::sendEvent(work, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from, {});
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (from + to) / 2, {});
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to, {});
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to, keys);
    }

    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0; // the room's inside
};

} // namespace dovreliatest
