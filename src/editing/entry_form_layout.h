#pragma once
// How the entry form lays itself out for a species: the texts of the column
// labels and of the RES label, and which of the lower columns and lists are
// usable.  The first three columns and the amount field are always usable.

#include <QString>

struct EntryFormLayout {
    QString label21;        // over RichEdit1
    QString label22;        // over RichEdit2
    QString label1;         // over RichEdit3
    QString label24;        // over RichEdit4
    QString label12;        // beside Edit1
    bool panel24 = true;    // RichEdit4's column
    bool panel25 = true;    // RichEdit5's column
    bool groupList = true;  // ComboBox1 and Edit1
    bool resList = true;    // ComboBox2
};

// The layout of a species; species outside 0 to 5 get that of species 0.
EntryFormLayout EntryFormLayoutFor(int species);

// The text Label24 gets back at every activation before the layout is applied.
inline const QString kRegionLabel = QStringLiteral("Район погашения");
