#include "movie_rv5standins.h"

#include "MovieHost.h"

#include <QPainter>

#include <array>
#include <memory>

namespace {

// Labels for the first eighteen of the forty texts; a row is painted only for each label, so later
// texts are kept but never shown.
const QStringList kFieldNames = {"Contract hour",  "K-factor",      "Sample period", "Sensitivity",
                                 "Gas correction", "Analog output", "Pulse output",  "Grand total",
                                 "Flow rate",      "Daily total",   "Previous day",  "Daily logs",
                                 "Hourly logs",    "Events",        "Supply",        "Battery",
                                 "Temperature",    "Device time"};

class TMainScreenStandIn : public TMovieClip
{
  public:
    void Play() override
    {
        // Only the first Play raises the start-up commands; later plays resume without repeating
        // the handshake.
        const bool first = !FStarted;
        FStarted = true;
        TMovieClip::Play();
        if (first) {
            RaiseFSCommand(QStringLiteral("Flash_Version"), QStringLiteral("movie_interface 0"));
            RaiseFSCommand(QStringLiteral("Flash_Update"), QStringLiteral("GETLIVEUPDATES"));
            RaiseFSCommand(QStringLiteral("Flash_Update"), QStringLiteral("READY"));
        }
    }

  protected:
    void RunCommand(const TMovieCommand& c) override
    {
        if (c.Name == QLatin1String("FullUpdate") || c.Name == QLatin1String("RealTimeUpdate")) {
            const QStringList fields = c.Argument.split(u'|');
            // A full update fills texts from index 0, a real-time update from index 7. The piece
            // after the last '|' is not stored, and writes stop at index 39. For example, "A|B|"
            // puts A and B at 0 and 1, or at 7 and 8. An argument with no '|' stores nothing.
            const int first = c.Name == QLatin1String("FullUpdate") ? 0 : 7;
            for (int i = 0; i < fields.size() - 1 && first + i < 40; ++i)
                FTexts[first + i] = fields[i];
            update();
        } else if (c.Name == QLatin1String("ClockUpdate")) {
            // The clock text replaces index 17, the row labelled "Device time".
            FTexts[17] = c.Argument;
            update();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xE0, 0xDF, 0xE3));
        const QRectF lcd = QRectF(rect()).adjusted(40, 30, -40, -30);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x9e, 0xb3, 0x8c));
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
        p.drawRoundedRect(lcd, 10, 10);
        p.setPen(QColor(0x1c, 0x24, 0x1a));
        QFont f = font();
        f.setPointSize(10);
        p.setFont(f);
        // The label rows share the LCD's height less 10 pixels at the top and 10 at the bottom.
        const qreal row = (lcd.height() - 20) / kFieldNames.size();
        for (int i = 0; i < kFieldNames.size(); ++i) {
            const QRectF r(lcd.left() + 16, lcd.top() + 10 + i * row, lcd.width() - 32, row);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, kFieldNames[i]);
            QString text = FTexts[i];
            // Summary texts separate their lines with CR; replacing each CR with two spaces keeps
            // a field on its single row.
            text.replace(u'\r', QStringLiteral("  "));
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

  private:
    bool FStarted = false;
    std::array<QString, 40> FTexts;
};

class TTextStandIn : public TMovieClip
{
  public:
    explicit TTextStandIn(QString text) : FText(std::move(text)) {}

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xE0, 0xDF, 0xE3));
        p.setPen(QColor(0x30, 0x40, 0x60));
        p.drawText(rect(), Qt::AlignCenter, FText);
    }

  private:
    QString FText;
};

} // namespace

void EnsureDeviceMovies()
{
    // Each name is registered only while it is free, so a widget registered earlier under that
    // name wins, and calling this again adds nothing.
    if (!MovieWidgetRegistered(QStringLiteral("movie_interface")))
        RegisterMovieWidget(QStringLiteral("movie_interface"),
                            [] { return std::make_unique<TMainScreenStandIn>(); });
    if (!MovieWidgetRegistered(QStringLiteral("movie_loading")))
        RegisterMovieWidget(QStringLiteral("movie_loading"), [] {
            return std::make_unique<TTextStandIn>(QStringLiteral("Loading..."));
        });
    if (!MovieWidgetRegistered(QStringLiteral("movie_waitbits")))
        RegisterMovieWidget(QStringLiteral("movie_waitbits"), [] {
            return std::make_unique<TTextStandIn>(QStringLiteral("Please wait..."));
        });
}
