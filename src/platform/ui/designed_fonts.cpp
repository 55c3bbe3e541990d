#include "platform/ui/designed_fonts.h"

#include <QApplication>

namespace {

const QString kDialogFace = QStringLiteral("MS Sans Serif");
constexpr int kDialogPointSize = 8;

}  // namespace

const QList<FontSubstitute>& DesignedFontSubstitutes()
{
    // Carlito is the free face nearest to the bitmap "MS Sans Serif" at 11
    // pixels (average Latin width 5.5 against 5.7, line height 13 against 13);
    // DejaVu Sans, the usual fallback, is 6.8 wide.  The Liberation faces are
    // drawn on the metrics of Arial, Times New Roman and Courier New.
    static const QStringList sans{QStringLiteral("Carlito"), QStringLiteral("PT Sans"),
                                  QStringLiteral("Liberation Sans")};
    static const QStringList arial{QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    static const QStringList times{QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")};
    static const QStringList courier{QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")};
    static const QList<FontSubstitute> substitutes{
        {kDialogFace, sans},
        {QStringLiteral("MS Shell Dlg"), sans},
        {QStringLiteral("MS Shell Dlg 2"), sans},
        {QStringLiteral("Microsoft Sans Serif"), sans},
        {QStringLiteral("Arial"), arial},
        {QStringLiteral("Arial Cyr"), arial},
        {QStringLiteral("Times New Roman"), times},
        {QStringLiteral("Times New Roman Cyr"), times},
        {QStringLiteral("Courier New"), courier},
        {QStringLiteral("Courier New Cyr"), courier},
    };
    return substitutes;
}

void InstallDesignedFontSubstitutes()
{
    for (const FontSubstitute& substitute : DesignedFontSubstitutes()) {
        QFont::removeSubstitutions(substitute.designed);
        QFont::insertSubstitutions(substitute.designed, substitute.replacements);
    }
}

QFont DesignedDialogFont()
{
    QFont font(kDialogFace);
    font.setPointSize(kDialogPointSize);
    return font;
}

void UseDesignedFonts()
{
    InstallDesignedFontSubstitutes();
    QApplication::setFont(DesignedDialogFont());
}
