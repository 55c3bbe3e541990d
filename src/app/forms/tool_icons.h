#pragma once
// The glyphs of the main window's tool buttons and the program icon, drawn
// in code so that they look the same on every desktop.

#include <QIcon>
#include <QImage>

enum class ToolIcon {
    Program,
    Interval,           // SpeedButton2_1
    FactsInInterval,    // SpeedButton2_3
    NotOnInInterval,    // SpeedButton2_4
    NotOnNow,           // SpeedButton2_7
    NameSelection,      // SpeedButton2_2
    GeneralSelection,   // SpeedButton2_5
    ExcelExport,        // SpeedButton2_6
    Print,              // SpeedButton1
    FaultDistance,      // SpeedButton5
    MailImport,         // SpeedButton2
    EditRecord,         // SpeedButton3_1
    AddRecord,          // SpeedButton3_2
    DeleteRecord,       // SpeedButton3_3
    Structure,          // SpeedButton4_1
    History,            // SpeedButtonHistory
};

QIcon toolIcon(ToolIcon icon);

// The same glyph drawn at any size (size by size pixels), for the icon files
// of an installation.
QImage toolIconImage(ToolIcon icon, int size);
