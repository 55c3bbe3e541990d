#pragma once
// The main window's "Статистика отключений" command: the statistics window
// over the register's database, opened on the register's interval.

#include <QIcon>
#include <QString>

class QWidget;
class TFOracleBase;

// Menu text and tool button hint of the command.
QString StatisticsCommandText();

// The tool button's glyph: three bars, drawn in code like the other glyphs.
QIcon StatisticsIcon();

// Computes the statistics for the register's interval by RES over all pages
// and shows the window modally.
void ShowStatisticsWindow(QWidget* parent, TFOracleBase& base, const QString& intervalCaption);
