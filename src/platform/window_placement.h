#pragma once
// Placement of dialogs on systems with several monitors, as plain arithmetic
// on screen rectangles (the Qt side is in ui/window_placement_qt.h).

#include <vector>

struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// With two or more monitors, moves the window so that the pointer lies in it
// when it lies outside (a pointer on the edge counts as inside): centred on
// the pointer along each axis where the pointer is outside.
ScreenRect PlaceNearPointer(ScreenRect window, int pointerX, int pointerY, int monitorCount);

// Shrinks and moves the window into the rectangle from (0, 0) to the largest
// right and bottom edges of all monitors.
ScreenRect FitIntoDesktop(ScreenRect window, const std::vector<ScreenRect>& monitors);
