// Translation of Oracle statement texts, checked as text for both servers.

#include "platform/sql/sql_dialect.h"
#include "platform/sql/db_error.h"

#include <gtest/gtest.h>

using sql_dialect::StatementKind;
using sql_dialect::Target;
using sql_dialect::translate;

namespace {

// Each case is one statement in Oracle's form, with the exact text expected for SQLite and for
// PostgreSQL.
struct Case {
    const char* oracle;
    const char* sqlite;
    const char* postgres;
};

// gtest calls this to print a parameter, so a failing case is shown by its Oracle text rather than
// as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.oracle; }

class DialectCase : public ::testing::TestWithParam<Case> {};

// Each case is translated twice from the same Oracle text, once per target, and only the text is
// compared. Outer joins written with (+) become a LEFT JOIN chain: the (+) conditions move into
// ON, and the remaining ones stay under a new WHERE line; BETWEEN's AND does not split a
// condition.
TEST_P(DialectCase, TranslatesForEachServer)
{
    const Case& c = GetParam();
    // For SQLite, FOR UPDATE is removed and its leading space is kept. ORDER BY keys without NULLS
    // get NULLS LAST when ascending and NULLS FIRST when descending, inside OVER too, so NULLs
    // sort as on PostgreSQL; keys that already say NULLS are left alone.
    EXPECT_EQ(translate(QString::fromUtf8(c.oracle), Target::Sqlite).text.toStdString(), c.sqlite);
    // PostgreSQL keeps FOR UPDATE and ORDER BY as written. Plain tables beside a LEFT JOIN are
    // joined with CROSS JOIN rather than with a comma.
    EXPECT_EQ(translate(QString::fromUtf8(c.oracle), Target::Postgres).text.toStdString(), c.postgres);
}

// TO_DATE over two literals is folded into a date literal: bare text for SQLite and a TIMESTAMP
// literal for PostgreSQL. TO_DATE over a bind is left to the server. Binds become ?N or $N,
// numbered without regard to case. NVL, MINUS, SYSDATE and '' are rewritten everywhere except
// inside literals, quoted names and comments, and a column named nvl is left alone.
const Case kCases[] = {
    // Register bounds: the program writes the date, Oracle's mask reads it.
    {"AND DATE_TIME_OFF >= TO_DATE('01.02.2024 06:00','DD-MM-YYYY hh24:mi')",
     "AND DATE_TIME_OFF >= '2024-02-01 06:00:00'", "AND DATE_TIME_OFF >= TIMESTAMP '2024-02-01 06:00:00'"},
    {"x < to_date ( '31.12.2023' , 'DD.MM.YYYY' )", "x < '2023-12-31 00:00:00'", "x < TIMESTAMP '2023-12-31 00:00:00'"},
    {"TO_DATE('2024/03/05 23:59:58','YYYY/MM/DD HH24:MI:SS')", "'2024-03-05 23:59:58'",
     "TIMESTAMP '2024-03-05 23:59:58'"},
    // Computed arguments are left to the server.
    {"TO_DATE(:d, 'DD.MM.YYYY')", "TO_DATE(?1, 'DD.MM.YYYY')", "TO_TIMESTAMP($1, 'DD.MM.YYYY')::TIMESTAMP(0)"},
    {"SET DELETE_DATE = SYSDATE WHERE ID = 1", "SET DELETE_DATE = datetime('now','localtime') WHERE ID = 1",
     "SET DELETE_DATE = LOCALTIMESTAMP(0) WHERE ID = 1"},
    // SQLite locks the database instead of rows (the driver begins with the write lock).
    {"SELECT ID FROM T WHERE ID = 1 FOR UPDATE", "SELECT ID FROM T WHERE ID = 1 ",
     "SELECT ID FROM T WHERE ID = 1 FOR UPDATE"},
    // Binds: numbered by first appearance, a repeated name keeps its number.
    {"WHERE NAME=:N AND (PWD=:p OR :n IS NULL)", "WHERE NAME=?1 AND (PWD=?2 OR ?1 IS NULL)",
     "WHERE NAME=$1 AND (PWD=$2 OR $1 IS NULL)"},
    {"(SELECT :q_,:w_ from dual)", "(SELECT ?1,?2 from dual)", "(SELECT $1,$2 from dual)"},
    // Nothing inside literals, quoted names or comments changes.
    {"SELECT 'a:x (+) SYSDATE TO_DATE(''1'',''2'')' FROM dual -- :y SYSDATE\r\nWHERE \"SYSDATE\" = 1",
     "SELECT 'a:x (+) SYSDATE TO_DATE(''1'',''2'')' FROM dual -- :y SYSDATE\r\nWHERE \"SYSDATE\" = 1",
     "SELECT 'a:x (+) SYSDATE TO_DATE(''1'',''2'')' FROM dual -- :y SYSDATE\r\nWHERE \"SYSDATE\" = 1"},
    {"/* :a */ SELECT '06:00' FROM dual", "/* :a */ SELECT '06:00' FROM dual", "/* :a */ SELECT '06:00' FROM dual"},
    {"SELECT NVL(A, 0), t.nvl FROM t", "SELECT COALESCE(A, 0), t.nvl FROM t", "SELECT COALESCE(A, 0), t.nvl FROM t"},
    {"UPDATE T SET X = '' WHERE Y = 'it''s'", "UPDATE T SET X = NULL WHERE Y = 'it''s'",
     "UPDATE T SET X = NULL WHERE Y = 'it''s'"},
    {"SELECT A FROM T MINUS SELECT A FROM U", "SELECT A FROM T EXCEPT SELECT A FROM U",
     "SELECT A FROM T EXCEPT SELECT A FROM U"},
    {"SELECT MAX(ID_KESTRUNS) ID FROM KESTRUNS", "SELECT MAX(ID_KESTRUNS) ID FROM KESTRUNS",
     "SELECT MAX(ID_KESTRUNS) ID FROM KESTRUNS"},
    // The structure tree's outer joins.
    {"select kestrun_grres.ID_GRRES, kestrun_res_in_gr.ID_RES,  name_grres, name_res from kestrun_grres, kestrun_res, "
     "kestrun_res_in_gr\r\nwhere\r\nkestrun_grres.del_prop = 0\r\nand kestrun_grres.id_grres = "
     "kestrun_res_in_gr.id_grres(+)\r\nand kestrun_res_in_gr.id_res = kestrun_res.id_res(+)",
     "select kestrun_grres.ID_GRRES, kestrun_res_in_gr.ID_RES,  name_grres, name_res from kestrun_grres LEFT JOIN "
     "kestrun_res_in_gr ON kestrun_grres.id_grres = kestrun_res_in_gr.id_grres LEFT JOIN kestrun_res ON "
     "kestrun_res_in_gr.id_res = kestrun_res.id_res\r\nWHERE kestrun_grres.del_prop = 0",
     "select kestrun_grres.ID_GRRES, kestrun_res_in_gr.ID_RES,  name_grres, name_res from kestrun_grres LEFT JOIN "
     "kestrun_res_in_gr ON kestrun_grres.id_grres = kestrun_res_in_gr.id_grres LEFT JOIN kestrun_res ON "
     "kestrun_res_in_gr.id_res = kestrun_res.id_res\r\nWHERE kestrun_grres.del_prop = 0"},
    // Aliases, (+) on the left side, a constant in the join, two plain tables, ORDER BY kept.
    {"SELECT * FROM a x, b y, c WHERE x.id(+) = c.id AND x.k(+) = 5 AND c.v = y.v ORDER BY 1",
     "SELECT * FROM b y, c LEFT JOIN a x ON x.id = c.id AND x.k = 5\r\nWHERE c.v = y.v\r\nORDER BY 1 NULLS LAST",
     "SELECT * FROM b y CROSS JOIN c LEFT JOIN a x ON x.id = c.id AND x.k = 5\r\nWHERE c.v = y.v\r\nORDER BY 1"},
    // In a sub-query; BETWEEN's AND is not a condition boundary.
    {"SELECT (SELECT COUNT(*) FROM a, b WHERE a.i = b.i (+) AND a.d BETWEEN 1 AND 2) N FROM dual",
     "SELECT (SELECT COUNT(*) FROM a LEFT JOIN b ON a.i = b.i\r\nWHERE a.d BETWEEN 1 AND 2) N FROM dual",
     "SELECT (SELECT COUNT(*) FROM a LEFT JOIN b ON a.i = b.i\r\nWHERE a.d BETWEEN 1 AND 2) N FROM dual"},
    // SQLite sorts NULLs as PostgreSQL does: last ascending, first descending.
    {"SELECT A FROM T ORDER BY DATE_TIME_OFF, b.X desc , NVL(C, 0) ASC",
     "SELECT A FROM T ORDER BY DATE_TIME_OFF NULLS LAST, b.X desc NULLS FIRST , COALESCE(C, 0) ASC NULLS LAST",
     "SELECT A FROM T ORDER BY DATE_TIME_OFF, b.X desc , COALESCE(C, 0) ASC"},
    {"SELECT (SELECT MAX(X) FROM (SELECT X FROM U ORDER BY X DESC LIMIT 3)) M FROM T ORDER BY A NULLS FIRST;",
     "SELECT (SELECT MAX(X) FROM (SELECT X FROM U ORDER BY X DESC NULLS FIRST LIMIT 3)) M FROM T ORDER BY A NULLS "
     "FIRST;",
     "SELECT (SELECT MAX(X) FROM (SELECT X FROM U ORDER BY X DESC LIMIT 3)) M FROM T ORDER BY A NULLS FIRST;"},
    {"SELECT ROW_NUMBER() OVER (ORDER BY D ROWS UNBOUNDED PRECEDING) FROM T ORDER BY 'ORDER BY' -- ORDER BY x",
     "SELECT ROW_NUMBER() OVER (ORDER BY D NULLS LAST ROWS UNBOUNDED PRECEDING) FROM T ORDER BY 'ORDER BY' NULLS "
     "LAST -- ORDER BY x",
     "SELECT ROW_NUMBER() OVER (ORDER BY D ROWS UNBOUNDED PRECEDING) FROM T ORDER BY 'ORDER BY' -- ORDER BY x"},
};

// Every row of kCases becomes its own test, printed through PrintTo.
INSTANTIATE_TEST_SUITE_P(Statements, DialectCase, ::testing::ValuesIn(kCases));

// Bind names come back upper-cased, once each, in order of first appearance, which matches the
// parameter numbers. The repeated :q_ adds nothing, and the space before ) does not join P0.
TEST(Dialect, BindNamesInParameterOrder)
{
    const auto t = translate(QStringLiteral("VALUES (:q_,:W_, :q_, :P0 )"), Target::Postgres);
    EXPECT_EQ(t.bindNames, (QStringList{"Q_", "W_", "P0"}));
}

// Each of these statements must be refused with a DbError rather than translated. The cases are a
// TO_DATE literal naming no real date or hour, (+) beside OR, (+) on both sides of one condition,
// and (+) on a column with no table before it.
TEST(Dialect, RefusesWhatItCannotTranslate)
{
    const char* bad[] = {
        "SELECT 1 FROM t WHERE TO_DATE('31.02.2024','DD.MM.YYYY') > x",              // impossible date
        "SELECT 1 FROM t WHERE TO_DATE('1.2.2024 25:00','DD.MM.YYYY HH24:MI') > x",  // impossible hour
        "SELECT 1 FROM a, b WHERE a.i = b.i(+) OR a.j = 1",                          // OR beside (+)
        "SELECT 1 FROM a, b WHERE a.i(+) = b.i(+)",                                  // both sides optional
        "SELECT 1 FROM a, b WHERE i = b.i AND j(+) = 1",                             // no table named
    };
    for (const char* sql : bad) {
        EXPECT_THROW(translate(QString::fromLatin1(sql), Target::Sqlite), DbError) << sql;
    }
}

// Leading whitespace, an opening parenthesis and a comment line do not change the kind. SELECT ...
// FOR UPDATE counts as a change, and so does ROLLBACK TO SAVEPOINT, because it leaves the
// transaction open rather than ending it.
TEST(Dialect, ClassifiesStatementsByTransactionEffect)
{
    const std::pair<const char*, StatementKind> cases[] = {
        {"  select * from t", StatementKind::Query},
        {"(SELECT 1 FROM dual)", StatementKind::Query},
        {"SELECT * FROM t FOR UPDATE", StatementKind::Change},
        {"UPDATE KESTRUNS SET DEL_PROP = 1", StatementKind::Change},
        {"-- note\r\nINSERT INTO t VALUES (1)", StatementKind::Change},
        {"DELETE FROM KESTRUN_RES_IN_GR", StatementKind::Change},
        {"CREATE DATABASE x", StatementKind::Ddl},
        {"drop table t", StatementKind::Ddl},
        {"COMMIT", StatementKind::Commit},
        {"rollback work", StatementKind::Rollback},
        {"ROLLBACK TO SAVEPOINT a", StatementKind::Change},
    };
    for (const auto& [sql, kind] : cases) EXPECT_EQ(sql_dialect::classify(QString::fromLatin1(sql)), kind) << sql;
}

}  // namespace
