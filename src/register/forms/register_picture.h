#pragma once
// The picture shown right of the grid on each register page, drawn by the
// program: a pylon with a broken line for the line pages, a transformer for
// the transformer pages, bus bars for the bus-section page.

#include <QPixmap>

QPixmap RegisterPicture(int species, int size = 160);
