/*
 * Builds the command texts the view sends to the main-screen movie, and keeps the summary texts
 * that the movie shows. The page list is built once from the page registry's actions, and the page
 * commands look pages up in it by code or by bar position. TMovieSummary copies a full or
 * real-time payload into a fixed array of 40 texts, filling any missing text with its initial
 * value; Label, LabelLines and FontSize then read from that array. LcdContent turns the summary's
 * digit, decimal, unit and switch texts into what the liquid-crystal display shows.
 */
#include "movie_interface_protocol.h"

#include "pd_pageregistry.h"

#include <algorithm>
#include <cmath>

namespace MovieInterface {

const std::vector<TMoviePage>& MoviePages()
{
    // The static local is built once, on the first call, and every later call returns the same
    // vector, so indices from PageIndexOfCode and PageIndexOfBarPos stay valid for the program's
    // run.
    static const std::vector<TMoviePage> pages = [] {
        std::vector<TMoviePage> p;
        for (const TPageSpec& a : PageActions())
            p.push_back({QString::fromLatin1(a.Code), a.BarPos,
                         QString::fromUtf8(a.Caption).remove(u'&'), QString::fromUtf8(a.BarFace)});
        return p;
    }();
    return pages;
}

std::optional<int> PageIndexOfCode(const QString& code)
{
    const auto& pages = MoviePages();
    // This is a linear search, and the first page with a matching code wins.
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].Code == code)
            return int(i);
    return std::nullopt;
}

std::optional<int> PageIndexOfBarPos(int barPos)
{
    const auto& pages = MoviePages();
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].BarPos == barPos)
            return int(i);
    return std::nullopt;
}

QString PageCommandText(const QString& code)
{
    const auto page = PageIndexOfCode(code);
    if (!page)
        return {};
    // For example, code "SC" on a page with BarPos 400 gives "SetBarPos(400);SC".
    return MovieCommandText(kSetBarPos, QString::number(MoviePages()[size_t(*page)].BarPos)) +
           u';' + code;
}

QString SwitchCommandText(const QString& name, bool on)
{
    return MovieCommandText(name, on ? kTrue : kFalse);
}

QString PageExitCommandText(const QString& code)
{
    return MovieCommandText(kDoPageExit, code, true);
}

QString FadeButtonsCommandText(const QString& code)
{
    return MovieCommandText(kFadeButtons, code, true);
}

namespace {
// The summary goes with "StopWait": the wait shown while it was read ends as it arrives.
QString summaryCommandText(const QString& name, std::span<const QString> texts)
{
    return kStopWait + u';' + MovieCommandText(name, JoinMoviePayload(texts), true);
}

QString initialText(int index)
{
    // Texts 0 to 30 start as "***", and the font size texts 31 to 39 start as "14".
    return index < stFirstFontSize ? kMissingText : QString::number(kDefaultFontSize);
}
} // namespace

QString FullUpdateCommandText(std::span<const QString> texts)
{
    return summaryCommandText(kFullUpdate, texts);
}

QString RealTimeUpdateCommandText(std::span<const QString> texts)
{
    // The offset is clamped, so a span shorter than 7 texts gives an empty payload instead of a
    // subspan past its end.
    return summaryCommandText(kRealTimeUpdate,
                              texts.subspan(std::min<size_t>(kFirstRealTimeText, texts.size())));
}

QString ClockUpdateCommandText(const QString& time)
{
    return MovieCommandText(kClockUpdate, time, true);
}

// ---- summary ----

std::optional<TSummaryText> FontSizeText(int textIndex)
{
    // This is a linear scan of the nine pairs in kSizedTexts, and only the value texts match, not
    // the size texts themselves.
    for (const TSizedText& t : kSizedTexts)
        if (t.Text == textIndex)
            return t.Size;
    return std::nullopt;
}

TSummaryTexts InitialSummaryTexts()
{
    TSummaryTexts texts;
    for (int i = 0; i < kSummaryTexts; ++i)
        texts[size_t(i)] = initialText(i);
    return texts;
}

TMovieSummary::TMovieSummary() : FTexts(InitialSummaryTexts()) {}

QString TMovieSummary::ApplyFullUpdate(const QString& payload)
{
    return Apply(payload, 0);
}

QString TMovieSummary::ApplyRealTimeUpdate(const QString& payload)
{
    return Apply(payload, kFirstRealTimeText);
}

QString TMovieSummary::Apply(const QString& payload, int first)
{
    const QStringList fields = SplitMoviePayload(payload);
    // The expected count is 40 for a full update and 33 for a real-time update.
    const int expected = kSummaryTexts - first;
    for (int i = first; i < kSummaryTexts; ++i) {
        const int f = i - first;
        // A text without a field is reset to its initial value rather than kept. For example, a
        // real-time payload of 30 fields fills texts 7 to 36, resets 37 to 39 to "14", and returns
        // "30 texts received, 33 expected".
        FTexts[size_t(i)] = f < fields.size() ? fields[f] : initialText(i);
    }
    // FReceived is set even when the field count is wrong.
    FReceived = true;
    if (fields.size() == expected)
        return {};
    return QStringLiteral("%1 texts received, %2 expected").arg(fields.size()).arg(expected);
}

QString TMovieSummary::Label(int index) const
{
    // An output without a source has no text; any other empty text is a value that is missing.
    const QString& t = Text(index);
    const bool mayBeEmpty = index == stAnalogOutput || index == stPulseOutput || index == stBlank;
    return t.trimmed().isEmpty() && !mayBeEmpty ? kMissingText : t;
}

QStringList TMovieSummary::LabelLines(int index) const
{
    QString t = Label(index);
    // CRLF is replaced first so that it gives one line break instead of two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(u'\n', u'\r');
    return t.split(u'\r');
}

int ParseFontSize(const QString& text)
{
    bool ok = false;
    // "12.7" gives 12, because the cast truncates. "3" gives 5, "20" gives 14, and text that is
    // not a number, or is infinite or NaN, gives 14.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return kDefaultFontSize;
    if (v < kMinFontSize)
        return kMinFontSize;
    if (v > kMaxFontSize)
        return kMaxFontSize;
    return int(v);
}

int TMovieSummary::FontSize(int textIndex) const
{
    const std::optional<TSummaryText> size = FontSizeText(textIndex);
    return size ? ParseFontSize(Text(*size)) : kDefaultFontSize;
}

// ---- display ----

QString LcdNumberText(const QString& digits, const QString& decimals, int cells)
{
    QString text = digits.trimmed();
    bool allDigits = !text.isEmpty();
    for (const QChar c : text)
        allDigits = allDigits && c.isDigit();
    bool ok = false;
    const int d = decimals.trimmed().toInt(&ok);
    // The point goes in only when it leaves at least one digit on each side. For example,
    // "00012345" with "1" becomes "0001234.5", and with 6 cells the loop below keeps "01234.5".
    if (allDigits && ok && d > 0 && d < text.size())
        text.insert(text.size() - d, u'.');
    // Keep the rightmost cells, as the instrument does when a number outgrows its display.
    int shown = 0, from = text.size();
    while (from > 0 && shown < cells) {
        --from;
        if (text[from] != u'.')
            ++shown;
    }
    text = text.mid(from);
    // A point left at the front has no digit before it, so it is dropped. For example, ".5"
    // becomes "5".
    if (text.startsWith(u'.'))
        text.remove(0, 1);
    return text;
}

namespace {
QString unitCode(const QString& text, std::initializer_list<const char*> codes)
{
    // A match returns the trimmed, upper-cased text, so " gal " gives "GAL". Any other text gives
    // an empty unit.
    const QString t = text.trimmed().toUpper();
    for (const char* c : codes)
        if (t == QLatin1String(c))
            return t;
    return {};
}
} // namespace

TLcdContent LcdContent(const TMovieSummary& s)
{
    TLcdContent c;
    c.Total = LcdNumberText(s.Text(stTotalDigits), s.Text(stVolumeDecimals), kTotalCells);
    c.Rate = LcdNumberText(s.Text(stRateDigits), s.Text(stRateDecimals), kRateCells);
    c.VolumeUnit = unitCode(s.Text(stVolumeUnit), {"GAL", "BBL", "M3", "CF", "LIT"});
    c.RateUnit = unitCode(s.Text(stRateUnit), {"GAL", "BBL", "M3", "CF", "LIT"});
    c.TimeBase = unitCode(s.Text(stTimeBase), {"SEC", "MIN", "HR", "DAY"});
    // Only "ON", after trimming and in any letter case, switches the segment on.
    c.GasCorrection = s.Text(stGasOn).trimmed().toUpper() == QLatin1String("ON");
    c.VolumeX1000 = s.Text(stVolumeX1000).trimmed().toUpper() == QLatin1String("ON");
    c.RateX1000 = s.Text(stRateX1000).trimmed().toUpper() == QLatin1String("ON");
    return c;
}

} // namespace MovieInterface
