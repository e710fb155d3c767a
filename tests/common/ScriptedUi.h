#pragma once
// A UI service for tests: records every box, prompt, cursor change and sound, and answers boxes
// from a script (first queued answer first; the box's default button when the script is empty).
#include "UiService.h"

#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

class TScriptedUi : public IUiService
{
  public:
    struct TSeenBox
    {
        TMessageBoxRequest request;
        TCursorKind cursorWhenShown;
    };

    int ShowMessageBox(const TMessageBoxRequest& request) override;
    void ShowSystemError(const QString& caption, const QString& text) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& value) override;
    std::optional<QString> FileNamePrompt(bool save, const QString& caption, const QString& folder,
                                          const QString& filter) override;
    void SetCursor(TCursorKind kind) override { cursor = kind; }
    TCursorKind Cursor() const override { return cursor; }
    void PlaySystemSound(TSystemSound sound) override { systemSounds.push_back(sound); }
    void PlaySound(const QString& name) override { sounds.push_back(name); }

    struct TSeenPrompt
    {
        bool save;
        QString caption, folder, filter;
    };

    std::deque<int> answers;
    std::deque<std::optional<QString>> inputs;
    std::vector<TSeenBox> boxes;
    QStringList BoxTexts() const;     // the boxes' texts, in the order they were shown
    std::vector<TSeenPrompt> prompts; // file-name prompts; answered from inputs
    std::vector<std::pair<QString, QString>> systemErrors;
    std::vector<TSystemSound> systemSounds;
    std::vector<QString> sounds;
    TCursorKind cursor = TCursorKind::Default;
};

// Installs a scripted UI for the scope of a test and restores the previous one after.
class TScopedScriptedUi
{
  public:
    TScopedScriptedUi();
    ~TScopedScriptedUi();
    TScriptedUi& operator*() { return *FUi; }
    TScriptedUi* operator->() { return FUi; }

  private:
    TScriptedUi* FUi;
    std::unique_ptr<IUiService> FPrevious;
};
