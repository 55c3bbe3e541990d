/*
 * Records each prompt raised by the code under test and answers it from a queue of expectations
 * filled in advance by the expect methods. Every override builds a DialogPrompt and hands it to
 * take, which compares it with the front expectation alone. On a match take pops and returns that
 * expectation; otherwise it appends a failure text and leaves the queue as it is. Each prompt,
 * matched or not, is appended to history with its expected flag set. When take returns nothing,
 * each override falls back to a fixed answer.
 */
#include "platform/ui/scripted_dialog_service.h"

#include <QDialog>

namespace {

// Any accepts every actual text; Contains accepts when the wanted text occurs anywhere in the
// actual one.
bool matches(const QString& actual, const QString& wanted, ScriptedDialogService::Match match)
{
    switch (match) {
        case ScriptedDialogService::Match::Exact:
            return actual == wanted;
        case ScriptedDialogService::Match::Contains:
            return actual.contains(wanted);
        case ScriptedDialogService::Match::Any:
            return true;
    }
    return false;
}

QString describe(const DialogPrompt& prompt)
{
    return QStringLiteral("%1 «%2»: «%3»").arg(promptKindName(prompt.kind), prompt.caption, prompt.text);
}

QString describe(const ScriptedDialogService::Expectation& expectation)
{
    using Match = ScriptedDialogService::Match;
    // A caption that matches anything shows as (any), and a Contains text is marked as a fragment,
    // so a failure text tells which rule was in force.
    const QString caption = expectation.captionMatch == Match::Any ? QStringLiteral("(any)")
                                                                   : QStringLiteral("«%1»").arg(expectation.caption);
    QString text = QStringLiteral("«%1»").arg(expectation.text);
    if (expectation.textMatch == Match::Contains) text = QStringLiteral("containing ") + text;
    if (expectation.textMatch == Match::Any) text = QStringLiteral("(any)");
    return QStringLiteral("%1 %2: %3").arg(promptKindName(expectation.kind), caption, text);
}

// The four named buttons print by name; NoButton and any other value print as NoButton.
QString buttonName(MessageButton button)
{
    switch (button) {
        case MessageButton::Ok:
            return QStringLiteral("Ok");
        case MessageButton::Cancel:
            return QStringLiteral("Cancel");
        case MessageButton::Yes:
            return QStringLiteral("Yes");
        case MessageButton::No:
            return QStringLiteral("No");
        case MessageButton::NoButton:
            break;
    }
    return QStringLiteral("NoButton");
}

}  // namespace

QString promptKindName(PromptKind kind)
{
    switch (kind) {
        case PromptKind::Message:
            return QStringLiteral("message");
        case PromptKind::Input:
            return QStringLiteral("input");
        case PromptKind::OpenFile:
            return QStringLiteral("open file");
        case PromptKind::SaveFile:
            return QStringLiteral("save file");
        case PromptKind::Print:
            return QStringLiteral("print");
        case PromptKind::Modal:
            return QStringLiteral("modal form");
    }
    return {};
}

// Appends at the back: expectations are met strictly in the order they were stated.
void ScriptedDialogService::expect(Expectation expectation) { expected_.push_back(std::move(expectation)); }

namespace {

ScriptedDialogService::Expectation expectation(PromptKind kind, const QString& caption, const QString& text,
                                               ScriptedDialogService::Match textMatch)
{
    // The caption must match exactly, the default of captionMatch; callers loosen it where needed.
    ScriptedDialogService::Expectation e;
    e.kind = kind;
    e.caption = caption;
    e.text = text;
    e.textMatch = textMatch;
    return e;
}

// File and print dialogs are told apart by their kind alone.
ScriptedDialogService::Expectation anyDialogOf(PromptKind kind)
{
    auto e = expectation(kind, {}, {}, ScriptedDialogService::Match::Any);
    e.captionMatch = ScriptedDialogService::Match::Any;
    return e;
}

}  // namespace

void ScriptedDialogService::expectMessage(const QString& caption, const QString& text, MessageButton answer)
{
    auto e = expectation(PromptKind::Message, caption, text, Match::Exact);
    e.button = answer;
    expect(std::move(e));
}

void ScriptedDialogService::expectMessageContaining(const QString& caption, const QString& fragment,
                                                    MessageButton answer)
{
    // The fragment is searched for in the message text, while the caption still has to match
    // exactly.
    auto e = expectation(PromptKind::Message, caption, fragment, Match::Contains);
    e.button = answer;
    expect(std::move(e));
}

void ScriptedDialogService::expectInput(const QString& caption, const QString& prompt, std::optional<QString> answer)
{
    auto e = expectation(PromptKind::Input, caption, prompt, Match::Exact);
    // An empty optional makes inputText return nothing, as a cancelled box does.
    e.inputAnswer = std::move(answer);
    expect(std::move(e));
}

void ScriptedDialogService::expectOpenFile(const QString& path)
{
    auto e = anyDialogOf(PromptKind::OpenFile);
    e.path = path;
    expect(std::move(e));
}

void ScriptedDialogService::expectSaveFile(const QString& path, const QString& type)
{
    auto e = anyDialogOf(PromptKind::SaveFile);
    e.path = path;
    e.fileType = type;
    expect(std::move(e));
}

void ScriptedDialogService::expectPrint(bool accept, std::function<void(QPrinter&)> preparePrinter)
{
    auto e = anyDialogOf(PromptKind::Print);
    e.printAccepted = accept;
    e.preparePrinter = std::move(preparePrinter);
    expect(std::move(e));
}

void ScriptedDialogService::expectModal(const QString& formObjectNameOrClassName, std::function<int(QDialog&)> callback)
{
    // The name goes into text; take compares it with both the form's object name and its class
    // name, and captionMatch Any ignores the form's title.
    auto e = expectation(PromptKind::Modal, {}, formObjectNameOrClassName, Match::Exact);
    e.captionMatch = Match::Any;
    e.modal = std::move(callback);
    expect(std::move(e));
}

QStringList ScriptedDialogService::pending() const
{
    QStringList result;
    for (const Expectation& e : expected_) result << describe(e);
    return result;
}

std::optional<ScriptedDialogService::Expectation> ScriptedDialogService::take(DialogPrompt prompt)
{
    std::optional<Expectation> taken;
    if (expected_.empty()) {
        failures_ << QStringLiteral("Unexpected %1 (nothing more was expected)").arg(describe(prompt));
    } else {
        const Expectation& next = expected_.front();
        // For a modal form prompt.text holds the object name, or the class name when that is
        // empty, and prompt.initial the class name, so an expectation naming either one matches.
        const bool textMatches =
            prompt.kind == PromptKind::Modal
                ? matches(prompt.text, next.text, next.textMatch) || matches(prompt.initial, next.text, next.textMatch)
                : matches(prompt.text, next.text, next.textMatch);
        // Kind, caption and text must all match the front expectation. A mismatch never skips
        // ahead: the queue stays unchanged and the next prompt is compared with the same front
        // entry.
        if (next.kind == prompt.kind && matches(prompt.caption, next.caption, next.captionMatch) && textMatches) {
            taken = std::move(expected_.front());
            expected_.pop_front();
        } else {
            failures_ << QStringLiteral("Unexpected %1; expected %2").arg(describe(prompt), describe(next));
        }
    }
    // History receives every prompt, matched or not, with this flag telling which.
    prompt.expected = taken.has_value();
    history_.push_back(std::move(prompt));
    return taken;
}

MessageButton ScriptedDialogService::message(QWidget*, const QString& caption, const QString& text, MessageIcon icon,
                                             MessageButtons buttons, MessageButton defaultButton)
{
    // An empty button set is treated as Ok alone, so an Ok answer is accepted for such a box.
    if (buttons == MessageButtons()) buttons = MessageButton::Ok;
    DialogPrompt prompt;
    prompt.kind = PromptKind::Message;
    prompt.caption = caption;
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = buttons;
    prompt.defaultButton = defaultButton;
    const auto expectation = take(prompt);
    if (expectation) {
        // A scripted answer counts only when the box shows that button.
        if (buttons.testFlag(expectation->button)) return expectation->button;
        // NoButton plays Esc on a Yes/No question.
        if (expectation->button == MessageButton::NoButton && !buttons.testFlag(MessageButton::Cancel) &&
            (buttons.testFlag(MessageButton::Yes) || buttons.testFlag(MessageButton::No)))
            return MessageButton::NoButton;
        // For example, an answer of Yes to an Ok-only box ends up here: the mismatch is recorded
        // and the box gets the fallback answer below.
        failures_ << QStringLiteral("The answer %1 is not a button of message «%2»: «%3»")
                         .arg(buttonName(expectation->button), caption, text);
    }
    // The fallback serves unmatched prompts and unusable answers alike: Cancel when shown, else
    // No, else Ok; a Yes/No question therefore gets No.
    if (buttons.testFlag(MessageButton::Cancel)) return MessageButton::Cancel;
    if (buttons.testFlag(MessageButton::No)) return MessageButton::No;
    return MessageButton::Ok;
}

std::optional<QString> ScriptedDialogService::inputText(QWidget*, const QString& caption, const QString& prompt,
                                                        const QString& initial)
{
    DialogPrompt record;
    record.kind = PromptKind::Input;
    record.caption = caption;
    record.text = prompt;
    record.initial = initial;
    const auto expectation = take(record);
    // An unmatched input prompt returns nothing, as a cancelled box would.
    return expectation ? expectation->inputAnswer : std::nullopt;
}

QString ScriptedDialogService::openFileName(QWidget*, const QString& caption, const QString& folder,
                                            const QString& filter)
{
    DialogPrompt record;
    record.kind = PromptKind::OpenFile;
    record.caption = caption;
    record.initial = folder;
    record.filter = filter;
    const auto expectation = take(record);
    // An unmatched prompt returns an empty path, the same result as a cancelled dialog.
    return expectation ? expectation->path : QString();
}

QString ScriptedDialogService::saveFileName(QWidget*, const QString& caption, const QString& initialPath,
                                            const QString& filter, QString* selectedFilter)
{
    DialogPrompt record;
    record.kind = PromptKind::SaveFile;
    record.caption = caption;
    record.initial = initialPath;
    record.filter = filter;
    const auto expectation = take(record);
    // selectedFilter is written only for a matched prompt; with no scripted type it gets the
    // filter's text before the first ";;", e.g. "Excel (*.xls)" from "Excel (*.xls);;CSV (*.csv)".
    if (selectedFilter && expectation)
        *selectedFilter =
            expectation->fileType.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : expectation->fileType;
    return expectation ? expectation->path : QString();
}

bool ScriptedDialogService::printDialog(QWidget*, QPrinter& printer)
{
    DialogPrompt record;
    // A print prompt carries no caption or text, so only its kind is compared.
    record.kind = PromptKind::Print;
    const auto expectation = take(record);
    // When unmatched, the printer is left untouched and the caller is told not to print.
    if (!expectation) return false;
    if (expectation->preparePrinter) expectation->preparePrinter(printer);
    return expectation->printAccepted;
}

int ScriptedDialogService::showModal(QDialog& form)
{
    DialogPrompt record;
    record.kind = PromptKind::Modal;
    record.caption = form.windowTitle();
    record.initial = QString::fromLatin1(form.metaObject()->className());
    record.text = form.objectName().isEmpty() ? record.initial : form.objectName();
    const auto expectation = take(record);
    // An expectation without a callback is still consumed, and the form is rejected without being
    // shown.
    if (!expectation || !expectation->modal) return QDialog::Rejected;
    // Showing runs the form's show and activation handlers as a modal show would.
    form.show();
    const int result = expectation->modal(form);
    // The form is hidden only if the callback left it open, so nothing stays on screen once the
    // result is returned.
    if (form.isVisible()) form.hide();
    return result;
}
