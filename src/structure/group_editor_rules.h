#pragma once
// The group editor's decisions and texts that need no window: the prompts,
// the messages, the name checks and the adding of a named group or RES.

#include "structure/config_rec.h"

#include <QString>
#include <QStringList>
#include <optional>

class GroupEditorStore;

namespace group_editor {

// Captions of the message boxes.
inline const QString kErrorCaption = QStringLiteral("Ошибка");
inline const QString kConfirmCaption = QStringLiteral("Подтверждение");
inline const QString kWarningCaption = QStringLiteral("Предупреждение");

// Input boxes.
inline const QString kAddCaption = QStringLiteral("Добавить...");
inline const QString kRenameCaption = QStringLiteral("Изменение...");
inline const QString kRenamePrompt = QStringLiteral("Введите новое имя...");
// Prompt of the add box, also its proposed text: "Группа РЭС-ов :" or "РЭС :".
QString AddPrompt(int mode);

// Window caption and the left list's label.
QString WindowCaption(int mode, const QString& groupName);
QString LeftListLabel(int mode);

QString AlreadyExistsText(const QString& name);
QString InsertFailedText(const QString& name);
QString AlreadyListedText(const QString& name);
QString DeleteQuestion(const QString& text);
QString MembershipQuestion(int mode, const QString& text);
QString DeleteFailedText(const QString& text);
QString MoveFailedText(const QString& text);
QString RenameFailedText();
// A name of blanks only would leave a node without text in the tree.
QString EmptyNameText();

// The answer of an input box names nothing to store: cancelled, unchanged or
// blank.
bool IsNoNewName(const std::optional<QString>& answer, const QString& unchangedText);
bool IsBlankName(const QString& name);

// The longest name the register keeps: 15 characters for a group (mode 1),
// 12 for a RES (mode 2).  An outage keeps only that many of its group's and
// RES's names, and a longer name could not be found again when it is saved.
int NameCapacity(int mode);
QString TooLongNameText(int mode);
// Why a typed name cannot be stored (blank or too long); nothing when it can.
std::optional<QString> NameRefusal(int mode, const QString& name);

// The text with the Latin letters a to z turned to capitals (other letters,
// Cyrillic included, stay as they are).
QString UpperLatin(const QString& text);
// Whether a list text equals the name with its Latin letters in capitals.
bool ListHoldsName(const QStringList& listTexts, const QString& name);

enum class AddOutcome {
    Added,         // inserted; item holds the new record
    CountFailed,   // the count of existing names could not be read
    Exists,        // a row, maybe a deleted one, already bears the name
    IdFailed,      // no new identifier
    InsertFailed,  // the server refused the insert
};

struct AddResult {
    AddOutcome outcome = AddOutcome::CountFailed;
    TConfigRec item;
};

// Adds a group (mode 1) or RES (mode 2) of the name; current is the item the
// new RES takes its group from.
AddResult AddNamedRecord(const GroupEditorStore& store, int mode, const QString& name, const TConfigRec& current);

}  // namespace group_editor
