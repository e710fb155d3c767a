#pragma once
// The program's UI service: Qt message boxes and prompts, the application's override cursor,
// and sounds through a player that the sound module installs.
#include "UiService.h"

#include <functional>

class TQtUiService : public IUiService
{
  public:
    int ShowMessageBox(const TMessageBoxRequest& request) override;
    void ShowSystemError(const QString& caption, const QString& text) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& value) override;
    std::optional<QString> FileNamePrompt(bool save, const QString& caption, const QString& folder,
                                          const QString& filter) override;
    void SetCursor(TCursorKind kind) override;
    TCursorKind Cursor() const override { return FCursor; }
    void PlaySystemSound(TSystemSound sound) override;
    void PlaySound(const QString& name) override;

    std::function<void(const QString&)> SoundPlayer;

  private:
    TCursorKind FCursor = TCursorKind::Default;
};
