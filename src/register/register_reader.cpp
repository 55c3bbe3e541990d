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
    for (const QString& line :
         SelectionStatementLines(inputs.species, inputs.intervalStart, inputs.intervalEnd, inputs.mode))
        query.addLine(line);
    if (!query.NoteOpen()) return RegisterReadResult::NotOpened;

    // A failure while rows are read and written ends the reading quietly:
    // what was written stays and the caller still finishes its grid.
    try {
        const RegisterResultColumns columns = RegisterResultColumns::locate(query);
        if (!columns.complete()) return RegisterReadResult::Interrupted;
        while (!query.eof()) {
            const int id = ReadRegisterRow(query, columns, record);
            if (RowPassesFilter(record, inputs.species, inputs)) addRow(id);
            if (!query.NoteNext()) return RegisterReadResult::Interrupted;
        }
    } catch (...) {
        return RegisterReadResult::Interrupted;
    }
    return RegisterReadResult::Read;
}
