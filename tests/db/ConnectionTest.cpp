// Connections, their strings and transactions; what the engine does to the
// files it is pointed at, and what it says when the file, the disk or another
// program stands in the way.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDatabase.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/EngineRegistry.h"
#include "db/LockWait.h"
#include "db/pg/PgLink.h"
#include "support/ErrorOf.h"
#include "support/FileText.h"
#include "support/ReadOnlyFile.h"

namespace fo {
namespace {

using dbtest::TempDatabase;
using test::errorOf;

long countRows(Connection& cn, const std::string& table) {
    return static_cast<long>(cn.execute("select count(*) from " + table)->field(0).toInt());
}

TEST(ConnectionString, KeysAreCaseInsensitiveAndValuesMayHoldEqualsAndSemicolons) {
    const auto parts = ConnectionStringParts::parse("provider=SQLite; DATA SOURCE=/x/a=b.db ;Extra=1");
    EXPECT_EQ(parts.provider + "|" + parts.dataSource + "|" + parts.get("extra") + "|" + parts.get("missing"),
              "SQLite|/x/a=b.db|1|");
    // Paths with semicolons, quotes and spaces survive the round trip.
    EXPECT_EQ(sqliteConnectionString("/x/y.db"), "Provider=SQLite;Data Source=/x/y.db");
    for (const std::string path : {"/tmp/a;b.db", "/tmp/q\"uote.db", "/tmp/收费 1.db"})
        EXPECT_EQ(ConnectionStringParts::parse(sqliteConnectionString(path)).dataSource, path);
}

// A host's own engine opens every connection naming its provider, whatever
// the case, and only those; once forgotten, the provider is unknown again,
// as one no engine was ever registered for.
TEST(ConnectionString, AHostsEngineOpensItsProviderOnlyAndAnUnknownOneIsRefused) {
    Connection refused;
    refused.setConnectionString("Provider=SQLOLEDB.1;Data Source=server");
    EXPECT_EQ(errorOf([&] { refused.open(); }).code(), dberr::BadProvider);
    EXPECT_EQ(refused.state(), Connection::Closed);
    EXPECT_EQ(errorOf([] { openEngine("Data Source=/tmp/x.db", 1); }).code(), dberr::BadProvider);

    std::string seenSource;
    OpenMode seenMode = OpenMode::Existing;
    registerEngine("HostOdbc", [&](const ConnectionStringParts& parts, int timeout, OpenMode mode) {
        seenSource = parts.dataSource;
        seenMode = mode;
        return openEngine("Provider=SQLite;Data Source=:memory:", timeout, mode);
    });
    Connection cn;
    cn.open("provider=hostodbc;Data Source=office", OpenMode::CreateNew);
    EXPECT_EQ(cn.execute("select 40+2")->field(0).toInt(), 42);
    EXPECT_EQ(seenSource, "office");
    EXPECT_EQ(seenMode, OpenMode::CreateNew);
    seenSource.clear();
    EXPECT_NE(openEngine("Provider=sqlite;Data Source=:memory:", 1), nullptr);
    EXPECT_EQ(seenSource, "");

    EXPECT_TRUE(unregisterEngine("HOSTODBC") && !unregisterEngine("HostOdbc"));
    EXPECT_EQ(errorOf([] { openEngine("Provider=HostOdbc;Data Source=office", 1); }).code(), dberr::BadProvider);
}

TEST(Connection, OpensOnceKeepsItsStringWhileOpenReturnsASetOnlyForColumnsAndTellsErrorsInChinese) {
    TempDatabase db;
    Connection cn;
    EXPECT_EQ(cn.state(), Connection::Closed);
    EXPECT_EQ(errorOf([&] { cn.execute("select 1"); }).code(), dberr::NotOpen);
    cn.open(db.connectionString());
    EXPECT_EQ(cn.state(), Connection::Open);
    EXPECT_EQ(errorOf([&] { cn.open(); }).code(), dberr::AlreadyOpen);
    EXPECT_EQ(errorOf([&] { cn.setConnectionString("Provider=SQLite;Data Source=/tmp/other.db"); }).code(),
              dberr::AlreadyOpen);
    EXPECT_EQ(cn.connectionString(), db.connectionString());
    cn.execute("create table t(a int)");
    cn.close();
    cn.close();  // closing a closed connection is harmless
    EXPECT_EQ(cn.state(), Connection::Closed);
    cn.open();  // and it can be opened again on the same string
    EXPECT_EQ(countRows(cn, "t"), 0);

    // A statement returns a set only when it has columns, and says how many
    // rows it changed.
    long created = 99, updated = 0, deleted = 0;
    EXPECT_EQ(cn.execute("create table u(id int, mc varchar(20))", &created), nullptr);
    cn.execute("insert into u values(1,'a')");
    cn.execute("insert into u values(2,'b')");
    EXPECT_EQ(cn.execute("update u set mc='c'", &updated), nullptr);
    cn.execute("delete from u where id=1", &deleted);
    EXPECT_EQ(std::vector<long>({created, updated, deleted}), std::vector<long>({0, 2, 1}));
    auto empty = cn.execute("select id, mc from u where id<0");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->fieldCount(), 2u);
    EXPECT_TRUE(empty->eof());

    // Errors tell the clerk in Chinese and keep the engine's words and the statement.
    const DbError e = errorOf([&] { cn.execute("select * from x"); });
    EXPECT_EQ(e.description() + "|" + e.what() + "|" + e.engineText() + "|" + e.statement(),
              "数据库操作失败，本次操作没有保存。|数据库操作失败，本次操作没有保存。|no such table: x|select * from x");
    EXPECT_EQ(e.kind(), DbErrorKind::Other);
    EXPECT_EQ(e.code() & 0xff, SQLITE_ERROR);
    EXPECT_THROW(cn.execute("selec 1"), DbError);
    EXPECT_EQ(cn.state(), Connection::Open);  // a failed statement leaves the session usable
    // A text without any statement is as wrong as a misspelt one.
    for (const std::string blank : {"", " ", "\r\n\t"}) {
        EXPECT_EQ(errorOf([&] { cn.execute(blank); }).code(), dberr::EmptyStatement) << "[" << blank << "]";
    }
    // Text no engine would store as typed (a NUL, bytes that are not UTF-8,
    // an encoded surrogate) is refused before it runs, written or bound.
    cn.execute("create table v(mc text)");
    for (const std::string& bad : {std::string("a\0b", 3), std::string("\xff"), std::string("\xed\xa0\x80"),
                                  std::string("\xc0\xaf"), std::string("\xe5\xbc")}) {
        EXPECT_EQ(errorOf([&] { cn.execute("insert into v values('" + bad + "')"); }).code(), dberr::BadText);
        EXPECT_EQ(errorOf([&] { cn.prepare("insert into v values(?)").bind(1, Value(bad)); }).code(), dberr::BadText);
    }
    cn.execute("insert into v values('张三 😀 O''Neil')");
    EXPECT_EQ(countRows(cn, "v"), 1);
}

// Another session reads the committed state, without waiting, while a
// transaction writes (sessions run in WAL mode, foreign keys off as the
// books were written, a commit on disk before it returns unless the string
// says otherwise); a commit or rollback outside a transaction and a second
// begin are refused. A guard rolls back unless committed (every posting
// commits through one); a close rolls back what is open.
TEST(ConnectionTransactions, CommitKeepsRollbackDiscardsGuardAndCloseRollBackAndOthersSeeOnlyWhatIsCommitted) {
    TempDatabase db;
    ConnectionPtr cn = db.connect(), other = db.connect();
    cn->execute("create table t(a int)");
    EXPECT_EQ(other->execute("pragma journal_mode")->field(0).toText(), "wal");
    EXPECT_EQ(other->execute("pragma foreign_keys")->field(0).toInt(), 0);
    // 2 = FULL: the WAL is synced at every commit, not only at checkpoints.
    EXPECT_EQ(other->execute("pragma synchronous")->field(0).toInt(), 2);
    EXPECT_EQ(openConnection(db.connectionString() + ";Synchronous=Normal")
                  ->execute("pragma synchronous")->field(0).toInt(), 1);
    other->setCommandTimeout(1);
    EXPECT_EQ(errorOf([&] { cn->commitTrans(); }).code(), dberr::BadTransaction);
    EXPECT_EQ(errorOf([&] { cn->rollbackTrans(); }).code(), dberr::BadTransaction);
    cn->beginTrans();
    EXPECT_EQ(errorOf([&] { cn->beginTrans(); }).code(), dberr::BadTransaction);
    EXPECT_TRUE(cn->inTransaction());
    cn->execute("insert into t values(1)");
    EXPECT_EQ(countRows(*other, "t"), 0);
    cn->commitTrans();
    EXPECT_FALSE(cn->inTransaction());
    EXPECT_EQ(countRows(*other, "t"), 1);
    cn->beginTrans();
    cn->execute("insert into t values(2)");
    cn->writeEngineStamp(0x12345678, 7);  // the stamp is part of the transaction
    EXPECT_EQ(std::make_pair(countRows(*cn, "t"), countRows(*other, "t")), std::make_pair(2L, 1L));
    cn->rollbackTrans();
    EXPECT_EQ(countRows(*cn, "t"), 1);
    EXPECT_EQ(cn->readEngineStamp().applicationId, 0);

    try {
        Transaction tx(*cn);
        cn->execute("insert into t values(1)");
        cn->execute("insert into nowhere values(1)");
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_FALSE(cn->inTransaction());
    EXPECT_EQ(countRows(*cn, "t"), 1);
    {
        Transaction tx(*cn);
        cn->execute("insert into t values(3)");
        cn->close();  // the guard must not throw from its destructor
    }
    EXPECT_EQ(countRows(*other, "t"), 1);
    cn->open();
    EXPECT_TRUE(!cn->inTransaction() && countRows(*cn, "t") == 1);
}

// How a PostgreSQL database is named: the provider form and URIs, what
// libpq is handed, and what the program shows and keeps (never a password);
// both forms name the same server, database and user; the maintenance
// database is reached the same way, and anything else is a file.
TEST(PgLink, BothFormsBecomeLibpqKeywordsOrAUriNameOneServerAndUserReachTheMaintenanceDatabaseAndNeverShowAPassword) {
    const std::string link = "Provider=PostgreSQL;Host=/run/postgresql;Port=5433;Database=O'Brien school;User ID=clerk";
    EXPECT_EQ(std::vector<bool>({isPostgresLink(link), isPostgresLink("postgresql://clerk@db.school.lan/fees"),
                                 isPostgresLink(" postgres://db/fees"),
                                 isPostgresLink("Provider=SQLite;Data Source=/tmp/postgresql.db"),
                                 isPostgresLink("/tmp/postgresql://x.db")}),
              std::vector<bool>({true, true, true, false, false}));
    EXPECT_EQ(pgConninfo(link), "dbname='O\\'Brien school' host='/run/postgresql' port='5433' user='clerk'");
    // A URI goes to libpq as it stands, unless it carries a password, which
    // is refused in either form wherever it is written.
    EXPECT_EQ(pgConninfo("postgresql://clerk@db/fees?sslmode=require"), "postgresql://clerk@db/fees?sslmode=require");
    for (const char* withPassword : {"Provider=PostgreSQL;Host=db;Database=fees;Password=secret",
                                     "postgresql://clerk:secret@db/fees", "postgresql://clerk@db/fees?password=secret"}) {
        EXPECT_THROW(pgConninfo(withPassword), DbError) << withPassword;
        EXPECT_THROW(pgLinkParts(withPassword), DbError) << withPassword;
        EXPECT_EQ(shownWithoutPassword(withPassword).find("secret"), std::string::npos) << withPassword;
    }
    EXPECT_THROW(pgConninfo("Provider=PostgreSQL;Host=db"), DbError);

    const PgLinkParts p = pgLinkParts("postgresql://clerk@db.school.lan:5433/fees");
    EXPECT_EQ(p.host + "|" + p.port + "|" + p.database + "|" + p.user, "db.school.lan|5433|fees|clerk");
    EXPECT_EQ(shownWithoutPassword("postgresql://clerk:secret@db.school.lan:5433/fees"),
              "Provider=PostgreSQL;Host=db.school.lan;Port=5433;Database=fees;User ID=clerk");
    EXPECT_EQ(shownWithoutPassword("/srv/fees.db"), "/srv/fees.db");
    // A socket folder as the host, and a value that needs quoting.
    const PgLinkParts q = pgLinkParts(pgProviderString(PgLinkParts{"/tmp/a;b", "", "fees", ""}));
    EXPECT_EQ(q.host + "|" + q.database, "/tmp/a;b|fees");

    EXPECT_EQ(pgLinkToDatabase("Provider=PostgreSQL;Host=db;Database=fees;User ID=clerk", "postgres"),
              "Provider=PostgreSQL;Host=db;Database=postgres;User ID=clerk");
    EXPECT_EQ(pgLinkToDatabase("postgresql://clerk:pw@db:5433/fees?sslmode=require", "postgres"),
              "postgresql://clerk:pw@db:5433/postgres?sslmode=require");
    EXPECT_EQ(pgLinkToDatabase("postgresql://db", "新 库"), "postgresql://db/%E6%96%B0%20%E5%BA%93");
    EXPECT_EQ(pgLinkToDatabase("postgresql:///fees?host=/tmp/pg", "postgres"), "postgresql:///postgres?host=/tmp/pg");
    // A database is a file unless it is a connection string or a URI.
    EXPECT_EQ(linkStringFor("/srv/fees.db"), sqliteConnectionString("/srv/fees.db"));
    EXPECT_EQ(linkStringFor("postgresql://db/fees"), "postgresql://db/fees");
    EXPECT_EQ(linkStringFor("Provider=SQLite;Data Source=/srv/a.db"), "Provider=SQLite;Data Source=/srv/a.db");
    EXPECT_FALSE(isLinkString("C:/fees;old.db"));
}

namespace fs = std::filesystem;

// A path in the test's own new folder, which nothing has made yet.
std::string freshPath(const TempDatabase& db, const std::string& name) {
    return (fs::path(db.path()).parent_path() / (fs::path(db.path()).stem().string() + name)).string();
}

TEST(DatabaseFile, AFileThatCannotBeWrittenIsReadAsItStandsWithNothingBesideItAndRefusesWrites) {
    TempDatabase db;
    {
        auto cn = db.connect();
        cn->execute("create table t(a int)");
        cn->execute("insert into t values(7)");
    }
    ASSERT_FALSE(fs::exists(db.path() + "-wal"));
    test::ReadOnlyFile readOnly(db.path());
    ASSERT_TRUE(readOnly.holds());
    auto cn = db.connect();
    EXPECT_EQ(cn->execute("select a from t")->field(std::size_t{0}).toInt(), 7);
    DbError refused = errorOf([&] { cn->execute("insert into t values(8)"); });
    EXPECT_TRUE(refused.kind() == DbErrorKind::ReadOnly && refused.description() == dbtext::ReadOnly);
    cn->close();
    EXPECT_FALSE(fs::exists(db.path() + "-wal") || fs::exists(db.path() + "-shm"));
}

TEST(DatabaseFile, OpeningNeverCreatesAFileNorReplacesOneMovedAwayAndCreationTakesOnlyAnEmptyPlace) {
    TempDatabase db;
    const std::string missing = freshPath(db, "-missing.db");
    DbError e = errorOf([&] { openConnection(sqliteConnectionString(missing)); });
    EXPECT_EQ(e.kind(), DbErrorKind::Missing);
    EXPECT_NE(e.description().find(missing), std::string::npos) << e.description();
    EXPECT_FALSE(fs::exists(missing));

    // Moved away during a session: the session's writes are refused and
    // a new session on the old name finds nothing; nothing appears there.
    auto first = db.connect();
    first->execute("create table t(a int)");
    const std::string moved = freshPath(db, "-moved.db");
    fs::rename(db.path(), moved);
    DbError gone = errorOf([&] { first->execute("insert into t values(1)"); });
    EXPECT_EQ(gone.kind(), DbErrorKind::Missing);
    EXPECT_NE(gone.description().find("移动"), std::string::npos) << gone.description();
    EXPECT_EQ(errorOf([&] { db.connect(); }).kind(), DbErrorKind::Missing);
    first->close();
    EXPECT_FALSE(fs::exists(db.path()));

    // Moved back and away again inside a transaction: its commit is refused
    // and nothing of it reaches the file.
    fs::rename(moved, db.path());
    auto second = db.connect();
    second->execute("create table u(a int)");
    second->beginTrans();
    second->execute("insert into u values(2)");
    fs::rename(db.path(), moved);
    EXPECT_EQ(errorOf([&] { second->commitTrans(); }).kind(), DbErrorKind::Missing);
    second->rollbackTrans();
    fs::rename(moved, db.path());
    second->close();
    EXPECT_EQ(db.connect()->execute("select count(*) from u")->field(std::size_t{0}).toInt(), 0);

    // Creation takes only an empty place and leaves content alone.
    const std::string notes = freshPath(db, "-notes.txt");
    std::ofstream(notes) << "somebody's notes";
    const DbError taken = errorOf([&] { createDatabase(sqliteConnectionString(notes)); });
    EXPECT_EQ(taken.code(), dberr::AlreadyExists);
    EXPECT_NE(taken.description().find(notes), std::string::npos);
    EXPECT_EQ(test::readWholeFile(notes), "somebody's notes");

    const std::string before = test::readWholeFile(db.path());
    EXPECT_EQ(errorOf([&] { createDatabase(db.connectionString()); }).code(), dberr::AlreadyExists);
    EXPECT_EQ(test::readWholeFile(db.path()), before);

    // An empty file is an empty place: it becomes a database in WAL mode.
    const std::string empty = freshPath(db, "-empty.db");
    std::ofstream(empty).close();
    auto cn = createDatabase(sqliteConnectionString(empty));
    EXPECT_EQ(cn->execute("PRAGMA journal_mode")->field(std::size_t{0}).toText(), "wal");
}

TEST(DatabaseFile, EachObstacleHasItsKindAndAChineseMessageThatSaysWhatToDo) {
    TempDatabase db;
    auto holder = db.connect();
    holder->execute("create table t(id int primary key, text varchar(2000))");
    holder->execute("insert into t values(1,'a')");

    // Another program holds the write lock longer than this session waits.
    auto clerk = db.connect();
    clerk->setCommandTimeout(1);
    holder->beginTrans();
    std::vector<bool> heard;
    setLockWaitObserver([&](bool waiting) { heard.push_back(waiting); });
    DbError busy = errorOf([&] { clerk->beginTrans(); });
    setLockWaitObserver({});
    EXPECT_EQ(busy.kind(), DbErrorKind::Busy);
    EXPECT_EQ(busy.description() + "|" + busy.engineText(), std::string(dbtext::Busy) + "|database is locked");
    // The front end was told of the wait and of its end.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    holder->rollbackTrans();
    EXPECT_FALSE(clerk->inTransaction());

    // (A broken key's and a refused write's kinds: the statements' and the read-only file's cases.)
    // No room left: the file may not grow past its present pages.
    const auto pages = clerk->execute("PRAGMA page_count")->field(std::size_t{0}).toInt();
    clerk->execute("PRAGMA max_page_count=" + std::to_string(pages));
    clerk->beginTrans();
    DbError full = errorOf([&] {
        for (int i = 10; i < 200; ++i)
            clerk->execute("insert into t values(" + std::to_string(i) + ",'" + std::string(1500, 'x') + "')");
    });
    EXPECT_TRUE(full.kind() == DbErrorKind::DiskFull && full.description() == dbtext::DiskFull);
    clerk->rollbackTrans();
    EXPECT_EQ(holder->execute("select count(*) from t")->field(std::size_t{0}).toInt(), 1);
}

}  // namespace
}  // namespace fo
