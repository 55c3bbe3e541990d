/*
 * Rectangle arithmetic for placing dialogs: one function moves a window onto the pointer when
 * there are several monitors, the other shrinks and moves it into the bounding box of all
 * monitors, whose corner is fixed at the origin.
 */
#include "platform/window_placement.h"

#include <algorithm>

ScreenRect PlaceNearPointer(ScreenRect window, int pointerX, int pointerY, int monitorCount)
{
    if (monitorCount < 2) return window;
    // Example: left 100, width 400 and pointer x 50 lies outside, so left becomes 50 - 200 = -150;
    // FitIntoDesktop can later pull it back to 0.
    if (pointerX < window.left || pointerX > window.left + window.width) window.left = pointerX - window.width / 2;
    if (pointerY < window.top || pointerY > window.top + window.height) window.top = pointerY - window.height / 2;
    return window;
}

ScreenRect FitIntoDesktop(ScreenRect window, const std::vector<ScreenRect>& monitors)
{
    // Starting at 0 keeps the box anchored at the origin, so a monitor lying entirely left of or
    // above it adds nothing.
    int right = 0;
    int bottom = 0;
    for (const ScreenRect& monitor : monitors) {
        right = std::max(right, monitor.left + monitor.width);
        bottom = std::max(bottom, monitor.top + monitor.height);
    }
    // Shrinking first lets the moves below fit the whole window.
    if (right < window.width) window.width = right;
    if (bottom < window.height) window.height = bottom;
    if (window.left + window.width > right) window.left = right - window.width;
    if (window.top + window.height > bottom) window.top = bottom - window.height;
    // The left and top checks come last, so when both edges cannot hold, the left or top edge
    // stays on screen.
    if (window.left < 0) window.left = 0;
    if (window.top < 0) window.top = 0;
    return window;
}
