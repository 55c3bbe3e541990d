#pragma once
// The multi-line text fields of the entry form: plain text shown as lines,
// a vertical scroll bar, Courier New 9 pt.  Typing and pasting stop at a fixed
// number of characters (a line break counts as one); a loaded text longer
// than that is shown whole and may only shrink.

#include <QStringList>
#include <QTextEdit>

class LimitedTextEdit : public QTextEdit {
    Q_OBJECT

public:
    static constexpr int kDefaultLimit = 500;

    explicit LimitedTextEdit(QWidget* parent = nullptr, int maxLength = kDefaultLimit);

    int maxLength() const { return maxLength_; }
    // The lines as shown (none when empty).
    QStringList lines() const;
    // Appends loaded lines after the ones already there, whole.
    void appendLines(const QStringList& lines);

private:
    void enforceLimit();

    int maxLength_;
    bool enforcing_ = false;
    QString accepted_;  // the text after the last change, within the limit
};
