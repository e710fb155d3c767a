#pragma once
// The simulated RV-500 with its logs and clock installed, behind the program's master on a
// pseudo-terminal; scripted message boxes, and wait boxes whose form lets a test act when the
// progress moves (press Cancel, inject a fault mid-transfer); the device's requests as frames.
#include "ScriptedUi.h"
#include "WaitBoxes.h"
#include "modbus/SimMaster.h"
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
// What was written to one register, in order: a single-register write's value, or the first
// word of a preset that starts there.
inline std::vector<int> SimWritesTo(const TRv500Sim& sim, int address)
{
    std::vector<int> out;
    for (const TSimFrame& f : SimRequestFrames(sim)) {
        if (f.Function == 0x06 && f.Start == address)
            out.push_back(f.Count);
        if (f.Function == 0x10 && f.Start == address)
            out.push_back(f.Values.at(0));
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

// Messages shown, in order.
inline std::vector<QString> BoxTexts(TScriptedUi& ui)
{
    std::vector<QString> out;
    for (const auto& b : ui.boxes)
        out.push_back(b.request.text);
    return out;
}

// The fake box forms installed for a test's lifetime.
class TScopedLogSimBoxes
{
  public:
    TScopedLogSimBoxes() : FPrevious(SetWaitBoxPlatform(std::make_unique<TLogSimBoxes>(State))) {}
    ~TScopedLogSimBoxes() { SetWaitBoxPlatform(std::move(FPrevious)); }
    TScopedLogSimBoxes(const TScopedLogSimBoxes&) = delete;
    TScopedLogSimBoxes& operator=(const TScopedLogSimBoxes&) = delete;
    std::shared_ptr<TLogSimBoxes::TState> State = std::make_shared<TLogSimBoxes::TState>();

  private:
    std::unique_ptr<IWaitBoxPlatform> FPrevious;
};

// The master and the simulated device with its logs and clock installed.
class TLogSimTest : public TSimMasterTest
{
  protected:
    using K = TSimJournalEntry::TKind;
    TScopedLogSimBoxes scopedBoxes;
    std::shared_ptr<TLogSimBoxes::TState> boxes = scopedBoxes.State;
    std::shared_ptr<TSimLogs> logs;
    TScopedScriptedUi ui;

    void startLogs()
    {
        start();
        withDevice([&](TSimDevice& d) { logs = TSimLogs::Install(d); });
    }
    void withDevice(const std::function<void(TSimDevice&)>& f) { sim->WithDevice(f); }
    std::vector<TSimFrame> requests() const { return SimRequestFrames(*sim); }
    std::vector<TSimFrame> requests(int function) const
    {
        std::vector<TSimFrame> out;
        for (auto& f : requests())
            if (f.Function == function)
                out.push_back(f);
        return out;
    }
};
