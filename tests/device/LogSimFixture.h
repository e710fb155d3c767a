#pragma once
// The program's master on a pseudo-terminal with the simulated RV-500 behind it, its logs and
// clock installed, scripted message boxes, and wait boxes whose form lets a test act when the
// progress moves (press Cancel, inject a fault mid-transfer).
#include "ScriptedUi.h"
#include "TempDir.h"
#include "WaitBoxes.h"
#include "pd_modbus.h"
#include "rv500sim.h"
#include "sim_logs.h"

#include <functional>
#include <memory>

// A request as the device received it: function, first register, count, and a preset's values.
struct TSimFrame
{
    int Function, Start, Count;
    std::vector<std::uint16_t> Values;
};
inline std::vector<TSimFrame> SimRequestFrames(const TRv500Sim& sim)
{
    std::vector<TSimFrame> out;
    for (const auto& e : sim.Journal(TSimJournalEntry::TKind::Request)) {
        const QByteArray& b = e.Bytes; // one-byte address, function, ..., CRC
        auto word = [&](int at) { return std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1]); };
        TSimFrame f{std::uint8_t(b[1]), word(2), word(4), {}};
        if (f.Function == 0x10)
            for (int i = 0; i < f.Count; ++i)
                f.Values.push_back(std::uint16_t(word(7 + 2 * i)));
        out.push_back(f);
    }
    return out;
}

class TLogSimBoxes : public IWaitBoxPlatform
{
  public:
    struct TState
    {
        std::vector<int> progress;                    // every progress shown, in order
        std::vector<QString> lines;                   // every first status line shown
        std::function<void(int progress)> onProgress; // runs on each progress change
        std::vector<std::function<void()>> cancels;   // the forms' Cancel buttons
        int shown = 0;
    };
    explicit TLogSimBoxes(std::shared_ptr<TState> s) : S(std::move(s)) {}
    class TForm : public IWaitBoxForm
    {
      public:
        explicit TForm(std::shared_ptr<TState> s) : S(std::move(s)) {}
        void SetCaption(const QString&) override {}
        void SetTitle(const QString&) override {}
        void SetLines(const QString& a, const QString&) override
        {
            if (S->lines.empty() || S->lines.back() != a)
                S->lines.push_back(a);
        }
        void SetProgress(int p) override
        {
            S->progress.push_back(p);
            if (S->onProgress)
                S->onProgress(p);
        }
        void SetCancelStrip(bool, int) override {}
        void ShowAndPaint() override
        {
            FShown = true;
            ++S->shown;
        }
        void Hide() override { FShown = false; }
        bool IsShown() const override { return FShown; }

      private:
        std::shared_ptr<TState> S;
        bool FShown = false;
    };
    std::unique_ptr<IWaitBoxForm> CreateForm(TWaitBoxKind) override
    {
        auto f = std::make_unique<TForm>(S);
        S->cancels.push_back([form = f.get()] { form->OnCancel(); });
        return f;
    }
    std::unique_ptr<IDisabledWindows> DisableOtherWindows(IWaitBoxForm&) override
    {
        return std::make_unique<IDisabledWindows>();
    }
    void BringApplicationToFront() override {}
    void ProcessMessages() override {}

  private:
    std::shared_ptr<TState> S;
};

class TLogSimTest : public TTempDirTest
{
  protected:
    using K = TSimJournalEntry::TKind;
    std::unique_ptr<TRv500Sim> sim;
    std::shared_ptr<TSimLogs> logs;
    std::unique_ptr<TpdModbus> master;
    std::shared_ptr<TLogSimBoxes::TState> boxes = std::make_shared<TLogSimBoxes::TState>();
    std::unique_ptr<IWaitBoxPlatform> previousBoxes;
    TScopedScriptedUi ui;

    void SetUp() override
    {
        previousBoxes = SetWaitBoxPlatform(std::make_unique<TLogSimBoxes>(boxes));
    }
    void TearDown() override
    {
        master.reset();
        sim.reset();
        SetWaitBoxPlatform(std::move(previousBoxes));
    }
    void start(TRv500Sim::TOptions options = {})
    {
        sim = std::make_unique<TRv500Sim>(options);
        sim->WithDevice([&](TSimDevice& d) { logs = TSimLogs::Install(d); });
        writeFile("rv.ini", "[COM Ports]\nCOM9=" + sim->DevicePath().toUtf8() + "\n");
        master = std::make_unique<TpdModbus>();
        master->Port()->comModbus().SetPortMap(std::make_shared<TComPortMap>(
            path("rv.ini"), [] { return std::vector<TSystemPort>{}; }));
        master->SetComPort(9);
        master->SetBaud(options.Baud);
        master->SetTimeout(200);
        master->SetRetries(0);
        master->SetPresendDelay(0);
        master->SetOpenPortRetries(1);
        master->RaiseOnTimeout = master->RaiseOnShortResponse = master->RaiseOnByteCount =
            master->RaiseOnReturnByteCount = master->RaiseOnCRCError = true;
    }
    void device(const std::function<void(TSimDevice&)>& f) { sim->WithDevice(f); }

    std::vector<TSimFrame> requests() const { return SimRequestFrames(*sim); }
    std::vector<TSimFrame> requests(int function) const
    {
        std::vector<TSimFrame> out;
        for (auto& f : requests())
            if (f.Function == function)
                out.push_back(f);
        return out;
    }
    std::vector<QString> boxTexts()
    {
        std::vector<QString> out;
        for (const auto& b : ui->boxes)
            out.push_back(b.request.text);
        return out;
    }
};
