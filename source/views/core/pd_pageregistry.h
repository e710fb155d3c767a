#pragma once
// The pages of the device view, each described once: its identifier, its sheet in the slide-in
// panel, its View-menu action with the caption, the movie's page code and bar position, the map
// ranges it reads and writes, the control focused first and whether the idle update refreshes
// it. The view's tabs and menu, the navigation, the summary, the movie protocol and the pages
// themselves all read it, so that adding a page is one entry here (and its widget's factory).
#include "header.h"
#include "pd_pagetable.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct TPageSpec
{
    TUIDialogPage Page = dpMain;
    const char* Name = "";        // the identifier as the daily log writes it ("dpKFactor")
    const char* Action = nullptr; // "actKFactor"; none for a page another page opens
    const char* Caption = "";     // the action's caption, as the View menu shows it (UTF-8)
    int BarPos = 0;               // where the movie's menu bar moves to for the page
    const char* BarFace = "";     // the text on the page's button in the movie's bar
    const char* Code = "";        // the movie's page code ("KF"); empty without an action
    // The page whose action stands for this one: its tick shows while this page is open (the
    // gas composition ticks the K-factor action, an output test its output's action).
    TUIDialogPage ActionPage = dpMain;
    bool IdleUpdate = false; // the idle update refreshes its dependent controls while shown
    TPageTable Table;        // sheet (empty for dpMain), focus control, map ranges
};

// Every page, dpMain first, then the panel's sheets in tab order.
const std::vector<TPageSpec>& PageSpecs();
// The entry of a page; dpMain's for a value outside the enumeration.
const TPageSpec& PageSpec(TUIDialogPage Page);
// The pages with a View-menu action, in menu order (which is also the movie bar's order from
// the top down).
const std::vector<std::reference_wrapper<const TPageSpec>>& PageActions();
// The page with a movie page code; nothing for any other code.
std::optional<TUIDialogPage> PageOfMovieCode(const QString& Code);

// The page's table of reads and writes.
inline const TPageTable& PageTable(TUIDialogPage Page)
{
    return PageSpec(Page).Table;
}

// The identifier as the daily log writes it ("dpKFactor"); the number for a value outside the
// enumeration.
QString TUIDialogPageName(TUIDialogPage Page);
