#pragma once
// A one-line label that never asks its window for the width of its text: a
// text wider than the label ends in "…" and the whole text becomes the
// label's tooltip.  text() still returns the whole text.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // The text as the label shows it at its present width.
    QString shownText() const;

    // The whole text is the preferred width; the least is none at all.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateToolTip();
};
