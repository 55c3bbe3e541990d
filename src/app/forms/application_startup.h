#pragma once
// The program's start-up and exit: application title, the database module
// before any window, the main window (whose creation runs the login), the
// dialogs, the event loop, and at the end the windows before the module.

#include "app/forms/main_form.h"

class QApplication;

// Makes the per-user folder (created and seeded on first use) the current
// directory, so that the start folder is that folder; says why when it cannot.
bool EnterPerUserStartFolder();

// Runs the program; returns the exit code of the event loop.
int RunApplication(QApplication& app, MainFormEnvironment environment = {});
