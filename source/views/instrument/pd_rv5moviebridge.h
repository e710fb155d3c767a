#pragma once
// The device view's side of the main-screen movie: every FSCommand the movie raises and the
// view's answer (queued requests, settings), every command text sent back, the summary updates
// that fill the movie's fields from the device, the clock, the live-update switch and the wait
// animations.
#include "header.h"
#include "pd_rv5livestatus.h"
#include "pd_rv5summary.h"

#include <QString>

class TfrmSelectRV5;

class TRv5MovieBridge
{
  public:
    explicit TRv5MovieBridge(TfrmSelectRV5& view) : V(view) {}

    void FSCommand(const QString& command, const QString& args);
    // Sets the movie's "CommandFromHost" to the text.
    void Send(const QString& text);

    // Argument: 0 normal, 1 wait feedback always, 2 wait feedback never.
    void UpdateSummaryFull(int Argument);
    void UpdateSummaryRealTime(int Argument);
    TSummaryData GenerateSummaryData();

    void UpdateClockDisplay();
    void NotifyPageExit(TUIDialogPage Page);
    void StartWaitAnimation(const QString& label);
    void StopWaitAnimation();
    void LiveUpdatesToggled();
    void RefreshSummary();

    // Whether the main screen is what the view shows.
    bool MainScreenShown() const;
    const TRv5LiveStatus& LiveStatus() const { return FLive; }

  private:
    void ButtonClick(const QString& args);
    void FlashUpdate(const QString& args);
    void ChangeSetting(const QString& args);
    void SetLiveUpdatesSetting(bool on);
    // The wait feedback of an update: on slow links unless the request declines it.
    void StartWaitFeedback(int Argument);
    void ReadMaps(std::initializer_list<int> maps);
    // An update's reads: when they fail, the values shown are marked as no longer live before
    // the failure goes on to the queue; when they succeed, the marks go.
    template <class F> void ReadDevice(F&& reads);
    void SendClock();

    TfrmSelectRV5& V;
    TRv5LiveStatus FLive;
};
