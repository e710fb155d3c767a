/*
 * Keeps the one registered main-window link and routes the views' window messages to it; with no
 * window registered, posts and sends are dropped.
 */
#include "pd_mainwindow.h"

#include "WinMessage.h"

#include <QWidget>

namespace {
TMainWindowLink* mainWindow = nullptr;
}

TMainWindowLink* MainWindow()
{
    return mainWindow;
}

void SetMainWindow(TMainWindowLink* window)
{
    mainWindow = window;
}

void PostToMainWindow(int Msg, qintptr WParam, qintptr LParam, const QString& Text)
{
    if (mainWindow)
        PostMessage(mainWindow->Window(), Msg, WParam, LParam, Text);
}

void SendToMainWindow(int Msg, qintptr WParam, qintptr LParam)
{
    if (mainWindow)
        SendMessage(mainWindow->Window(), Msg, WParam, LParam);
}
