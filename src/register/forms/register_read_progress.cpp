/*
 * Implements the delayed progress display. The constructor starts a clock, and each row count
 * passes through show, which stays silent for the first kShowAfterMs. After that it sets the wait
 * cursor once, then rewrites the bottom panel and repaints the window at most once every
 * kRepaintEveryMs.
 */
#include "register/forms/register_read_progress.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

QString ReadProgressText(bool written, qint64 rows)
{
    return (written ? QStringLiteral("Чтение таблицы: записано строк ")
                    : QStringLiteral("Чтение таблицы: получено строк ")) +
           QString::number(rows);
}

RegisterReadProgress::RegisterReadProgress(QLabel* bottomPanel, QWidget* window)
    : bottomPanel_(bottomPanel), window_(window)
{
    clock_.start();
}

RegisterReadProgress::~RegisterReadProgress()
{
    // The cursor is restored only when show set it, so the override stack stays balanced.
    if (shown_) QApplication::restoreOverrideCursor();
}

void RegisterReadProgress::rowsFetched(qint64 rows) { show(ReadProgressText(false, rows)); }

void RegisterReadProgress::rowsWritten(qint64 rows) { show(ReadProgressText(true, rows)); }

void RegisterReadProgress::show(const QString& text)
{
    const qint64 now = clock_.elapsed();
    if (now < kShowAfterMs) return;
    if (!shown_) {
        shown_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (now - lastPaintMs_ < kRepaintEveryMs) {
        return;
    }
    lastPaintMs_ = now;
    // A null panel or a hidden window skips only that step; the timing still advances.
    if (bottomPanel_) bottomPanel_->setText(text);
    if (window_ && window_->isVisible()) window_->repaint();
}
