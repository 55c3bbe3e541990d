#pragma once
// What a long register read shows while it runs: once it has taken about
// half a second, a busy cursor and the rows read so far in the page's bottom
// panel, and the window painted anew five times a second.  Nothing is
// shown for a short read.  The window is painted directly, without running
// the event loop: no command can start in the middle of the read.

#include <QElapsedTimer>
#include <QString>

class QLabel;
class QWidget;

class RegisterReadProgress {
public:
    static constexpr qint64 kShowAfterMs = 500;
    static constexpr qint64 kRepaintEveryMs = 200;

    RegisterReadProgress(QLabel* bottomPanel, QWidget* window);
    ~RegisterReadProgress();  // the cursor as it was
    RegisterReadProgress(const RegisterReadProgress&) = delete;
    RegisterReadProgress& operator=(const RegisterReadProgress&) = delete;

    // Rows the database has delivered, and rows written into the grid.
    void rowsFetched(qint64 rows);
    void rowsWritten(qint64 rows);

    bool shown() const { return shown_; }

private:
    void show(const QString& text);

    QLabel* bottomPanel_;
    QWidget* window_;
    QElapsedTimer clock_;
    qint64 lastPaintMs_ = 0;
    bool shown_ = false;
};

// "Чтение таблицы: получено строк N" / "Чтение таблицы: записано строк N".
QString ReadProgressText(bool written, qint64 rows);
