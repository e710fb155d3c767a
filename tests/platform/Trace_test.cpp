#include "TempDir.h"
#include "Trace.h"

#include <QDir>

class TraceFileTest : public TTempDirTest
{
};

TEST_F(TraceFileTest, FileDestinationRotatesAtMaxSize)
{
    const QString file = path("logs/codesite.csl");
    Trace::SetDestination(QStringLiteral("File[Path=%1;MaxSize=1;MaxParts=3]").arg(file));
    ASSERT_TRUE(Trace::Enabled());
    for (int i = 0; i < 200; ++i)
        Trace::Send(QString(20, QChar('a' + i % 26)));
    Trace::Disable();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(file + ".1"));
    EXPECT_TRUE(QFile::exists(file + ".2"));
    EXPECT_FALSE(QFile::exists(file + ".3")) << "MaxParts bounds the parts kept";
    EXPECT_LE(QFileInfo(file).size(), 1024);
}
