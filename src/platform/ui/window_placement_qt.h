#pragma once
// Window placement applied to real windows: the monitors are the screens Qt
// knows, the pointer is the cursor position, and a window's bounds are its
// frame.

class QWidget;

void PlaceNearPointer(QWidget* window);
void FitIntoDesktop(QWidget* window);
