// How a PostgreSQL database is named: the provider form and URIs, what
// libpq is handed, and what the program shows and keeps (never a password).
#include <gtest/gtest.h>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/pg/PgLink.h"

namespace fo {
namespace {

TEST(PgLink, TheProviderFormBecomesLibpqKeywordsQuotedAsLibpqReadsThem) {
    const std::string link = "Provider=PostgreSQL;Host=/run/postgresql;Port=5433;Database=O'Brien school;User ID=clerk";
    EXPECT_TRUE(isPostgresLink(link));
    EXPECT_TRUE(isPostgresLink("postgresql://clerk@db.school.lan/fees"));
    EXPECT_TRUE(isPostgresLink(" postgres://db/fees"));
    EXPECT_FALSE(isPostgresLink("Provider=SQLite;Data Source=/tmp/postgresql.db"));
    EXPECT_FALSE(isPostgresLink("/tmp/postgresql://x.db"));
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
}

TEST(PgLink, BothFormsNameTheSameServerDatabaseAndUserAndThePasswordIsNeverShown) {
    const PgLinkParts p = pgLinkParts("postgresql://clerk@db.school.lan:5433/fees");
    EXPECT_EQ(p.host, "db.school.lan");
    EXPECT_EQ(p.port, "5433");
    EXPECT_EQ(p.database, "fees");
    EXPECT_EQ(p.user, "clerk");
    EXPECT_EQ(shownWithoutPassword("postgresql://clerk:secret@db.school.lan:5433/fees"),
              "Provider=PostgreSQL;Host=db.school.lan;Port=5433;Database=fees;User ID=clerk");
    EXPECT_EQ(shownWithoutPassword("/srv/fees.db"), "/srv/fees.db");
    // A socket folder as the host, and a value that needs quoting.
    const PgLinkParts q = pgLinkParts(pgProviderString(PgLinkParts{"/tmp/a;b", "", "fees", ""}));
    EXPECT_EQ(q.host, "/tmp/a;b");
    EXPECT_EQ(q.database, "fees");
}

TEST(PgLink, TheMaintenanceDatabaseIsReachedTheSameWayAndAnythingElseIsAFile) {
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

}  // namespace
}  // namespace fo
