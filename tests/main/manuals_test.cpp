// The manuals as the program finds them beside itself, read back from the rendered PDFs.
#include "views/list/ReaderTools.h"

#include <gtest/gtest.h>

namespace {
// The PDF's text with its line breaks and runs of spaces as single spaces, and the typesetter's
// ligatures as their letters.
std::optional<QString> manualText(const char* name)
{
    auto text = PdfText(QStringLiteral(RVDESK_BIN_DIR "/") + QLatin1String(name));
    if (text)
        *text = text->simplified().replace(QChar(0xFB01), "fi").replace(QChar(0xFB02), "fl");
    return text;
}
} // namespace

TEST(Manuals, TheUserManualSaysWhatTheWizardWrites)
{
    for (const char* name : {"RV-500 HDT User Manual.pdf", "RV-500 SW User Manual.pdf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFile::exists(QStringLiteral(RVDESK_BIN_DIR "/") + QLatin1String(name)));
        const auto text = manualText(name);
        if (!text)
            GTEST_SKIP() << "pdftotext is not installed";
        // The wizard resets the unit and writes its own steps only.
        EXPECT_FALSE(text->contains("written back exactly as they were read"));
        EXPECT_TRUE(text->contains("Every setting that is not on one of the wizard's steps goes "
                                   "back to its factory value."));
        EXPECT_TRUE(text->contains("A turbine input is set to the amplifier sensitivity Low (~20 "
                                   "mV), whatever the unit had before: set it again on the "
                                   "Turbine Input page after the wizard."));
        EXPECT_TRUE(text->contains("The slave address and the baud rate are kept unless you "
                                   "change them at the Modbus step."));
    }
}
