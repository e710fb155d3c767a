// The page registry: every page of the enumeration once, and what the view, the movie and the
// daily log take from it kept apart (no two pages share a sheet, a code or a bar position).
#include "pd_pageregistry.h"

#include "QtGTest.h"

#include <gtest/gtest.h>

#include <set>

TEST(PageRegistry, EachPageOnceUnderItsOwnName)
{
    const std::pair<TUIDialogPage, const char*> names[] = {
        {dpMain, "dpMain"},
        {dpSystemConfig, "dpSystemConfig"},
        {dpModbusConfig, "dpModbusConfig"},
        {dpWellsiteInfo, "dpWellsiteInfo"},
        {dpFlowArchive, "dpFlowArchive"},
        {dpUserEvents, "dpUserEvents"},
        {dpTurbineConfig, "dpTurbineConfig"},
        {dpKFactor, "dpKFactor"},
        {dpGasComposition, "dpGasComposition"},
        {dpAnalogOutput, "dpAnalogOutput"},
        {dpPulseOutput, "dpPulseOutput"},
        {dpTestAnalogOutput, "dpTestAnalogOutput"},
        {dpTestPulseOutput, "dpTestPulseOutput"},
    };
    ASSERT_EQ(PageSpecs().size(), size_t(TUIDialogPageCount));
    for (const auto& [page, name] : names) {
        EXPECT_EQ(PageSpec(page).Page, page) << name;
        EXPECT_EQ(PageTable(page).Page, int(page)) << name;
        EXPECT_EQ(TUIDialogPageName(page), name);
    }
    EXPECT_EQ(PageSpecs().front().Page, dpMain);
    EXPECT_EQ(TUIDialogPageName(TUIDialogPage(13)), "13");
    EXPECT_EQ(PageSpec(TUIDialogPage(-1)).Page, dpMain);
}

TEST(PageRegistry, SheetsCodesAndBarPositionsAreEachPagesOwn)
{
    std::set<QString> sheets, codes;
    std::set<int> bars;
    for (const TPageSpec& s : PageSpecs()) {
        const char* name = s.Name;
        EXPECT_EQ(s.Table.Sheet.isEmpty(), s.Page == dpMain) << name;
        if (s.Page != dpMain) {
            EXPECT_TRUE(sheets.insert(s.Table.Sheet).second) << name;
        }
        // A page without an action ticks the action of the page that opens it.
        EXPECT_TRUE(PageSpec(s.ActionPage).Action || s.Page == dpMain) << name;
        if (!s.Action)
            continue;
        EXPECT_EQ(s.ActionPage, s.Page) << name;
        EXPECT_TRUE(codes.insert(QString::fromLatin1(s.Code)).second) << name;
        EXPECT_TRUE(bars.insert(s.BarPos).second) << name;
        EXPECT_EQ(PageOfMovieCode(QString::fromLatin1(s.Code)), s.Page) << name;
    }
    EXPECT_EQ(codes.size(), PageActions().size());
    EXPECT_EQ(PageOfMovieCode(""), std::nullopt);
    EXPECT_EQ(PageOfMovieCode("HA"), std::nullopt);
    // The codes the movie knows its buttons by.
    EXPECT_STREQ(PageSpec(dpSystemConfig).Code, "SC");
    EXPECT_STREQ(PageSpec(dpFlowArchive).Code, "FA");
    EXPECT_STREQ(PageSpec(dpPulseOutput).Code, "PO");
    EXPECT_STREQ(PageSpec(dpGasComposition).Code, "");
    EXPECT_STREQ(PageSpec(dpMain).Code, "");
    EXPECT_EQ(PageOfMovieCode("KF"), dpKFactor);
    EXPECT_EQ(PageOfMovieCode("UE"), dpUserEvents);
}
