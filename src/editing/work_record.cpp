/*
 * Defines the single working record and the helpers that cut stored texts into line lists, show
 * them in the register grids with blanks for "#", and clear the record.
 */
#include "editing/work_record.h"

#include <algorithm>

Undersupply WorkRecord;

std::array<QString, kTextLineCount> SplitTextLines(const QString& text)
{
    std::array<QString, kTextLineCount> lines;
    QString rest = text;
    for (int i = 0; i < kTextLineCount; ++i) {
        const qsizetype cut = rest.indexOf(QLatin1Char('#'));
        // Example: «A##B#» gives «A» only: after the first cut the rest «#B#» begins with "#", and
        // nothing further is taken.
        if (cut <= 0) break;  // no "#" left, or the rest begins with one
        if (i == kTextLineCount - 1) {
            // Example: «a#b#c#d#e#f#» gives a, b, c, d and «e#f#»; «a#b#c#d#e» leaves line five
            // empty, as its rest has no "#".
            lines[i] = rest;
            break;
        }
        lines[i] = rest.left(cut);
        rest = rest.mid(cut + 1);
    }
    return lines;
}

TextLines SplitTextLinesBounded(const QString& text)
{
    const auto lines = SplitTextLines(text);
    TextLines bounded;
    for (int i = 0; i < kTextLineCount; ++i) bounded[i] = lines[i];
    return bounded;
}

QString DisplayTextForm(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('#'));
    // Text without "#" is returned as it is, with no copy built.
    if (first < 0) return text;
    // One pass into a new string (the register shows thousands of them).
    QString shown(text.size(), Qt::Uninitialized);
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* to = reinterpret_cast<char16_t*>(shown.data());
    std::copy_n(from, first, to);
    // Characters before the first "#" are copied in bulk; from there each "#" becomes a blank, and
    // the length stays the same.
    for (qsizetype i = first; i < text.size(); ++i) to[i] = from[i] == u'#' ? u' ' : from[i];
    return shown;
}

void ClearRecord(Undersupply& record)
{
    record.DateOff = 0;
    record.TimeOff = 0;
    record.DateOn = 0;
    record.TimeOn = 0;
    record.PowerNotGiven = 0;
    record.ResName.clear();
    record.ResGroupName.clear();
    record.SenderName.clear();
    for (TextLines* lines :
         {&record.PodstLines, &record.RpTpLines, &record.FiderLines, &record.RegionLines, &record.ReasonLines})
        for (auto& line : *lines) line.clear();
}

bool TransferRecordCore(const QString& command, Undersupply& record)
{
    if (command == QLatin1String("clearrecord")) {
        ClearRecord(record);
        return true;
    }
    return false;
}
