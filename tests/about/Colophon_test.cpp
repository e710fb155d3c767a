#include "AboutTestSupport.h"
#include "Colophon.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

struct TAboutArgs
{
    QByteArray file;
    QByteArray product = "RV-500";
    QByteArray productType;
    QByteArray secondTitle = "Interface";
    int32_t brandVisible = 1;
    QByteArray developedBy = "Developed for Tolmark.";
    QByteArray trademark = "Ostra is a trademark of Tolmark.";
    QByteArray registered;
    uint8_t markSwitch = 0;
};

bool Show(const TAboutArgs& a)
{
    return ShowAbout(a.file.constData(), a.product.constData(), a.productType.constData(),
                     a.secondTitle.constData(), a.brandVisible, a.developedBy.constData(),
                     a.trademark.constData(), a.registered.constData(), a.markSwitch, 0, 0, "", "",
                     "", "", "", "");
}

QString Text(QDialog& w, const char* label)
{
    auto* l = Child<QLabel>(w, label);
    return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(label));
}

bool Shown(QDialog& w, const char* name)
{
    auto* c = Child<QWidget>(w, name);
    return c && c->isVisible();
}

class ColophonTest : public ::testing::Test
{
  protected:
    QTemporaryDir tmp;
    QString VersionFile(const QByteArray& block)
    {
        const QString file = FileWithVersionBlock(tmp.path(), block);
        EXPECT_FALSE(file.isEmpty()) << "objcopy failed";
        return file;
    }
};

} // namespace

TEST(ColophonExports, ExactlyShowAbout)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), ColophonLibraryPath()});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    const QList<QByteArray> lines = nm.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(" T ShowAbout")) << lines[0].toStdString();
}

// The main program's arguments with a version block.
TEST_F(ColophonTest, ProgramArgumentsShowTheBlocksVersionAndCopyright)
{
    TAboutArgs args;
    args.file = VersionFile("ProductVersion=4.2.1\nLegalCopyright=Copyright (C) 2031 Ostra\n")
                    .toLocal8Bit();
    bool checked = false;
    OnNextModal([&](QDialog& w) {
        checked = true;
        EXPECT_EQ(w.windowTitle(), "About RV-500 ");
        EXPECT_EQ(Text(w, "lbProductName"), "RV-500");
        EXPECT_EQ(Text(w, "lbSecondTitle"), "Interface");
        EXPECT_EQ(Text(w, "lbVersion"), "4.2.1");
        EXPECT_EQ(Text(w, "lbCopyright"), "Copyright (C) 2031 Ostra");
        EXPECT_EQ(Text(w, "lbDevelopedBy"), "Developed for Tolmark.");
        EXPECT_EQ(Text(w, "lbTradeMarkText"), "Ostra is a trademark of Tolmark.");
        EXPECT_TRUE(Shown(w, "lbTradeMarkText"));
        EXPECT_FALSE(Shown(w, "lbRegisteredText"));
        EXPECT_TRUE(Shown(w, "lbTM"));
        EXPECT_FALSE(Shown(w, "lbR"));
        EXPECT_TRUE(Shown(w, "ImageOstra"));
        EXPECT_EQ(w.size(), QSize(519, 268));
        const int nameWidth = Child<QLabel>(w, "lbProductName")->width();
        EXPECT_EQ(Child<QLabel>(w, "lbTM")->x(), nameWidth + 15);
        EXPECT_EQ(Child<QLabel>(w, "lbProductType")->x(), nameWidth + 15 + 20);
        EXPECT_EQ(Child<QPushButton>(w, "btnTechnicalSupport")->text(), "    Technical Support");
        EXPECT_EQ(Child<QPushButton>(w, "btnLicenseAgreement")->text(), "    License Agreement");
        Child<QPushButton>(w, "btnOk")->click();
        EXPECT_FALSE(w.isVisible());
    });
    EXPECT_TRUE(Show(args));
    EXPECT_TRUE(checked);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0) << "the window is freed";
}

TEST_F(ColophonTest, SecondTitleSignsAndTrademarkLines)
{
    const QString file = VersionFile("ProductVersion=4.2.1\nLegalCopyright=(C) Ostra\n");
    struct Case
    {
        const char* name;
        QByteArray secondTitle, trademark, registered, productType;
        uint8_t markSwitch;
        QString title, version, caption, trademarkLine, registeredLine;
    };
    const Case cases[] = {
        {"empty second title takes the version", "", "TM line", "", "", 0, "4.2.1", "",
         "About RV-500 ", "TM line", ""},
        {"blank trademark line stays hidden", "Interface", "   ", "Reg line  ", "Pro", 1,
         "Interface", "4.2.1", "About RV-500 Pro", "", "Reg line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAboutArgs args;
        args.file = file.toLocal8Bit();
        args.secondTitle = c.secondTitle;
        args.trademark = c.trademark;
        args.registered = c.registered;
        args.productType = c.productType;
        args.markSwitch = c.markSwitch;
        OnNextModal([&](QDialog& w) {
            EXPECT_EQ(Text(w, "lbSecondTitle"), c.title);
            EXPECT_EQ(Text(w, "lbVersion"), c.version);
            EXPECT_EQ(w.windowTitle(), c.caption);
            EXPECT_EQ(Shown(w, "lbTradeMarkText"), !c.trademarkLine.isEmpty());
            EXPECT_EQ(Shown(w, "lbRegisteredText"), !c.registeredLine.isEmpty());
            if (!c.registeredLine.isEmpty()) {
                EXPECT_EQ(Text(w, "lbRegisteredText"), c.registeredLine);
            }
            EXPECT_EQ(Shown(w, "lbTM"), c.markSwitch == 0);
            EXPECT_EQ(Shown(w, "lbR"), c.markSwitch != 0);
            const int nameWidth = Child<QLabel>(w, "lbProductName")->width();
            EXPECT_EQ(Child<QLabel>(w, "lbR")->x(), nameWidth + 17);
            EXPECT_EQ(Child<QLabel>(w, "lbProductType")->x(), nameWidth + 15 + 20);
        });
        EXPECT_TRUE(Show(args));
    }
}

// A missing file, a file without a block and a null path leave the design texts; null texts
// count as empty; 8-bit texts are Windows-1252, also where it leaves a byte undefined.
TEST_F(ColophonTest, NoVersionBlockAndOddTexts)
{
    const QByteArray withoutBlock = VersionFile({}).toLocal8Bit();
    const QByteArray missing = (tmp.path() + "/missing.so").toLocal8Bit();
    for (const char* file :
         {missing.constData(), withoutBlock.constData(), static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(file ? file : "null path");
        OnNextModal([&](QDialog& w) {
            EXPECT_EQ(Text(w, "lbVersion"), "Version information not available");
            EXPECT_EQ(Text(w, "lbCopyright"), "All rights reserved.");
            EXPECT_EQ(Text(w, "lbProductName"), QString::fromUtf8("Caf\u00e9 \u20ac\u0081"));
            EXPECT_EQ(Text(w, "lbSecondTitle"), "");
            EXPECT_EQ(Text(w, "lbDevelopedBy"), "");
            EXPECT_FALSE(Shown(w, "lbTradeMarkText"));
            EXPECT_FALSE(Shown(w, "ImageOstra"));
            EXPECT_EQ(w.windowTitle(), QString::fromUtf8("About Caf\u00e9 \u20ac\u0081 "));
        });
        EXPECT_TRUE(ShowAbout(file, "Caf\xe9 \x80\x81", nullptr, nullptr, 0, nullptr, nullptr,
                              nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr));
    }
}

TEST_F(ColophonTest, SupportAndLicencePagesOpenModallyAndBackClosesThem)
{
    for (const QByteArray& product : {QByteArray("RV-500"), QByteArray("Quillan")}) {
        SCOPED_TRACE(product.toStdString());
        TAboutArgs args;
        args.product = product;
        args.file = VersionFile("ProductVersion=4.2.1\n").toLocal8Bit();
        bool supportSeen = false, licenceSeen = false;
        OnNextModal([&](QDialog& about) {
            OnNextModal([&](QDialog& page) {
                supportSeen = true;
                EXPECT_EQ(page.windowTitle(), "Technical Support");
                EXPECT_NE(&page, &about);
                const QString details = Child<QPlainTextEdit>(page, "memoDetails")->toPlainText();
                EXPECT_TRUE(details.contains("Product: " + product + " Interface"))
                    << details.toStdString();
                EXPECT_TRUE(details.contains("Version: 4.2.1"));
                Child<QPushButton>(page, "btnBack")->click();
                EXPECT_FALSE(page.isVisible());
            });
            Child<QPushButton>(about, "btnTechnicalSupport")->click();
            OnNextModal([&](QDialog& page) {
                licenceSeen = true;
                EXPECT_EQ(page.windowTitle(), "License Agreement");
                auto* memo = Child<QPlainTextEdit>(page, "memoLicense");
                ASSERT_NE(memo, nullptr);
                EXPECT_TRUE(memo->toPlainText().startsWith("END-USER LICENSE AGREEMENT"));
                const QColor expected = product == "Quillan" ? QColor(0xEE, 0xEE, 0xEE) : Qt::white;
                const QImage shot = memo->viewport()->grab().toImage();
                EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), expected);
                Child<QPushButton>(page, "btnBack")->click();
                EXPECT_FALSE(page.isVisible());
            });
            Child<QPushButton>(about, "btnLicenseAgreement")->click();
            EXPECT_TRUE(about.isVisible()) << "the about window stays open under its pages";
        });
        EXPECT_TRUE(Show(args));
        EXPECT_TRUE(supportSeen);
        EXPECT_TRUE(licenceSeen);
    }
}

// One window at a time, only on the application's thread.
TEST_F(ColophonTest, RefusedWhileOpenAndFromAnotherThread)
{
    bool nested = true;
    OnNextModal([&](QDialog&) { nested = Show({}); });
    EXPECT_TRUE(Show({}));
    EXPECT_FALSE(nested);

    bool fromThread = true;
    std::thread other([&] { fromThread = Show({}); });
    other.join();
    EXPECT_FALSE(fromThread);
}

// A caller without a Qt application object: another program loads the library and calls it.
TEST(ColophonCaller, WithoutApplicationObjectTheResultIsFalse)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    const QString script = QStringLiteral(
        "import ctypes, sys\n"
        "lib = ctypes.CDLL(sys.argv[1])\n"
        "lib.ShowAbout.restype = ctypes.c_bool\n"
        "args = [b'/no/such/file', b'RV-500', None, b'Interface', ctypes.c_int32(1), None,\n"
        "        b'TM', None, ctypes.c_uint8(0), ctypes.c_uint8(0), ctypes.c_uint8(0)]\n"
        "args += [None] * 6\n"
        "print(lib.ShowAbout(*args))\n");
    QProcess p;
#ifdef RVDESK_SANITIZER_RUNTIME
    // An instrumented library needs its runtime loaded first; Python's own allocations at exit
    // are not the library's leaks (those the in-process tests see).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(RVDESK_SANITIZER_RUNTIME));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    p.setProcessEnvironment(env);
#endif
    p.start(python, {QStringLiteral("-c"), script, ColophonLibraryPath()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "False");
}
