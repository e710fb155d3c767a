#pragma once
// The device view as a user reaches it: the main window with the welcome screen on the
// simulated RV-500, the autorun setting choosing the start action, and the hand-over to the
// real device view. Records every window message the device view receives, so a test sees what
// it posted to itself, and answers the communication-problem prompt from a script.
#include "app/welcome/WelcomeFixture.h"
#include "frm_SelectRV5.h"
#include "hdr_wmessages.h"
#include "modbus/ScriptedQueueUi.h"
#include "pd_middle_rv5_regmaps.h"

#include <QAbstractEventDispatcher>
#include <QApplication>

// Watches the window messages that reach device views.
class TDeviceViewMessages : public QObject
{
  public:
    QList<int> received;
    // Called before the view handles the message.
    std::function<void(int msg)> OnMessage;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == TWinMessageEvent::EventType() && qobject_cast<TfrmSelectRV5*>(watched)) {
            const int msg = static_cast<TWinMessageEvent*>(e)->Msg;
            received << msg;
            if (OnMessage)
                OnMessage(msg);
        }
        return false;
    }
};

class TDeviceViewTest : public TWelcomeTest
{
  protected:
    TDeviceViewMessages messages;
    TScriptedQueueUi* queueUi = nullptr;
    std::unique_ptr<IAccessQueueUi> savedQueueUi;
    TInstrumentTimings savedTimings = InstrumentTimings();

    void SetUp() override
    {
        TWelcomeTest::SetUp();
        ViewClasses().DeviceView = DeviceViewClass();
        InstrumentTimings().PanelPauseMs = 1;
        qApp->installEventFilter(&messages);
        auto scripted = std::make_unique<TScriptedQueueUi>();
        queueUi = scripted.get();
        savedQueueUi = SetAccessQueueUi(std::move(scripted));
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&messages);
        TWelcomeTest::TearDown();
        SetAccessQueueUi(std::move(savedQueueUi));
        InstrumentTimings() = savedTimings;
        WellName.clear();
    }

    TfrmSelectRV5* rv5() const
    {
        return form ? qobject_cast<TfrmSelectRV5*>(form->HostedView()) : nullptr;
    }
    // The autorun action the welcome screen takes after connecting (1 main screen, 2 advanced,
    // 3 all logs, 4 new logs, 6 nothing).
    void autorun(int action)
    {
        setting("Autorun", "AlwaysDoSelected", "1");
        setting("Autorun", "SelectedAction", QString::number(action));
    }
    // The view is loaded and its first read is done.
    bool waitForLoadedView()
    {
        return waitFor([&] { return rv5() && rv5()->FDeviceLoaded && rv5()->FFirstReadDone; });
    }
    // The version-0 address of a variable of a map.
    static int address(int mapId, int varId)
    {
        for (const TRegisterMapRow& r : RegisterMap_Ver0().Rows)
            if (r.MapID == mapId && r.VarID == varId)
                return r.Address;
        return -1;
    }
    QStringList movieLog() const
    {
        return rv5() ? rv5()->ShockwaveFlashEx->CommandLog() : QStringList();
    }
    bool movieWasSent(const QString& prefix) const
    {
        for (const QString& t : movieLog())
            if (t.startsWith(prefix) || t.contains(u';' + prefix))
                return true;
        return false;
    }
};
