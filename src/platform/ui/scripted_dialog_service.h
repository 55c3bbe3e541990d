#pragma once
// A dialog service for tests: the test states, in order, the prompts it
// expects and the answers to give.  A prompt that was not expected next (other
// kind, caption or text) is recorded as a failure and answered safely
// (Cancel/No, no text, no file, no printing, form rejected) so that the code
// under test does not hang.  The library knows nothing of the test framework:
// tests/support/scripted_dialogs.h turns failures() and allConsumed() into
// test failures.

#include "platform/ui/dialog_service.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

enum class PromptKind { Message, Input, OpenFile, SaveFile, Print, Modal };

QString promptKindName(PromptKind kind);

// One prompt as the code under test raised it.
struct DialogPrompt {
    PromptKind kind = PromptKind::Message;
    QString caption;
    QString text;  // message text, input prompt, or the form's object or class name
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons;
    MessageButton defaultButton = MessageButton::NoButton;
    QString initial;  // input's initial text, file dialog's folder or path
    QString filter;   // file dialog's filter
    bool expected = false;
};

class ScriptedDialogService final : public DialogService {
public:
    enum class Match { Exact, Contains, Any };

    struct Expectation {
        PromptKind kind = PromptKind::Message;
        QString caption;
        Match captionMatch = Match::Exact;
        QString text;
        Match textMatch = Match::Exact;
        MessageButton button = MessageButton::Ok;
        std::optional<QString> inputAnswer;
        QString path;
        QString fileType;  // the save dialog's chosen type
        bool printAccepted = false;
        std::function<void(QPrinter&)> preparePrinter;
        std::function<int(QDialog&)> modal;
    };

    // Message box with exactly this caption and text, answered with button
    // (NoButton: Esc on a Yes/No question).
    void expectMessage(const QString& caption, const QString& text, MessageButton answer);
    void expectMessageContaining(const QString& caption, const QString& fragment, MessageButton answer);
    // Input box; nothing means the user cancelled.
    void expectInput(const QString& caption, const QString& prompt, std::optional<QString> answer);
    // File dialogs with any caption; an empty path means cancelled.  The save
    // dialog answers type as the chosen type when given, else the filter's first.
    void expectOpenFile(const QString& path);
    void expectSaveFile(const QString& path, const QString& type = {});
    // Print dialog; preparePrinter may set the printer up (e.g. print to a PDF file).
    void expectPrint(bool accept, std::function<void(QPrinter&)> preparePrinter = {});
    // A form shown modally, named by its object name or class name.  The form
    // is shown (not modally), handed to the callback to be filled in and
    // closed, and the callback's return value is the result of the show.
    void expectModal(const QString& formObjectNameOrClassName, std::function<int(QDialog&)> callback);
    void expect(Expectation expectation);

    bool allConsumed() const { return expected_.empty(); }
    QStringList pending() const;  // descriptions of the expectations not met yet
    QStringList failures() const { return failures_; }
    const std::vector<DialogPrompt>& history() const { return history_; }
    void clearFailures() { failures_.clear(); }

    MessageButton message(QWidget* parent, const QString& caption, const QString& text, MessageIcon icon,
                          MessageButtons buttons, MessageButton defaultButton = MessageButton::NoButton) override;
    std::optional<QString> inputText(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& initial) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& initialPath, const QString& filter,
                         QString* selectedFilter = nullptr) override;
    bool printDialog(QWidget* parent, QPrinter& printer) override;
    int showModal(QDialog& form) override;

private:
    // Records the prompt and takes the next expectation when it matches.
    std::optional<Expectation> take(DialogPrompt prompt);

    std::deque<Expectation> expected_;
    std::vector<DialogPrompt> history_;
    QStringList failures_;
};
