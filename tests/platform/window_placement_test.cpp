// Placement of dialogs near the pointer and inside the desktop.

#include "platform/window_placement.h"

#include "platform/ui/window_placement_qt.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <ostream>

// Lets gtest print a ScreenRect as (left, top, width, height) when an EXPECT_EQ on rectangles
// fails, instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const ScreenRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ")";
}

namespace {

// One row of the pointer table: the window's rectangle, the pointer at x, y, the number of
// monitors and the rectangle expected back; why is printed when the row fails.
struct PointerCase {
    const char* why;
    ScreenRect window;
    int x, y, monitors;
    ScreenRect expected;
};

TEST(WindowPlacement, PlaceNearPointer)
{
    // A window is left alone when there is one monitor or the pointer lies inside it, edges
    // included (x 400 = 100 + 300 counts as inside). Otherwise it is centred on the pointer along
    // each axis the pointer is outside: width 301 at x 2500 gives left 2500 - 301 / 2 = 2350,
    // height 201 at y 900 gives top 900 - 100 = 800, and y 99 gives top -1.
    const PointerCase cases[] = {
        {"one monitor: never moves", {100, 100, 300, 200}, 2000, 900, 1, {100, 100, 300, 200}},
        {"pointer inside", {100, 100, 300, 200}, 250, 150, 2, {100, 100, 300, 200}},
        {"pointer on the left and top edges", {100, 100, 300, 200}, 100, 100, 2, {100, 100, 300, 200}},
        {"pointer on the right and bottom edges", {100, 100, 300, 200}, 400, 300, 2, {100, 100, 300, 200}},
        {"pointer right of the window", {100, 100, 301, 200}, 2500, 150, 2, {2350, 100, 301, 200}},
        {"pointer below the window", {100, 100, 300, 201}, 150, 900, 2, {100, 800, 300, 201}},
        {"pointer outside on both axes", {100, 100, 300, 200}, 2500, 900, 3, {2350, 800, 300, 200}},
        {"pointer on a monitor left of the primary", {100, 100, 300, 200}, -1000, 150, 2, {-1150, 100, 300, 200}},
        {"pointer above", {100, 100, 300, 200}, 200, 99, 2, {100, -1, 300, 200}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceNearPointer(c.window, c.x, c.y, c.monitors), c.expected) << c.why;
}

// One row of the desktop table: a window, the monitors as rectangles, and the rectangle expected
// back.
struct FitCase {
    const char* why;
    ScreenRect window;
    std::vector<ScreenRect> monitors;
    ScreenRect expected;
};

TEST(WindowPlacement, FitIntoDesktop)
{
    const std::vector<ScreenRect> one = {{0, 0, 1920, 1080}};
    const std::vector<ScreenRect> leftOfPrimary = {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}};
    const std::vector<ScreenRect> rightOfPrimary = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    // The desktop's left and top bounds stay at 0 even when a monitor lies at negative
    // coordinates, so -1000 moves to 0 and -150 to 0. The right bound reaches the far monitor's
    // right edge: 1920 + 1280 = 3200, so a window 400 wide lands at 2800. The bottom bound is the
    // largest monitor bottom, 1080, so a window ending at 1000 stays put over a monitor ending at
    // 824. A window larger than the desktop is cut to it: 2500 becomes 1920.
    const FitCase cases[] = {
        {"inside: unchanged", {100, 100, 400, 300}, one, {100, 100, 400, 300}},
        {"past the right and bottom edges", {1800, 1000, 400, 300}, one, {1520, 780, 400, 300}},
        {"wider than the desktop", {100, 0, 2500, 500}, one, {0, 0, 1920, 500}},
        {"taller than the desktop", {0, 50, 300, 2000}, one, {0, 0, 300, 1080}},
        {"on a monitor left of the primary", {-1000, 100, 800, 600}, leftOfPrimary, {0, 100, 800, 600}},
        {"above the primary", {100, -150, 400, 300}, rightOfPrimary, {100, 0, 400, 300}},
        {"the desktop reaches the second monitor's right edge",
         {3000, 100, 400, 300},
         rightOfPrimary,
         {2800, 100, 400, 300}},
        {"bottom edge is the largest of all monitors", {3000, 900, 200, 100}, rightOfPrimary, {3000, 900, 200, 100}},
    };
    for (const auto& c : cases) EXPECT_EQ(FitIntoDesktop(c.window, c.monitors), c.expected) << c.why;
}

// Runs both placements on a real widget against the union of all screen geometries, checking only
// what holds for any screen layout and pointer position.
TEST(WindowPlacement, QtWindowIsFittedIntoTheScreens)
{
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens()) desktop = desktop.united(screen->geometry());
    // Without at least one non-empty screen, the bounds checked below would mean nothing.
    ASSERT_FALSE(desktop.isEmpty());

    QWidget window;
    window.setGeometry(desktop.right() + 500, desktop.bottom() + 500, 200, 100);
    PlaceNearPointer(&window);
    // With one screen the widget must keep its position; with more, where it goes depends on the
    // pointer, so the position is not checked.
    if (QGuiApplication::screens().size() < 2)
        EXPECT_EQ(window.pos(), QPoint(desktop.right() + 500, desktop.bottom() + 500));
    FitIntoDesktop(&window);
    EXPECT_EQ(window.frameGeometry().size(), QSize(200, 100));
    EXPECT_LE(window.frameGeometry().right(), desktop.right());
    EXPECT_LE(window.frameGeometry().bottom(), desktop.bottom());
    EXPECT_GE(window.frameGeometry().left(), 0);
    EXPECT_GE(window.frameGeometry().top(), 0);

    window.setGeometry(-300, -300, desktop.right() + 1000, 50);
    FitIntoDesktop(&window);
    // desktop.right() + 1 is the span from 0 to the desktop's right edge, because QRect::right()
    // is left + width - 1.
    EXPECT_EQ(window.frameGeometry(), QRect(0, 0, desktop.right() + 1, 50));
}

}  // namespace
