#pragma once
// What the connection-dialog tests share: a settings file of their own in a fresh folder, a
// scripted UI, and on request the simulated RV-500 on a pseudo-terminal with the program's
// master talking to it as the global Modbus.
#include "ScriptedUi.h"
#include "TempDir.h"
#include "app_info.h"
#include "header.h"
#include "pd_modbus.h"
#include "rv500sim.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <functional>
#include <memory>

class LinkDialogTest : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> info;
    std::unique_ptr<TRv500Sim> sim;
    std::unique_ptr<TpdModbus> master;

    void SetUp() override
    {
        QDir().mkpath(path("bin"));
        info = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        ResetSharedDeclarations();
    }
    void TearDown() override
    {
        Modbus = nullptr;
        master.reset();
        sim.reset();
        info.reset();
        ResetSharedDeclarations();
    }
    // Replaces the settings file with these lines.
    void writeSettings(const QByteArray& text) const
    {
        QFile f(info->IniFileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    TIniFile ini() const { return TIniFile(info->IniFileName()); }
    QString setting(const QString& section, const QString& key) const
    {
        return ini().ReadString(section, key, QStringLiteral("<none>"));
    }

    // The device at slave address node (product code 64, firmware 1.23, serial number 123456).
    void startDevice(int node, int baud = 9600)
    {
        sim = std::make_unique<TRv500Sim>(TRv500Sim::TOptions{node, baud});
        info->WriteString(QStringLiteral("COM Ports"), QStringLiteral("COM9"), sim->DevicePath());
        master = std::make_unique<TpdModbus>();
        master->Port()->comModbus().SetPortMap(std::make_shared<TComPortMap>(
            info->IniFileName(), [] { return std::vector<TSystemPort>{}; }));
        master->SetComPort(9);
        master->SetBaud(baud);
        master->SetTimeout(100);
        master->SetRetries(2); // the discovery must still try each address once
        master->SetPresendDelay(0);
        master->SetOpenPortRetries(1);
        master->RaiseOnTimeout = master->RaiseOnShortResponse = master->RaiseOnByteCount =
            master->RaiseOnReturnByteCount = master->RaiseOnCRCError = true;
        Modbus = master.get();
    }

    // The slave address of every frame the device saw, in order; twoByte when the frames carry
    // two-byte addresses.
    std::vector<int> addressedNodes(bool twoByte = false) const
    {
        using K = TSimJournalEntry::TKind;
        std::vector<int> nodes;
        for (const TSimJournalEntry& e : sim->Journal()) {
            if (e.Kind == K::Reply || e.Kind == K::Noise || e.Bytes.size() < 2)
                continue;
            const int first = std::uint8_t(e.Bytes[0]);
            nodes.push_back(twoByte ? first << 8 | std::uint8_t(e.Bytes[1]) : first);
        }
        return nodes;
    }
};

// Runs f every few milliseconds (events flowing) until it returns true; bounded.
inline void WhenReady(std::function<bool()> f, int tries = 2000)
{
    QTimer::singleShot(5, qApp, [f = std::move(f), tries]() mutable {
        if (!f() && tries > 0)
            WhenReady(std::move(f), tries - 1);
    });
}
