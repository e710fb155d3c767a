#include "dm_resource.h"

#include "Trace.h"

#include <QSoundEffect>
#include <QUrl>

TdmResource* dmResource = nullptr;

TdmResource::TdmResource(QObject* parent) : QObject(parent)
{
    TRACE_METHOD("Create TdmResource");
    setObjectName(QStringLiteral("dmResource"));
    dmResource = this;
}

TdmResource::~TdmResource()
{
    if (dmResource == this)
        dmResource = nullptr;
}

const QStringList& TdmResource::SoundNames()
{
    static const QStringList names{
        QStringLiteral("wavDisconnect"),   QStringLiteral("wavGetData"),
        QStringLiteral("wavSendData"),     QStringLiteral("wavSendDatum"),
        QStringLiteral("wavConnect"),      QStringLiteral("wavScanning"),
        QStringLiteral("wavStopScanning"), QStringLiteral("wavTestCaseDone"),
        QStringLiteral("wavClick"),        QStringLiteral("wavButtonOver"),
        QStringLiteral("wavBtnOK"),        QStringLiteral("wavBtnCancel"),
        QStringLiteral("wavBtnApply"),     QStringLiteral("wavPanelOpen"),
        QStringLiteral("wavPanelClose"),   QStringLiteral("wavPanelOpenLong"),
        QStringLiteral("wavReRead"),       QStringLiteral("wavCommFail")};
    return names;
}

bool TdmResource::Play(const QString& name)
{
    if (!SoundNames().contains(name))
        return false;
    auto& effect = FSounds[name];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl(QStringLiteral("qrc:/WAVE/") + name));
        effect->setVolume(0.6f);
    }
    effect->play();
    return true;
}
