/*
 * Supplies the statistics command's menu text and its drawn tool button icon. It also opens the
 * statistics window on the session's interval, computing the figures before the window is shown.
 */
#include "statistics/forms/statistics_command.h"

#include "session/session_state.h"
#include "db/oracle_base.h"
#include "platform/ui/dialog_service.h"
#include "statistics/forms/statistics_form.h"

#include <QPainter>
#include <QPixmap>

QString StatisticsCommandText() { return QStringLiteral("Статистика отключений"); }

QIcon StatisticsIcon()
{
    // On a transparent 20×20 pixmap a base line is drawn at y = 18, and three 4-pixel-wide bars of
    // heights 7, 14 and 10 rise from it.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(2, 18, 18, 18);
    const struct {
        int x, height;
        QColor colour;
    } bars[] = {{3, 7, QColor(79, 129, 189)}, {8, 14, QColor(192, 80, 77)}, {13, 10, QColor(155, 187, 89)}};
    for (const auto& bar : bars) painter.fillRect(bar.x, 18 - bar.height, 4, bar.height, bar.colour);
    return QIcon(pixmap);
}

void ShowStatisticsWindow(QWidget* parent, TFOracleBase& base, const QString& intervalCaption)
{
    const SessionState& state = session();
    TStatisticsForm form(base.ADatabase, state.IntervalStart, state.IntervalEnd, intervalCaption, parent);
    // The figures are computed before the window is shown. If the read fails, the error is
    // reported and the window still opens, without figures.
    form.Calculate();
    dialogs().showModal(form);
}
