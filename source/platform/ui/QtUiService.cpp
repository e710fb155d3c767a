#include "QtUiService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

namespace {

struct TButtonDef
{
    TMsgDlgBtn flag;
    QMessageBox::StandardButton standard;
    int result;
};

const TButtonDef kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},
    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},
    {mbAll, QMessageBox::YesToAll, mrAll},
    {mbClose, QMessageBox::Close, mrClose},
};

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

QString standardCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
        return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
        break;
    }
    return QApplication::applicationDisplayName();
}

} // namespace

int TQtUiService::ShowMessageBox(const TMessageBoxRequest& r)
{
    QMessageBox box(iconOf(r.type), r.caption.isEmpty() ? standardCaption(r.type) : r.caption,
                    QString(r.text).replace(u'\r', u'\n'), QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::vector<std::pair<QAbstractButton*, int>> results;
    int textIndex = 0;
    for (const TButtonDef& def : kButtons) {
        if (!(r.buttons & def.flag))
            continue;
        QPushButton* b = box.addButton(def.standard);
        if (textIndex < r.buttonTexts.size())
            b->setText(r.buttonTexts[textIndex]);
        ++textIndex;
        results.emplace_back(b, def.result);
    }
    const TCursorKind previous = FCursor;
    if (previous == TCursorKind::HourGlass)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (r.left >= 0 || r.top >= 0) {
        box.adjustSize();
        QPoint p = box.pos();
        if (r.left >= 0)
            p.setX(r.left);
        if (r.top >= 0)
            p.setY(r.top);
        box.move(p);
    }
    box.exec();
    if (previous == TCursorKind::HourGlass)
        QApplication::restoreOverrideCursor();
    for (auto& [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    return r.buttons & mbCancel ? mrCancel : (r.buttons & mbNo ? mrNo : mrOk);
}

void TQtUiService::ShowSystemError(const QString& caption, const QString& text)
{
    // Also on standard error: the box may come before any window, or with no display at all.
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    std::fflush(stderr);
    QMessageBox::critical(nullptr, caption, text);
}

std::optional<QString> TQtUiService::InputBox(const QString& caption, const QString& prompt,
                                              const QString& value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                               QLineEdit::Normal, value, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<QString> TQtUiService::FileNamePrompt(bool save, const QString& caption,
                                                    const QString& folder, const QString& filter)
{
    const QString name =
        save ? QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter)
             : QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

void TQtUiService::SetCursor(TCursorKind kind)
{
    if (kind == FCursor)
        return;
    if (FCursor == TCursorKind::HourGlass)
        QApplication::restoreOverrideCursor();
    if (kind == TCursorKind::HourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    FCursor = kind;
}

void TQtUiService::PlaySystemSound(TSystemSound sound)
{
    if (sound != TSystemSound::None)
        QApplication::beep();
}

void TQtUiService::PlaySound(const QString& name)
{
    if (SoundPlayer)
        SoundPlayer(name);
}
