/*
 * Builds the delete command's confirmation text from the current grid row, choosing the extra
 * column and its prefix by page.
 */
#include "editing/delete_question.h"

QString DeleteQuestion(int page, const std::function<QString(int column)>& cell)
{
    struct Extra {
        const char16_t* prefix;
        int column;
    };
    // Pages 0 to 5.
    static const Extra kExtra[] = {{u"РЭС ", 3}, {u"ПС ", 4}, {u"ПС ", 3}, {u"ПС ", 3}, {u"РЭС ", 3}, {u"ПС ", 3}};
    // Any page outside 0 to 5 uses page 0's entry, so the index stays inside the table.
    const Extra& extra = kExtra[page >= 0 && page < 6 ? page : 0];

    QString question = QStringLiteral("Вы уверены, что хотите удалить эту запись?\n\n");
    question += cell(1) + QLatin1Char(' ') + cell(2) + QStringLiteral("   ");
    question += QString::fromUtf16(extra.prefix) + cell(extra.column);
    return question.left(kDeleteQuestionLimit);
}
