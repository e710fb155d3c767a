#include "ScriptedUi.h"

int TScriptedUi::ShowMessageBox(const TMessageBoxRequest& request)
{
    boxes.push_back({request, cursor});
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    if (request.buttons & mbOK)
        return mrOk;
    if (request.buttons & mbYes)
        return mrYes;
    return mrCancel;
}

void TScriptedUi::ShowSystemError(const QString& caption, const QString& text)
{
    systemErrors.emplace_back(caption, text);
}

std::optional<QString> TScriptedUi::InputBox(const QString&, const QString&, const QString&)
{
    std::optional<QString> v;
    if (!inputs.empty()) {
        v.swap(inputs.front());
        inputs.pop_front();
    }
    return v;
}

std::optional<QString> TScriptedUi::FileNamePrompt(bool save, const QString& caption,
                                                   const QString& folder, const QString& filter)
{
    prompts.push_back({save, caption, folder, filter});
    return InputBox({}, {}, {});
}

TScopedScriptedUi::TScopedScriptedUi()
{
    auto ui = std::make_unique<TScriptedUi>();
    FUi = ui.get();
    FPrevious = SetUiService(std::move(ui));
}

TScopedScriptedUi::~TScopedScriptedUi()
{
    SetUiService(std::move(FPrevious));
}

QStringList TScriptedUi::BoxTexts() const
{
    QStringList texts;
    for (const TSeenBox& b : boxes)
        texts << b.request.text;
    return texts;
}
