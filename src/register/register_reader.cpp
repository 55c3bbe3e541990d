#include "register/register_reader.h"

#include "db/note_query.h"
#include "db/oracle_base.h"
#include "register/register_row.h"
#include "register/row_filter.h"
#include "register/selection_statement.h"

RegisterReadResult ReadRegister(const SelectionInputs& inputs, TFOracleBase* base, Undersupply& record,
                                const std::function<void(int recordId)>& addRow)
{
    if (base == nullptr && TFOracleBase::Default() == nullptr) return RegisterReadResult::NotOpened;

    TNoteDataSet query(base);
    // A page can hold hundreds of thousands of rows: each is written into
    // the grid as it comes, not held twice.
    query.setForwardOnly(true);
    for (const QString& line :
         SelectionStatementLines(inputs.species, inputs.intervalStart, inputs.intervalEnd, inputs.mode))
        query.addLine(line);
    if (!query.NoteOpen()) return RegisterReadResult::NotOpened;

    // A failure while rows are read and written ends the reading quietly:
    // what was written stays and the caller still finishes its grid.
    //
    // Only the name filter needs a row's line lists while reading; the record
    // gets all of them for the last row read once the reading ends.
    StoredRowTexts stored;
    bool anyRow = false;
    const auto finish = [&](RegisterReadResult result) {
        if (anyRow) SetRegisterRowLines(record, stored);
        return result;
    };
    try {
        const RegisterResultColumns columns = RegisterResultColumns::locate(query);
        if (!columns.complete()) return RegisterReadResult::Interrupted;
        while (!query.eof()) {
            anyRow = true;
            const int id = ReadRegisterRowValues(query, columns, record, stored);
            if (inputs.nameFilterOn) record.PodstLines = SplitTextLinesBounded(stored.podst);
            if (RowPassesFilter(record, inputs.species, inputs)) addRow(id);
            if (!query.NoteNext()) return finish(RegisterReadResult::Interrupted);
        }
    } catch (...) {
        return finish(RegisterReadResult::Interrupted);
    }
    return finish(RegisterReadResult::Read);
}
