/*
 * Applies the platform placement rules to Qt windows: each function reads the window's frame as a
 * ScreenRect, passes it to the platform function of the same name with the cursor position and
 * screen count or every screen's geometry, and writes the result back as frame bounds. A null
 * window is ignored.
 */
#include "platform/ui/window_placement_qt.h"

#include "platform/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

ScreenRect frameRect(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    return {frame.left(), frame.top(), frame.width(), frame.height()};
}

// Sets the frame bounds; the client area keeps the frame's margins.
void setFrameRect(QWidget& window, const ScreenRect& bounds)
{
    const ScreenRect old = frameRect(window);
    if (bounds == old) return;
    if (bounds.width != old.width || bounds.height != old.height) {
        // resize() sets the client size, so the frame margins are subtracted: a 300x200 frame
        // around a 280x170 client gives margins 20x30, so 400x300 bounds resize the client to
        // 380x270.
        const QSize margins = window.frameGeometry().size() - window.geometry().size();
        window.resize(bounds.width - margins.width(), bounds.height - margins.height());
    }
    window.move(bounds.left, bounds.top);
}

}  // namespace

void PlaceNearPointer(QWidget* window)
{
    if (!window) return;
    const QPoint pointer = QCursor::pos();
    const auto monitorCount = static_cast<int>(QGuiApplication::screens().size());
    setFrameRect(*window, PlaceNearPointer(frameRect(*window), pointer.x(), pointer.y(), monitorCount));
}

void FitIntoDesktop(QWidget* window)
{
    if (!window) return;
    std::vector<ScreenRect> monitors;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect bounds = screen->geometry();
        monitors.push_back({bounds.left(), bounds.top(), bounds.width(), bounds.height()});
    }
    setFrameRect(*window, FitIntoDesktop(frameRect(*window), monitors));
}
