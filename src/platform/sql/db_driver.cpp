#include "platform/sql/db_driver.h"

#include "platform/sql/db_error.h"
#include "platform/sql/sql_date_text.h"

int DbCursor::indexOf(const QString& name) const
{
    const auto known = lookups_.constFind(name);
    if (known != lookups_.constEnd()) return *known;
    int found = -1;
    for (int i = 0; i < columnCount(); ++i) {
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    lookups_.insert(name, found);
    return found;
}

namespace db_driver {

const DbStatement::Variable& boundVariable(const std::vector<DbStatement::Variable>& variables, const QString& name,
                                           const QString& sql)
{
    for (const DbStatement::Variable& v : variables) {
        if (v.name == name) return v;
    }
    throw DbError(QStringLiteral("Not all variables bound: :%1 is not declared").arg(name), sql);
}

QVariant bindValue(const DbStatement::Variable& variable)
{
    const QVariant& v = variable.value;
    if (v.isNull() || !v.isValid()) return {};
    switch (variable.type) {
        case DbType::Integer: {
            bool ok = false;
            const qint64 i = v.toLongLong(&ok);
            if (ok) return QVariant::fromValue<qint64>(i);
            return QVariant::fromValue<qint64>(qRound64(v.toDouble()));
        }
        case DbType::Float:
            return QVariant::fromValue<double>(v.toDouble());
        case DbType::Text: {
            const QString s = v.toString();
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        case DbType::Date: {
            const double d = v.toDouble();
            return d == 0 ? QVariant() : QVariant(sql_date_text::fromDayDate(d));
        }
    }
    return {};
}

QString scrubbed(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets) {
        if (!s.isEmpty()) text.replace(s, QStringLiteral("***"));
    }
    return text;
}

void decodeUtf8Into(QByteArrayView utf8, QString& text)
{
    if (!text.isDetached()) text = QString();
    // UTF-8 never has fewer bytes than the text has UTF-16 units.
    text.resize(utf8.size());
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    const auto* from = reinterpret_cast<const unsigned char*>(utf8.data());
    const qsizetype size = utf8.size();
    qsizetype length = 0;
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = from[i];
        if (lead < 0x80) {
            to[length++] = lead;
            ++i;
        } else if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && (from[i + 1] & 0xC0) == 0x80) {
            // Two bytes: Latin letters with marks, Cyrillic, Greek.
            to[length++] = char16_t(((lead & 0x1F) << 6) | (from[i + 1] & 0x3F));
            i += 2;
        } else {
            // Longer sequences and bytes that are no UTF-8: Qt's decoder,
            // for the whole text.
            text = QString::fromUtf8(utf8);
            return;
        }
    }
    text.truncate(length);
}

DbError closedUnderRead(const QString& statementText)
{
    return DbError(QStringLiteral("The connection was closed while its rows were read"), statementText,
                   QStringLiteral("08003"));
}

}  // namespace db_driver

bool DbDriver::runTransactionControl(sql_dialect::StatementKind kind)
{
    if (kind == sql_dialect::StatementKind::Commit) {
        commit();
        return true;
    }
    if (kind == sql_dialect::StatementKind::Rollback) {
        rollback();
        return true;
    }
    return false;
}
