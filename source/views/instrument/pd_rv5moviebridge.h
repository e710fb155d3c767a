#pragma once
// The device view's side of the main-screen movie: every FSCommand the movie raises and the
// view's answer (queued requests, settings), every command text sent back, the clock, the
// live-update switch and the wait animations. The summary updates that fill the movie's fields
// from the device are the view's device work (TRv5Requests).
#include "header.h"

#include <QString>

class TfrmSelectRV5;

class TRv5MovieBridge
{
  public:
    explicit TRv5MovieBridge(TfrmSelectRV5& view) : V(view) {}

    void FSCommand(const QString& command, const QString& args);
    // Sets the movie's "CommandFromHost" to the text.
    void Send(const QString& text);

    void UpdateClockDisplay();
    void NotifyPageExit(TUIDialogPage Page);
    void StartWaitAnimation(const QString& label);
    void StopWaitAnimation();
    void LiveUpdatesToggled();
    void RefreshSummary();

    // Whether the main screen is what the view shows.
    bool MainScreenShown() const;

  private:
    void ButtonClick(const QString& args);
    void FlashUpdate(const QString& args);
    void ChangeSetting(const QString& args);
    void SetLiveUpdatesSetting(bool on);
    void SendClock();

    TfrmSelectRV5& V;
};
