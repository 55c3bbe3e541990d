/*
 * Builds the group editor's window-independent texts (prompts, captions, questions, error
 * messages) from the editor mode and the names involved, checks typed names, and adds a named
 * group or RES. Every mode-switched function compares only with kEditGroups, so any other mode
 * takes the RES branch. AddNamedRecord runs the store's calls in a fixed order (count, next
 * identifier, insert) and stops at the first one that fails, reporting which step it was through
 * AddOutcome. On success it returns the record the caller can place in its list.
 */
#include "structure/group_editor_rules.h"

#include "editing/work_record.h"
#include "structure/group_editor_store.h"

namespace group_editor {

namespace {
// Closes the group name in WindowCaption and opens the name in AlreadyExistsText.
const QString kQuote = QStringLiteral("\"");
}

QString AddPrompt(int mode)
{
    // Any mode other than kEditGroups, not only kEditGroupMembers, gets the RES prompt.
    return mode == kEditGroups ? QStringLiteral("Группа РЭС-ов :") : QStringLiteral("РЭС :");
}

QString WindowCaption(int mode, const QString& groupName)
{
    return mode == kEditGroups ? QStringLiteral("Группы РЭС-ов")
                               : QStringLiteral("РЭС-ы в группе \"") + groupName + kQuote;
}

QString LeftListLabel(int mode)
{
    return mode == kEditGroups ? QStringLiteral("Группы РЭС-ов") : QStringLiteral("РЭС-ы не вошедшие в группы");
}

QString AlreadyExistsText(const QString& name) { return kQuote + name + QStringLiteral("\" уже существует!"); }

QString InsertFailedText(const QString& name)
{
    return QStringLiteral("Ошибка вставки '") + name + QStringLiteral("' !");
}

QString AlreadyListedText(const QString& name) { return name + QStringLiteral(" уже присутствует в списке!"); }

QString DeleteQuestion(const QString& text)
{
    return QStringLiteral("Вы хотите удалить \"") + text + QStringLiteral("\" ?");
}

QString MembershipQuestion(int mode, const QString& text)
{
    return mode == kEditGroups
               ? QStringLiteral("В группе \"") + text + QStringLiteral("\" есть РЭС-ы. Удалить группу ?")
               : QStringLiteral("РЭС \"") + text + QStringLiteral("\" входит в группу. Удалить из группы ?");
}

QString DeleteFailedText(const QString& text)
{
    return QStringLiteral("Ошибка удаления ") + text + QStringLiteral(" !");
}

QString MoveFailedText(const QString& text)
{
    return QStringLiteral("Ошибка изменения ") + text + QStringLiteral(" !");
}

QString RenameFailedText() { return QStringLiteral("Ошибка изменения !"); }

QString EmptyNameText() { return QStringLiteral("Имя не может быть пустым!"); }

bool IsBlankName(const QString& name) { return name.trimmed().isEmpty(); }

int NameCapacity(int mode) { return mode == kEditGroups ? kResGroupNameCapacity : kResNameCapacity; }

QString TooLongNameText(int mode)
{
    // The limit shown comes from NameCapacity, the same value NameRefusal checks, so the message
    // and the check always agree.
    return (mode == kEditGroups ? QStringLiteral("Название группы РЭС-ов не может быть длиннее ")
                                : QStringLiteral("Название РЭС не может быть длиннее ")) +
           QString::number(NameCapacity(mode)) + QStringLiteral(" символов!");
}

std::optional<QString> NameRefusal(int mode, const QString& name)
{
    // Blankness is checked first, so a name of twenty spaces gets the empty-name text even when it
    // is longer than the capacity.
    if (IsBlankName(name)) return EmptyNameText();
    // The name is not trimmed here, so leading and trailing blanks count toward the length; size()
    // counts UTF-16 units, one for each Cyrillic letter.
    if (name.size() > NameCapacity(mode)) return TooLongNameText(mode);
    return std::nullopt;
}

bool IsNoNewName(const std::optional<QString>& answer, const QString& unchangedText)
{
    // Cancelled means no value; otherwise only an exact match counts as unchanged, so "abc "
    // differs from "abc".
    return !answer || *answer == unchangedText;
}

QString UpperLatin(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        // Only ASCII a to z shift, by the distance between 'a' and 'A': 'q' becomes 'Q', while 'ё'
        // and '1' stay.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

// Only the name is capitalised, not the list texts: with "RES1" in the list, "res1" matches, but a
// list text "Res1" never does.
bool ListHoldsName(const QStringList& listTexts, const QString& name) { return listTexts.contains(UpperLatin(name)); }

AddResult AddNamedRecord(const GroupEditorStore& store, int mode, const QString& name, const TConfigRec& current)
{
    AddResult result;
    // The count must be read and be zero before an identifier is taken, so a duplicate name never
    // uses up an identifier or reaches the insert.
    const std::optional<int> count = store.CountNamed(mode, name);
    if (!count) {
        result.outcome = AddOutcome::CountFailed;
        return result;
    }
    // Any positive count, e.g. 2, means Exists.
    if (*count != 0) {
        result.outcome = AddOutcome::Exists;
        return result;
    }
    const int id = store.NextNamedId(mode);
    // -1 is NextNamedId's failure value.
    if (id == -1) {
        result.outcome = AddOutcome::IdFailed;
        return result;
    }
    if (!store.InsertNamed(mode, id, name)) {
        result.outcome = AddOutcome::InsertFailed;
        return result;
    }
    result.outcome = AddOutcome::Added;
    // A group record gets IdRes 0; a RES record takes current's IdGrres, although InsertNamed
    // writes no membership row for it.
    if (mode == kEditGroups)
        result.item = TConfigRec{kConfigGroup, id, 0, name};
    else
        result.item = TConfigRec{kConfigRes, current.IdGrres, id, name};
    return result;
}

}  // namespace group_editor
