#pragma once
// The database error dialog: the main text in a read-only memo, "OK", and
// "Дополнительно  >>" that opens (and closes again) a panel with the details.

#include "db/ora_message.h"

#include <QDialog>
#include <QIcon>
#include <QString>

class QFrame;
class QPlainTextEdit;
class QPushButton;

// Caption of each message kind (the application title for Custom).
QString OraMessageCaption(OraMessageKind kind);
// The system icon of each message kind (none for Custom).
QIcon OraMessageIcon(OraMessageKind kind);

class TErrorOraForm : public QDialog {
    Q_OBJECT

public:
    explicit TErrorOraForm(QWidget* parent = nullptr);

    // Caption, icon, main text and details; the details button is there only
    // when there are details.
    void SetMessage(const QString& mainText, const QString& details, OraMessageKind kind);
    const QString& MainText() const { return mainText_; }
    const QString& Details() const { return details_; }

    // Opens the details panel when it is closed, closes it when it is open.
    void btDopClick();
    bool DetailsOpen() const { return pnDetails != nullptr; }

    QFrame* pnFirst;
    QPlainTextEdit* mmFirst;
    QFrame* pnButton;
    QPushButton* btOk;
    QPushButton* btDop;
    // Exists only while the details are open.
    QFrame* pnDetails = nullptr;
    QPlainTextEdit* mmDetails = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitHeight();

    QString mainText_;
    QString details_;
};

// Shows the error dialog modally through the dialog service and destroys it
// when it closes.  Runs on the user-interface thread.
void ShowOraMessageDialog(const QString& mainText, const QString& details, OraMessageKind kind);

// Makes ShowOraMessage show the error dialog; a call from another thread is
// carried out on the user-interface thread and waits until the dialog closes.
void InstallOraMessageDialog();
