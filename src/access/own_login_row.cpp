#include "access/own_login_row.h"

#include "db/note_query.h"
#include "db/oracle_base.h"

#include <exception>

std::optional<OwnLoginRow> LoadOwnLoginRow(qint32 tabNum, TFOracleBase* base)
{
    try {
        TNoteDataSet query(base);
        query.addLine(QStringLiteral("SELECT ALLNAME, NAME, PWD FROM QVL_USER_PSW"));
        query.addLine(QStringLiteral("WHERE TABNUM=:TN"));
        query.declareVariable(QStringLiteral("TN"), DbType::Integer);
        query.setInteger(QStringLiteral("TN"), tabNum);
        query.OpenOnMain();
        if (query.eof()) return std::nullopt;
        OwnLoginRow row{query.fieldAsText(QStringLiteral("ALLNAME")), query.fieldAsText(QStringLiteral("NAME"))};
        query.close();
        return row;
    } catch (const std::exception&) {
        return std::nullopt;  // the dialog keeps what it showed
    }
}

bool SaveOwnLogin(qint32 tabNum, const QString& name, const QString& password, TFOracleBase* base)
{
    TNoteDataSet query(base);
    try {
        query.addLine(QStringLiteral("UPDATE QVL_USER_PSW SET"));
        query.addLine(QStringLiteral("NAME=:N"));
        query.addLine(QStringLiteral(",PWD=:P"));
        query.addLine(QStringLiteral("WHERE TABNUM=:T"));
        query.declareVariable(QStringLiteral("N"), DbType::Text);
        query.declareVariable(QStringLiteral("P"), DbType::Text);
        query.declareVariable(QStringLiteral("T"), DbType::Integer);
        query.setText(QStringLiteral("N"), name);
        query.setText(QStringLiteral("P"), password);
        query.setInteger(QStringLiteral("T"), tabNum);
        query.RoutedExecSQL();
        query.base().CommitAll();
        return true;
    } catch (const std::exception&) {
        try {
            query.base().RollbackAll();
        } catch (const std::exception&) {
        }
        return false;
    }
}
