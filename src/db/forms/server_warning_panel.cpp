#include "db/forms/server_warning_panel.h"

#include "db/oracle_base.h"

#include <QLabel>
#include <QMainWindow>
#include <QSizePolicy>
#include <QStatusBar>
#include <QToolBar>
#include <memory>

namespace {

QLabel* makePanelLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lServerWarning"));
    // One line across the whole window: a tool bar gives a word-wrapped
    // label only its narrow preferred width and cuts the rest.
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setTextFormat(Qt::PlainText);  // server names come from sdku.ini
    // A style sheet, not the palette: the tool bar's style paints over a
    // palette's background.
    label->setStyleSheet(QStringLiteral("QLabel { background-color: #c00000; color: white; padding: 4px; }"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

void InstallServerWarning(TFOracleBase& base, QMainWindow& window)
{
    auto* bar = new QToolBar(&window);
    bar->setObjectName(QStringLiteral("tbServerWarning"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    QLabel* panel = makePanelLabel(bar);
    bar->addWidget(panel);
    window.addToolBar(Qt::TopToolBarArea, bar);

    // The warning goes to the panel and its first line to the status line;
    // with no warning, the status line tells what the background is doing
    // for the servers (a copy to the reserve).
    struct Texts {
        QString warning, activity;
    };
    auto texts = std::make_shared<Texts>();
    auto refresh = [&window, bar, panel, texts] {
        const QString& warning = texts->warning;
        panel->setText(warning);
        panel->setToolTip(warning);
        bar->setVisible(!warning.isEmpty());
        const QString line = warning.isEmpty() ? texts->activity : warning.section(QLatin1Char('\n'), 0, 0);
        // The status line exists only once there was something to say.
        if (line.isEmpty() && !window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) return;
        QStatusBar* status = window.statusBar();
        status->setObjectName(QStringLiteral("sbServerWarning"));
        status->showMessage(line);
        status->setVisible(!line.isEmpty());
    };
    texts->warning = base.ServerWarning();
    texts->activity = base.ServerActivity();
    refresh();
    QObject::connect(&base, &TFOracleBase::ServerWarningChanged, bar, [texts, refresh](const QString& text) {
        texts->warning = text;
        refresh();
    });
    QObject::connect(&base, &TFOracleBase::ServerActivityChanged, bar, [texts, refresh](const QString& text) {
        texts->activity = text;
        refresh();
    });
}
