#pragma once
// The transfer commands between the working record and the entry form:
// TransferRecord, the register command set ("clearrecord", "clearform",
// "edit-record", "record-edit"), and TransferRequest, the request command set
// of the mail import ("clearrecord", "clearform", "record-edit").  The command
// word is compared exactly; any other word does nothing.  The record and the
// editing state are the form's workstation's.

#include "editing/transfer_rules.h"

#include <QString>

class QTextEdit;
class TEdiForm;

void TransferRecord(const QString& command, TEdiForm& form);
void TransferRequest(const QString& command, TEdiForm& form);

// "edit-record" of the register set: shows its message (if any) in a plain
// message box and tells the caller how it went.
EditRecordOutcome EditRecordFromForm(TEdiForm& form);

// The form's values as "edit-record" reads them.
EntryFormValues ReadEntryForm(const TEdiForm& form);

// Appends the lines of a text in stored form to a multi-line edit.
void FillLinesFromText(const QString& text, QTextEdit* richEdit);
