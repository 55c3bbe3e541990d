/*
 * Builds and shows the database message dialog: a sunken panel with a read-only memo for the main
 * text, a row with OK and a details toggle, and a details panel below the buttons that exists only
 * while it is open. SetMessage stores both texts and sets the caption, the icon and whether the
 * toggle is visible. btDopClick creates or deletes the details panel, and fitHeight then sizes the
 * dialog so it ends at the lowest panel. InstallOraMessageDialog registers a handler so that each
 * message becomes one modal dialog on the application's thread.
 */
#include "db/forms/error_ora_form.h"

#include "session/session_state.h"
#include "platform/ui/dialog_service.h"
#include "platform/ui/window_placement_qt.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Fixed pixel geometry instead of a layout. With the details closed the dialog is 348 wide and 97
// + 41 = 138 high.
constexpr int kClientWidth = 348;
constexpr int kFirstPanelHeight = 97;
constexpr int kButtonPanelHeight = 41;
constexpr int kDetailsGap = 1;

// btDopClick swaps the toggle between these two captions as the panel opens and closes.
const QString kDetailsClosedCaption = QStringLiteral("Дополнительно  >>");
const QString kDetailsOpenCaption = QStringLiteral("Дополнительно  <<");

// The memo shows CR LF line ends as plain line breaks.
QString displayText(QString text)
{
    // CR LF is replaced first and then any lone CR; in the other order each CR LF would become two
    // breaks. For example, "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QPlainTextEdit* makeMemo(QWidget* parent, const QString& objectName)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(objectName);
    memo->setReadOnly(true);
    // The layout is installed on the parent panel, so the memo fills it with a 2-pixel margin. A
    // panel can take only one such layout.
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(memo);
    return memo;
}

}  // namespace

QString OraMessageCaption(OraMessageKind kind)
{
    // Custom leaves the switch and gets the application title, and so does any value outside the
    // enum.
    switch (kind) {
        case OraMessageKind::Warning:
            return QStringLiteral("Предупреждение");
        case OraMessageKind::Error:
            return QStringLiteral("Ошибка");
        case OraMessageKind::Information:
            return QStringLiteral("Информация");
        case OraMessageKind::Confirmation:
            return QStringLiteral("Подтверждение");
        case OraMessageKind::Custom:
            break;
    }
    return kApplicationTitle;
}

QIcon OraMessageIcon(OraMessageKind kind)
{
    QStyle* style = QApplication::style();
    // Custom, and any value not listed, gives a null QIcon.
    switch (kind) {
        case OraMessageKind::Warning:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case OraMessageKind::Error:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case OraMessageKind::Information:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
        case OraMessageKind::Confirmation:
            return style->standardIcon(QStyle::SP_MessageBoxQuestion);
        case OraMessageKind::Custom:
            break;
    }
    return {};
}

TErrorOraForm::TErrorOraForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ErrorOraForm"));
    setProperty("helpContext", 62900);

    // pnFirst is at the top; pnButton sits right below it at y 97; both span the full client
    // width.
    pnFirst = new QFrame(this);
    pnFirst->setObjectName(QStringLiteral("pnFirst"));
    pnFirst->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnFirst->setGeometry(0, 0, kClientWidth, kFirstPanelHeight);
    mmFirst = makeMemo(pnFirst, QStringLiteral("mmFirst"));

    pnButton = new QFrame(this);
    pnButton->setObjectName(QStringLiteral("pnButton"));
    pnButton->setGeometry(0, kFirstPanelHeight, kClientWidth, kButtonPanelHeight);
    btOk = new QPushButton(QStringLiteral("OK"), pnButton);
    btOk->setObjectName(QStringLiteral("btOk"));
    // OK is the default button, so Enter accepts the dialog.
    btOk->setDefault(true);
    btDop = new QPushButton(kDetailsClosedCaption, pnButton);
    btDop->setObjectName(QStringLiteral("btDop"));
    auto* buttons = new QHBoxLayout(pnButton);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btDop);

    // OK accepts, while the close button or Escape rejects; ShowOraMessageDialog does not look at
    // which of the two happened.
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btDop, &QPushButton::clicked, this, [this] { btDopClick(); });
    fitHeight();
}

void TErrorOraForm::SetMessage(const QString& mainText, const QString& details, OraMessageKind kind)
{
    mainText_ = mainText;
    details_ = details;
    setWindowTitle(OraMessageCaption(kind));
    setWindowIcon(OraMessageIcon(kind));
    // With empty details the toggle stays hidden, so the details can then be opened only by
    // calling btDopClick directly.
    btDop->setVisible(!details.isEmpty());
    // details_ is only stored here; it reaches a memo only when the panel opens.
    mmFirst->setPlainText(displayText(mainText));
}

void TErrorOraForm::btDopClick()
{
    // Deleting the panel also deletes its child memo, so both pointers are reset. DetailsOpen
    // depends on pnDetails being null.
    if (pnDetails) {
        btDop->setText(kDetailsClosedCaption);
        delete pnDetails;
        pnDetails = nullptr;
        mmDetails = nullptr;
    } else {
        btDop->setText(kDetailsOpenCaption);
        pnDetails = new QFrame(this);
        pnDetails->setObjectName(QStringLiteral("pnDetails"));
        // Worked example: the button panel ends at 137, so the details panel starts at 137 + 1 + 1
        // = 139. It copies pnFirst's x, width and height, so it spans 139 to 235 and fitHeight
        // makes the dialog 236 high.
        pnDetails->setGeometry(pnFirst->x(), pnButton->geometry().bottom() + 1 + kDetailsGap, pnFirst->width(),
                               pnFirst->height());
        mmDetails = makeMemo(pnDetails, QStringLiteral("mmDetails"));
        mmDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QPalette palette = mmDetails->palette();
        // The details memo is painted in the dialog's window colour instead of the usual
        // text-field base colour.
        palette.setColor(QPalette::Base, this->palette().color(QPalette::Window));
        mmDetails->setPalette(palette);
        mmDetails->setPlainText(displayText(details_));
        // The dialog may already be visible, and a child added to a visible widget stays hidden
        // until it is shown explicitly.
        pnDetails->show();
    }
    fitHeight();
}

void TErrorOraForm::fitHeight()
{
    // setFixedSize also stops the user from resizing the dialog; only the toggle changes its
    // height.
    const int bottom = pnDetails ? pnDetails->geometry().bottom() + 1 : pnButton->geometry().bottom() + 1;
    setFixedSize(kClientWidth, bottom);
}

void TErrorOraForm::showEvent(QShowEvent* event)
{
    // The placement helpers run after the base handling on every show, in the order shown.
    QDialog::showEvent(event);
    PlaceNearPointer(this);
    FitIntoDesktop(this);
}

void ShowOraMessageDialog(const QString& mainText, const QString& details, OraMessageKind kind)
{
    // The dialog is a stack object, so it lives only for the modal show and is destroyed when the
    // function returns.
    TErrorOraForm form;
    form.SetMessage(mainText, details, kind);
    dialogs().showModal(form);
}

void InstallOraMessageDialog()
{
    SetOraMessageHandler([](const QString& mainText, const QString& details, OraMessageKind kind) {
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object the message is dropped. On the application's thread the
        // dialog is shown directly, because a blocking queued call from that same thread would
        // deadlock.
        if (!app) return;
        if (QThread::currentThread() == app->thread()) {
            ShowOraMessageDialog(mainText, details, kind);
            return;
        }
        // From another thread the call is queued to the application's thread and the caller blocks
        // until the dialog closes. The texts are captured by value.
        QMetaObject::invokeMethod(
            app, [=] { ShowOraMessageDialog(mainText, details, kind); }, Qt::BlockingQueuedConnection);
    });
}
