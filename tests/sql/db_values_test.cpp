// Oracle's value rules and the dialect on real servers: every case runs on
// SQLite and on PostgreSQL.

#include "platform/sql/db_error.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/postgres_driver.h"
#include "platform/sql/utf8_text.h"
#include "support/test_database.h"

#include <QDateTime>

namespace {

class DbValues : public BackendTest {
protected:
    // Binds every column, including the nullable date and text, and commits at once, so reads
    // through db see the row immediately.
    void insertOutage(qint64 id, DayDate off, DayDate on, const QString& podst, double power = 0)
    {
        DbStatement s(&session);
        s.setSql(
            "INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, POWER_NOT_GIVE)\r\n"
            "VALUES (:id, 0, :off, :on, :podst, :power)");
        s.declareVariable("id", DbType::Integer);
        s.declareVariable("off", DbType::Date);
        s.declareVariable("on", DbType::Date);
        s.declareVariable("podst", DbType::Text);
        s.declareVariable("power", DbType::Float);
        s.setInteger("id", id);
        s.setDate("off", off);
        s.setDate("on", on);
        s.setText("podst", podst);
        s.setFloat("power", power);
        s.execute();
        session.commit();
    }
    // Returns ID_KESTRUNS of every row in the order the query gives them.
    std::vector<qint64> ids(const QString& sql)
    {
        DbStatement s(&session);
        s.setSql(sql);
        s.open();
        std::vector<qint64> out;
        for (; !s.eof(); s.next()) out.push_back(s.fieldAsInteger("ID_KESTRUNS"));
        return out;
    }
};

TEST_P(DbValues, ZeroDateAndEmptyTextStoreNullAndReadBack)
{
    // A date of 0 and an empty text are both stored as NULL, as the count just below checks.
    insertOutage(1, 45322.25, 0, "", 0);
    EXPECT_EQ(db->queryInteger("SELECT COUNT(*) FROM KESTRUNS WHERE DATE_TIME_ON IS NULL AND NAME_PODST IS NULL"), 1);

    // Both the buffered read and the forward-only read must give NULLs the same way.
    for (const bool forwardOnly : {false, true}) {
        SCOPED_TRACE(forwardOnly ? "forward only" : "all rows at once");
        DbStatement s(&session);
        s.setForwardOnly(forwardOnly);
        s.setSql("SELECT DATE_TIME_ON, NAME_PODST, ID_GRRES, POWER_NOT_GIVE, HWO_EDIT, DEL_PROP FROM KESTRUNS");
        s.open();
        ASSERT_FALSE(s.eof());
        EXPECT_TRUE(s.fieldIsNull("DATE_TIME_ON"));
        // A NULL date reads back as 0, the same value that stored it.
        EXPECT_EQ(s.fieldAsDate("DATE_TIME_ON"), 0);
        EXPECT_EQ(s.fieldAsText("NAME_PODST"), QString());
        EXPECT_EQ(s.fieldAsInteger("ID_GRRES"), 0);      // NULL number
        EXPECT_EQ(s.fieldAsFloat("POWER_NOT_GIVE"), 0);  // stored 0, not NULL
        EXPECT_TRUE(s.fieldIsNull("HWO_EDIT"));          // default NULL
        EXPECT_EQ(s.fieldAsInteger("DEL_PROP"), 0);      // default 0
        // Past the last row every column reads as NULL.
        s.next();
        EXPECT_TRUE(s.eof());
        EXPECT_EQ(s.fieldAsInteger("DEL_PROP"), 0);
        EXPECT_EQ(s.fieldAsText("NAME_PODST"), QString());
        // An unknown column name throws even past the end, where every known column reads as NULL.
        EXPECT_THROW(s.fieldAsInteger("NO_SUCH_COLUMN"), DbError);
    }
}

TEST_P(DbValues, DatesTextsAndFloatsRoundTrip)
{
    // A DayDate counts days from 30.12.1899 with the time as a fraction: 05:59:30 is 21570 s, and
    // 21570/86400 is about 0.2497.
    const DayDate off = 45322 + (5 * 3600 + 59 * 60 + 30) / 86400.0;  // 31.01.2024 05:59:30
    const DayDate on = 36526.5;                                       // 01.01.2000 12:00
    const QString text = QString::fromUtf8("ПС «Южная»#ф.12#линия 'A':1#");
    insertOutage(7, off, on, text, 12.375);
    DbStatement s(&session);
    s.setSql("SELECT * FROM KESTRUNS WHERE ID_KESTRUNS = 7");
    s.open();
    // Column names match regardless of case. Dates must come back within half a second.
    EXPECT_NEAR(s.fieldAsDate("date_time_off"), off, 0.5 / 86400);
    EXPECT_NEAR(s.fieldAsDate("Date_Time_On"), on, 0.5 / 86400);
    EXPECT_EQ(s.fieldAsText("NAME_PODST"), text);
    EXPECT_DOUBLE_EQ(s.fieldAsFloat("POWER_NOT_GIVE"), 12.375);
    // A date read as text comes out as day.month.year hours:minutes:seconds.
    EXPECT_EQ(s.fieldAsText("DATE_TIME_ON"), QString("01.01.2000 12:00:00"));
}

TEST_P(DbValues, TextsOfEveryLengthOfCharacterReadBack)
{
    const QStringList texts = {
        QStringLiteral("ПС «Южная»#ф.12#"),
        QStringLiteral("a"),
        QString(),
        QStringLiteral("ёЁ №7 — 5 €"),
        QString::fromUtf8("\xF0\x9F\x98\x80 ТП-1"),
        QStringLiteral("Ёлкино#") + QString(300, QChar(u'ж')),
    };
    // The rows get ids 1 to 6, in the order of texts, so the ORDER BY read must give them back in
    // that order. The empty text was stored NULL and reads back as an empty QString.
    for (int i = 0; i < texts.size(); ++i) insertOutage(i + 1, 45322 + i, 0, texts[i]);
    for (const bool forward : {false, true}) {
        DbStatement s(&session);
        s.setForwardOnly(forward);
        s.setSql("SELECT NAME_PODST FROM KESTRUNS ORDER BY ID_KESTRUNS");
        s.open();
        int row = 0;
        // Fields can also be read by position; 0 is NAME_PODST, the only column.
        for (; !s.eof(); s.next(), ++row) EXPECT_EQ(s.fieldAsText(0), texts[row]) << "row " << row;
        EXPECT_EQ(row, texts.size());
    }
}

TEST(Utf8Decoding, DecodesAsQtDoes)
{
    const QByteArray cases[] = {
        "",
        "plain ascii",
        "\xD0\x9F\xD0\xA1 \xC2\xAB\xC2\xBB",
        "\xEF\xBB\xBF"
        "bom",
        "\xE2\x84\x96 3 bytes",
        "\xF0\x9F\x98\x80 4 bytes",
        "cut \xD0",
        "bad \xFF\xFE bytes",
        "overlong \xC0\xAF",
        QByteArray("nul\0in", 6),
    };
    // Into a string of its own and into one another string shares, which
    // keeps what it held.
    for (const bool shared : {false, true}) {
        // In the shared pass, copy shares into's buffer before each decode. decodeInto must then
        // give into a buffer of its own and leave copy as it was.
        QString into = QStringLiteral("старое содержимое, длиннее всех");
        for (const QByteArray& bytes : cases) {
            const QString copy = shared ? into : QString();
            // QString(const QChar*, size) copies the characters, so held keeps the old content
            // whatever happens to into.
            const QString held(copy.constData(), copy.size());  // not shared
            utf8_text::decodeInto(bytes, into);
            // Every case, including the truncated, invalid and embedded-NUL bytes, must decode
            // exactly as QString::fromUtf8 does.
            EXPECT_EQ(into, QString::fromUtf8(bytes)) << bytes.toHex().constData();
            EXPECT_EQ(copy, held);
        }
    }
}

TEST_P(DbValues, LongResultsReadBackEveryValueInOrder)
{
    // Enough rows for a result to span many storage blocks, which a forward
    // reader gives back as it passes them, and for a forward-only read on
    // PostgreSQL to come in several parts.
    constexpr int kRows = 2 * PostgresDriver::kRowsPerPart + 100;
    {
        DbStatement fill(&session);
        QString values;
        for (int i = 1; i <= kRows; ++i) {
            if (i > 1) values += QStringLiteral(",\r\n");
            // %1 appears twice, so arg(i) fills both the id and the name. Every 7th row gets a
            // NULL date. Row i is switched off at 06:(i % 60) on 01.02.2024, its feeder number is
            // i % 13 and its power is i + 0.5.
            values += QStringLiteral("(%1, 0, %2, 'ПС %1#ф.%3', %4.5)")
                          .arg(i)
                          .arg(i % 7 == 0 ? QStringLiteral("NULL")
                                          : QStringLiteral("TO_DATE('01.02.2024 06:%1','DD.MM.YYYY hh24:mi')")
                                                .arg(i % 60, 2, 10, QLatin1Char('0')))
                          .arg(i % 13)
                          .arg(i);
        }
        fill.setSql(
            "INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, DATE_TIME_OFF, NAME_PODST, POWER_NOT_GIVE) VALUES\r\n" +
            values);
        // All rows go in as one multi-row INSERT.
        fill.execute();
        session.commit();
    }
    const QString select = QStringLiteral(
        "SELECT ID_KESTRUNS, DATE_TIME_OFF, NAME_PODST, POWER_NOT_GIVE FROM KESTRUNS ORDER BY ID_KESTRUNS");
    for (const bool forwardOnly : {false, true}) {
        SCOPED_TRACE(forwardOnly ? "forward only" : "all rows at once");
        DbStatement s(&session);
        s.setForwardOnly(forwardOnly);
        s.setSql(select);
        s.open();
        int expected = 0;
        for (; !s.eof(); s.next()) {
            ++expected;
            ASSERT_EQ(s.fieldAsInteger(0), expected);
            if (expected % 7 == 0)
                ASSERT_TRUE(s.fieldIsNull("DATE_TIME_OFF")) << expected;
            else
                ASSERT_NEAR(s.fieldAsDate(1), 45323.25 + (expected % 60) / 1440.0, 0.5 / 86400) << expected;
            ASSERT_EQ(s.fieldAsText(2), QStringLiteral("ПС %1#ф.%2").arg(expected).arg(expected % 13));
            ASSERT_DOUBLE_EQ(s.fieldAsFloat(3), expected + 0.5);
            // The same text run meanwhile on the session leaves this read
            // where it is.
            if (forwardOnly && expected == kRows / 2) {
                DbStatement again(&session);
                again.setSql(select);
                again.open();
                ASSERT_EQ(again.fieldAsInteger(0), 1);
            }
        }
        EXPECT_EQ(expected, kRows);
    }
}

TEST_P(DbValues, AForwardReadLeftPartwayOrCutOffEndsWithoutHarm)
{
    constexpr int kRows = 2 * PostgresDriver::kRowsPerPart + 5;
    {
        QString values;
        for (int id = 1; id <= kRows; ++id)
            values += QStringLiteral("%1(%2, 0)").arg(id > 1 ? QStringLiteral(",\r\n") : QString()).arg(id);
        DbStatement fill(&session);
        fill.setSql("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES) VALUES\r\n" + values);
        fill.execute();
        session.commit();
    }
    const QString select = QStringLiteral("SELECT ID_KESTRUNS FROM KESTRUNS ORDER BY ID_KESTRUNS");
    // Left partway: the session carries on, in no transaction, holding no
    // cursor on the server.
    {
        DbStatement s(&session);
        s.setForwardOnly(true);
        s.setSql(select);
        s.open();
        // Starting on row 1, kRowsPerPart + 10 steps end on row kRowsPerPart + 11, past the first
        // part of a forward-only PostgreSQL read.
        for (int i = 0; i < PostgresDriver::kRowsPerPart + 10; ++i) s.next();
        EXPECT_EQ(s.fieldAsInteger(0), PostgresDriver::kRowsPerPart + 11);
        // The forward read is left partway and its statement is destroyed at the end of this
        // scope.
        EXPECT_FALSE(session.inTransaction());
    }
    if (GetParam() == Backend::Postgres) {
        DbStatement cursors(&session);
        // After the abandoned read, no holdable cursor may remain on the server.
        cursors.setSql("SELECT COUNT(*) N FROM pg_cursors WHERE is_holdable");
        cursors.open();
        EXPECT_EQ(cursors.fieldAsInteger("N"), 0);
    }
    // Cut off: the session logs off under the read; reading on fails with an
    // error instead of using the closed connection.
    DbStatement s(&session);
    s.setForwardOnly(true);
    s.setSql(select);
    s.open();
    s.next();
    // The session logs off while s is still partway through its forward read.
    session.logOff();
    EXPECT_THROW(
        {
            while (!s.eof()) s.next();
        },
        DbError);
}

TEST_P(DbValues, AForwardReadThatFailsPartwayIsAnErrorNotAShortResult)
{
    {
        QString values;
        // Row 2500 holds text that TO_DATE cannot parse with the given format. Every other row
        // holds a valid date.
        for (int id = 1; id <= 3000; ++id)
            values += QStringLiteral("%1(%2, 0, '%3')")
                          .arg(id > 1 ? QStringLiteral(",\r\n") : QString())
                          .arg(id)
                          .arg(id == 2500 ? QStringLiteral("не дата") : QStringLiteral("01.02.2024"));
        DbStatement fill(&session);
        fill.setSql("INSERT INTO KESTRUNS (ID_KESTRUNS, SPECIES, NAME_PODST) VALUES\r\n" + values);
        fill.execute();
        session.commit();
    }
    DbStatement s(&session);
    s.setForwardOnly(true);
    s.setSql("SELECT ID_KESTRUNS, TO_DATE(NAME_PODST, 'DD.MM.YYYY') D FROM KESTRUNS ORDER BY ID_KESTRUNS");
    int rows = 0;
    // A server may report the bad row when the statement runs or when the
    // reader reaches it; either way the read ends with an error.
    EXPECT_THROW(
        {
            for (s.open(); !s.eof(); s.next()) ++rows;
        },
        DbError);
    // Whether the failure comes at open or during reading, row 2500 is never counted as read.
    EXPECT_LT(rows, 2500);
    // The session goes on.
    EXPECT_EQ(db->queryInteger("SELECT COUNT(*) FROM KESTRUNS"), 3000);
}

TEST_P(DbValues, ToDateBoundsCompareToTheMinute)
{
    // The register's interval 01.02.2024 06:00 .. 02.02.2024 05:59.
    const DayDate day = 45323;  // 01.02.2024
    const struct {
        qint64 id;
        DayDate off;
    } rows[] = {{1, day + 6 / 24.0 - 1 / 86400.0},                      // 05:59:59 before: out
                {2, day + 6 / 24.0},                                    // 06:00:00: in
                {3, day + 1 + 5 / 24.0 + 59 / 1440.0},                  // 05:59:00 next day: in
                {4, day + 1 + 5 / 24.0 + 59 / 1440.0 + 30 / 86400.0}};  // 05:59:30: out
    // Row 1 is a second before 06:00, and row 4 is 30 s past the 05:59 bound. Only rows 2 and 3
    // fall inside once the bounds are compared to the minute.
    for (const auto& r : rows) insertOutage(r.id, r.off, 0, "x");
    EXPECT_EQ(ids("SELECT ID_KESTRUNS FROM KESTRUNS WHERE DEL_PROP = 0\r\n"
                  "AND DATE_TIME_OFF >= TO_DATE('01.02.2024 06:00','DD-MM-YYYY hh24:mi')\r\n"
                  "AND DATE_TIME_OFF <= TO_DATE('02.02.2024 05:59','DD-MM-YYYY hh24:mi')\r\n"
                  "ORDER BY DATE_TIME_OFF"),
              (std::vector<qint64>{2, 3}));
    EXPECT_EQ(ids("SELECT ID_KESTRUNS FROM KESTRUNS ORDER BY DATE_TIME_OFF DESC"), (std::vector<qint64>{4, 3, 2, 1}));
}

TEST_P(DbValues, SysdateIsTheServersNowToTheSecond)
{
    db->exec("INSERT INTO KESTRUN_GRRES (ID_GRRES, NAME_GRRES, CREATE_DATE) VALUES (1, 'G', SYSDATE)");
    DbStatement s(&session);
    s.setSql("SELECT CREATE_DATE, SYSDATE NOW_ FROM KESTRUN_GRRES");
    s.open();
    const QDateTime now = QDateTime::currentDateTime();
    // Today's local date and time as a DayDate. SYSDATE must be within 5 s of it, both as stored
    // by the insert and as selected now.
    const DayDate expected = QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(s.fieldAsDate("CREATE_DATE"), expected, 5 / 86400.0);
    EXPECT_NEAR(s.fieldAsDate("NOW_"), expected, 5 / 86400.0);
}

// Eleven columns are set together from one row of bound values selected from dual. Variables
// declared but never set (i_, o_, p_) store NULL. So do the empty text u_ and the zero date t_.
TEST_P(DbValues, RowValueUpdateFromDualWithIntegerColumns)
{
    insertOutage(5, 45322, 0, "old");
    DbStatement s(&session);
    s.addLine("UPDATE KESTRUNS SET ");
    s.addLine("(ID_GRRES, ID_RES, SPECIES,  DATE_TIME_OFF,");
    s.addLine("DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER, REGION_OFF,");
    s.addLine("REASON, POWER_NOT_GIVE) =");
    s.addLine("(SELECT :q_,:w_,:e_,:r_,:t_,:y_,:u_,:i_,:o_,:p_,:a_ from dual)");
    s.addLine("WHERE ID_KESTRUNS = 5");
    const std::pair<const char*, DbType> vars[] = {
        {"q_", DbType::Integer}, {"w_", DbType::Integer}, {"e_", DbType::Integer}, {"r_", DbType::Date},
        {"t_", DbType::Date},    {"y_", DbType::Text},    {"u_", DbType::Text},    {"i_", DbType::Text},
        {"o_", DbType::Text},    {"p_", DbType::Text},    {"a_", DbType::Float}};
    for (const auto& [name, type] : vars) s.declareVariable(name, type);
    s.setInteger("q_", 3);
    s.setInteger("w_", 4);
    s.setInteger("e_", 2);
    s.setDate("r_", 45323.5);
    s.setDate("t_", 0);
    s.setText("y_", "Л-1#");
    s.setText("u_", "");
    s.setFloat("a_", 1.5);
    s.execute();
    EXPECT_EQ(s.rowsAffected(), 1);
    session.commit();

    // The statement is reused, so its lines and its declared variables are cleared before the new
    // text is set.
    s.clearLines();
    s.clearVariables();
    s.setSql("SELECT * FROM KESTRUNS WHERE ID_KESTRUNS = 5");
    s.open();
    EXPECT_EQ(s.fieldAsInteger("ID_GRRES"), 3);
    EXPECT_EQ(s.fieldAsInteger("ID_RES"), 4);
    EXPECT_EQ(s.fieldAsInteger("SPECIES"), 2);
    EXPECT_DOUBLE_EQ(s.fieldAsDate("DATE_TIME_OFF"), 45323.5);
    EXPECT_TRUE(s.fieldIsNull("DATE_TIME_ON"));
    EXPECT_EQ(s.fieldAsText("NAME_PODST"), QString::fromUtf8("Л-1#"));
    EXPECT_TRUE(s.fieldIsNull("NAME_RP_TP"));
    EXPECT_TRUE(s.fieldIsNull("FIDER"));  // never set: NULL
    EXPECT_DOUBLE_EQ(s.fieldAsFloat("POWER_NOT_GIVE"), 1.5);
}

TEST_P(DbValues, AggregatesFoundByTheirAlias)
{
    DbStatement s(&session);
    s.setSql("SELECT MAX(ID_KESTRUNS) ID FROM KESTRUNS");
    s.open();
    ASSERT_FALSE(s.eof());
    // MAX over an empty table still gives one row, whose NULL reads as 0. After ids 41 and 42, the
    // same query gives 42, the next free id minus one.
    EXPECT_EQ(s.fieldAsInteger("ID"), 0);  // empty table: NULL maximum
    insertOutage(41, 45322, 0, "a");
    insertOutage(42, 45322, 0, "b");
    s.open();
    EXPECT_EQ(s.fieldAsInteger("ID") + 1, 43);
    s.setSql("SELECT COUNT(*) CNT FROM KESTRUNS WHERE NAME_PODST = :name");
    // Declared as NAME but set as name, and later read as cnt: variable and field names match
    // regardless of case.
    s.declareVariable("NAME", DbType::Text);
    s.setText("name", "b");
    s.open();
    EXPECT_EQ(s.fieldAsInteger("cnt"), 1);
    EXPECT_EQ(s.fieldCount(), 1);
}

TEST_P(DbValues, OutagesWithoutATimeSortAsOnPostgres)
{
    insertOutage(1, 45322.25, 0, "a");
    insertOutage(2, 0, 0, "b");  // no switch-off time: NULL
    insertOutage(3, 45321.5, 0, "c");
    using Ids = std::vector<qint64>;
    // A NULL switch-off time sorts last when ascending and first when descending. Row 2 therefore
    // comes after 3 and 1, and leads the DESC list. The LIMIT 2 subquery keeps 3 and 1, and NULLS
    // FIRST moves 2 to the front.
    EXPECT_EQ(ids("SELECT ID_KESTRUNS FROM KESTRUNS ORDER BY DATE_TIME_OFF"), (Ids{3, 1, 2}));
    EXPECT_EQ(ids("SELECT ID_KESTRUNS FROM KESTRUNS ORDER BY DATE_TIME_OFF DESC, ID_KESTRUNS"), (Ids{2, 1, 3}));
    EXPECT_EQ(ids("SELECT ID_KESTRUNS FROM (SELECT ID_KESTRUNS, DATE_TIME_OFF FROM KESTRUNS ORDER BY DATE_TIME_OFF "
                  "LIMIT 2) X ORDER BY ID_KESTRUNS DESC"),
              (Ids{3, 1}));
    EXPECT_EQ(ids("SELECT ID_KESTRUNS FROM KESTRUNS ORDER BY DATE_TIME_OFF NULLS FIRST"), (Ids{2, 3, 1}));
}

TEST_P(DbValues, UpperLowerFoldCyrillicAndLikeBinds)
{
    db->exec(
        QString::fromUtf8("INSERT INTO QVL_USER_PSW (TABNUM, NAME, IPADR, WENABLED) "
                          "VALUES (1, 'Иванов Ёж', '10.0.0.5,10.0.0.17', 'T')"));
    DbStatement s(&session);
    s.setSql("SELECT UPPER(NAME) U, LOWER(NAME) L FROM QVL_USER_PSW WHERE UPPER(NAME) = :n");
    s.declareVariable("n", DbType::Text);
    // The bound value is upper-cased on the client, so UPPER on the server must fold the Cyrillic
    // name, Ё included, the same way for the row to match.
    s.setText("n", QString::fromUtf8("иванов ёж").toUpper());
    s.open();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.fieldAsText("U"), QString::fromUtf8("ИВАНОВ ЁЖ"));
    EXPECT_EQ(s.fieldAsText("L"), QString::fromUtf8("иванов ёж"));

    // The workstation's address as a bound LIKE pattern; LIKE keeps case as in Oracle.
    const std::pair<const char*, qint64> patterns[] = {
        {"%10.0.0.17%", 1}, {"%10.0.0.1%", 1}, {"%10.0.0.2%", 0}, {"%Иванов%", 0}, {"%", 1}};
    s.setSql("SELECT COUNT(*) CNT FROM QVL_USER_PSW WHERE IPADR LIKE :h");
    s.clearVariables();
    s.declareVariable("h", DbType::Text);
    for (const auto& [pattern, count] : patterns) {
        s.setText("h", QString::fromUtf8(pattern));
        s.open();
        EXPECT_EQ(s.fieldAsInteger("CNT"), count) << pattern;
    }
    s.setSql("SELECT COUNT(*) CNT FROM QVL_USER_PSW WHERE NAME LIKE :h");
    // LIKE on NAME is case-sensitive, so "иван%" finds nothing. "_" stands for exactly one
    // character, here the capital И.
    for (const auto& [pattern, count] : {std::pair{"Иван%", 1}, std::pair{"иван%", 0}, std::pair{"_ванов Ёж", 1}}) {
        s.setText("h", QString::fromUtf8(pattern));
        s.open();
        EXPECT_EQ(s.fieldAsInteger("CNT"), count) << pattern;
    }
}

TEST_P(DbValues, LiteralsAreNotTranslated)
{
    DbStatement s(&session);
    // The colon, (+) and SYSDATE inside the quoted literal stay as they are. Only :x outside the
    // quotes becomes a bound variable.
    s.setSql("SELECT 'a:x (+) SYSDATE' T, :x B FROM dual");
    s.declareVariable("x", DbType::Text);
    s.setText("x", "bound");
    s.open();
    EXPECT_EQ(s.fieldAsText("T"), QString("a:x (+) SYSDATE"));
    EXPECT_EQ(s.fieldAsText("B"), QString("bound"));
}

TEST_P(DbValues, UndeclaredVariablesAreRefused)
{
    DbStatement s(&session);
    s.setSql("SELECT :missing X FROM dual");
    // Opening fails when the text names a variable that was never declared. Setting a name that
    // was never declared also throws.
    EXPECT_THROW(s.open(), DbError);
    EXPECT_THROW(s.setText("other", "x"), DbError);
}

INSTANTIATE_TEST_SUITE_P(Backends, DbValues, ::testing::ValuesIn(allBackends()), backendParamName);

}  // namespace
