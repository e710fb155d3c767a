#pragma once
// What a page of the device view asks of its frame beyond the page hooks: the movie commands,
// showing another sheet of the slide-in panel and the view's current page (the page the frame's
// Apply, OK and Cancel act on). The frame fills in what it has; a call it left empty
// does nothing, so a page also runs on its own (tests, a page shown alone).
#include "header.h"

#include <QString>
#include <functional>

struct TPageHost
{
    std::function<void(const QString&)> SendMovieCommand;
    std::function<void(TUIDialogPage)> ShowSheet;
    std::function<void(TUIDialogPage)> SetCurrentPage;
    std::function<TUIDialogPage()> GetCurrentPage;

    void Movie(const QString& command) const
    {
        if (SendMovieCommand)
            SendMovieCommand(command);
    }
    void Show(TUIDialogPage page) const
    {
        if (ShowSheet)
            ShowSheet(page);
    }
    void Current(TUIDialogPage page) const
    {
        if (SetCurrentPage)
            SetCurrentPage(page);
    }
    bool IsCurrent(TUIDialogPage page) const { return GetCurrentPage && GetCurrentPage() == page; }
};
