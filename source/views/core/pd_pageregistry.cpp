/*
 * Holds the one table of the device view's pages and answers lookups from it. Each page is written
 * as a TEntry and turned into a TPageSpec. PageSpecs builds the list on first use; PageSpec
 * indexes it by page through an array filled from that list. PageActions keeps only the pages that
 * have a menu action, and PageOfMovieCode searches those. Every lookup returns a reference into
 * the static list, which is never changed once built, so the references stay valid for the rest of
 * the run.
 */
#include "pd_pageregistry.h"

#include <array>

namespace {

// One page as written below; its action's page defaults to the page itself.
struct TEntry
{
    TUIDialogPage Page;
    const char* Name;
    const char* Sheet = "";
    const char* Focus = "";
    // These are page numbers for the read side of the spec's table; Written lists the page maps on
    // the write side, and some pages, such as the two archives, leave it empty.
    std::vector<int> Read{};
    std::vector<TPageMap> Written{};
    // A null action means the page has no menu action, so PageActions skips it and its Code is
    // never searched.
    const char* Action = nullptr;
    const char* Caption = "";
    int BarPos = 0;
    const char* BarFace = "";
    const char* Code = "";
    // When this is left empty, spec() points it at the page itself; pages that are reached through
    // another page's action set it, for example the test pages.
    std::optional<TUIDialogPage> ActionPage{};
    bool IdleUpdate = false;
};

// Takes the entry by value so that Read and Written can be moved into the table rather than
// copied. For example, dpGasComposition keeps dpKFactor as its action page, while dpMain gets
// dpMain.
TPageSpec spec(TEntry e)
{
    TPageSpec s;
    s.Page = e.Page;
    s.Name = e.Name;
    s.Action = e.Action;
    s.Caption = e.Caption;
    s.BarPos = e.BarPos;
    s.BarFace = e.BarFace;
    s.Code = e.Code;
    s.ActionPage = e.ActionPage.value_or(e.Page);
    s.IdleUpdate = e.IdleUpdate;
    // The Latin-1 sheet and focus names become QStrings here; the table receives the page, the
    // sheet name, the focus control's name and the two lists, in that order.
    s.Table = {e.Page, QString::fromLatin1(e.Sheet), QString::fromLatin1(e.Focus),
               std::move(e.Read), std::move(e.Written)};
    return s;
}

// The bar positions are the bar's height above the foot of the movie's 516-unit design: the
// first page sits at the top of the bar, as it heads the View menu.
std::vector<TPageSpec> makeSpecs()
{
    // List order matters. PageActions keeps this order, and PageSpec falls back to the front
    // entry, which is dpMain. The bar positions step down by 35 or 36 units, from 400 to 116.
    std::vector<TPageSpec> s;
    s.push_back(spec({.Page = dpMain, .Name = "dpMain"}));
    s.push_back(spec({.Page = dpSystemConfig,
                      .Name = "dpSystemConfig",
                      .Sheet = "tsSystemConfig",
                      .Focus = "edtSC_ProductName",
                      .Read = {100},
                      .Written = {{100}},
                      .Action = "actSystemConfig",
                      .Caption = "&System Setup",
                      .BarPos = 400,
                      .BarFace = "System\nSetup",
                      .Code = "SC",
                      .IdleUpdate = true}));
    // A new address or baud rate may be answered at the new settings or not at all.
    s.push_back(spec({.Page = dpModbusConfig,
                      .Name = "dpModbusConfig",
                      .Sheet = "tsModbusConfig",
                      .Focus = "edtMC_SlaveAddress",
                      .Read = {101},
                      .Written = {{101, false, true}},
                      .Action = "actModbusConfig",
                      .Caption = "&Communications Port",
                      .BarPos = 364,
                      .BarFace = "Comm.\nPort",
                      .Code = "MC"}));
    s.push_back(spec({.Page = dpWellsiteInfo,
                      .Name = "dpWellsiteInfo",
                      .Sheet = "tsWellsiteInfo",
                      .Focus = "edtWI_CompanyName",
                      .Read = {1001},
                      .Written = {{1001, true}},
                      .Action = "actWellsiteInfo",
                      .Caption = "&Wellsite Information",
                      .BarPos = 329,
                      .BarFace = "Wellsite\nInfo",
                      .Code = "WI"}));
    s.push_back(spec({.Page = dpTurbineConfig,
                      .Name = "dpTurbineConfig",
                      .Sheet = "tsTurbineInput",
                      .Focus = "chkTI_Volume1000",
                      .Read = {200, 202},
                      .Written = {{200}, {202}},
                      .Action = "actTurbineInput",
                      .Caption = "&Turbine Input",
                      .BarPos = 294,
                      .BarFace = "Turbine\nInput",
                      .Code = "TC",
                      .IdleUpdate = true}));
    s.push_back(spec({.Page = dpKFactor,
                      .Name = "dpKFactor",
                      .Sheet = "tsKFactor",
                      .Focus = "cbxKF_FactorUnits",
                      .Read = {200, 201, 1000, 1003},
                      .Written = {{200}, {201}, {1000, true}},
                      .Action = "actKFactor",
                      .Caption = "&K-Factor Entry",
                      .BarPos = 258,
                      .BarFace = "K-Factor\nEntry",
                      .Code = "KF",
                      .IdleUpdate = true}));
    // This entry has no action, caption or code, so it gets no menu entry of its own; its action
    // page is the K-factor page.
    s.push_back(spec({.Page = dpGasComposition,
                      .Name = "dpGasComposition",
                      .Sheet = "tsGasComposition",
                      .ActionPage = dpKFactor,
                      .IdleUpdate = true}));
    s.push_back(spec({.Page = dpAnalogOutput,
                      .Name = "dpAnalogOutput",
                      .Sheet = "tsAnalogOutput",
                      .Focus = "chkAO_Enabled",
                      .Read = {200, 301},
                      .Written = {{301}},
                      .Action = "actAnalogOutput",
                      .Caption = "4-20 m&A Output",
                      .BarPos = 223,
                      .BarFace = "4-20 mA\nOutput",
                      .Code = "AO",
                      .IdleUpdate = true}));
    s.push_back(spec({.Page = dpTestAnalogOutput,
                      .Name = "dpTestAnalogOutput",
                      .Sheet = "tsTestAnalogOutput",
                      .ActionPage = dpAnalogOutput}));
    s.push_back(spec({.Page = dpPulseOutput,
                      .Name = "dpPulseOutput",
                      .Sheet = "tsPulseOutput",
                      .Focus = "chkPO_Enabled",
                      .Read = {200, 300, 501},
                      .Written = {{300}},
                      .Action = "actPulseOutput",
                      .Caption = "&Pulse Output",
                      .BarPos = 187,
                      .BarFace = "Pulse\nOutput",
                      .Code = "PO",
                      .IdleUpdate = true}));
    s.push_back(spec({.Page = dpTestPulseOutput,
                      .Name = "dpTestPulseOutput",
                      .Sheet = "tsTestPulseOutput",
                      .ActionPage = dpPulseOutput}));
    // This page and the next list no written pages.
    s.push_back(spec({.Page = dpFlowArchive,
                      .Name = "dpFlowArchive",
                      .Sheet = "tsFlowArchive",
                      .Focus = "dbgDailyLogs",
                      .Read = {200, 102, 1005, 1006},
                      .Action = "actFlowArchive",
                      .Caption = "&Flow Archive",
                      .BarPos = 152,
                      .BarFace = "Flow\nArchive",
                      .Code = "FA"}));
    s.push_back(spec({.Page = dpUserEvents,
                      .Name = "dpUserEvents",
                      .Sheet = "tsUserEvents",
                      .Focus = "dbgUserChanges",
                      .Read = {1005, 1006},
                      .Action = "actUserEvents",
                      .Caption = "&Event Archive",
                      .BarPos = 116,
                      .BarFace = "Event\nArchive",
                      .Code = "UE"}));
    return s;
}

} // namespace

const std::vector<TPageSpec>& PageSpecs()
{
    // The list is built on the first call, and C++ makes that first static initialisation happen
    // only once.
    static const std::vector<TPageSpec> specs = makeSpecs();
    return specs;
}

const TPageSpec& PageSpec(TUIDialogPage Page)
{
    // Each listed page's slot points at its spec; if a page were listed twice, the later entry
    // would take the slot.
    static const std::array<const TPageSpec*, TUIDialogPageCount> byPage = [] {
        std::array<const TPageSpec*, TUIDialogPageCount> a{};
        for (const TPageSpec& s : PageSpecs())
            a[size_t(s.Page)] = &s;
        return a;
    }();
    // A value outside the enumeration gets the first spec, dpMain, rather than an index past the
    // array.
    return Page >= 0 && Page < TUIDialogPageCount ? *byPage[size_t(Page)] : PageSpecs().front();
}

const std::vector<std::reference_wrapper<const TPageSpec>>& PageActions()
{
    // These are the nine entries that have an action, from dpSystemConfig to dpUserEvents, in list
    // order.
    static const std::vector<std::reference_wrapper<const TPageSpec>> actions = [] {
        std::vector<std::reference_wrapper<const TPageSpec>> a;
        for (const TPageSpec& s : PageSpecs())
            if (s.Action)
                a.push_back(std::cref(s));
        return a;
    }();
    return actions;
}

std::optional<TUIDialogPage> PageOfMovieCode(const QString& Code)
{
    // Only pages with an action are searched. For example, "KF" gives dpKFactor, and a code that
    // matches no page gives nullopt.
    for (const TPageSpec& s : PageActions())
        if (Code == QLatin1String(s.Code))
            return s.Page;
    return std::nullopt;
}

QString TUIDialogPageName(TUIDialogPage Page)
{
    // A value outside the enumeration is shown as its number, so 42 gives "42".
    if (Page < 0 || Page >= TUIDialogPageCount)
        return QString::number(int(Page));
    return QString::fromLatin1(PageSpec(Page).Name);
}
