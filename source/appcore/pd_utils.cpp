#include "pd_utils.h"

#include "Exceptions.h"
#include "Wait.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

std::int32_t HexTextToInt(const QString& S)
{
    QString s = S.left(255).toUpper();
    if (s.endsWith(u'H'))
        s.chop(1);
    if (s.startsWith(u'$'))
        s.remove(0, 1);
    if (s.isEmpty())
        return 0;
    std::uint32_t value = 0;
    for (QChar c : s) {
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else
            return 0;
        value = value * 16u + std::uint32_t(digit);
    }
    return static_cast<std::int32_t>(value);
}

static bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsHexText(const QString& S)
{
    const QString s = TrimSpaces(S);
    if (s.isEmpty())
        return false;
    if (s.front() != u'$' && !isHexDigit(s.front()))
        return false;
    return std::all_of(s.begin() + 1, s.end(), isHexDigit);
}

void DelayWithMessages(int Ms)
{
    Wait::Sleep(std::clamp(Ms, 0, 65535));
}

QString TailFrom(const QString& S, int From)
{
    return S.mid(std::max(From, 1) - 1);
}

QString TextBeforeChar(const QString& S, QChar Ch)
{
    const qsizetype p = S.indexOf(Ch);
    return p < 0 ? QString() : S.left(p);
}

QString TextAfterChar(const QString& S, QChar Ch)
{
    const qsizetype p = S.indexOf(Ch);
    return p < 0 ? S : S.mid(p + 1);
}

QVariant ChooseVariant(bool Cond, const QVariant& A, const QVariant& B)
{
    return Cond ? A : B;
}

void RaiseErrorText(const QString& Msg)
{
    throw Exception(Msg);
}

QString StripLeadingChar(const QString& S, QChar Ch)
{
    qsizetype i = 0;
    while (i < S.size() && S[i] == Ch)
        ++i;
    return S.mid(i);
}

QString StripTrailingChar(const QString& S, QChar Ch)
{
    qsizetype n = S.size();
    while (n > 0 && S[n - 1] == Ch)
        --n;
    return S.left(n);
}

QString TrimSpaces(const QString& S)
{
    return StripTrailingChar(StripLeadingChar(S, u' '), u' ');
}

int FirstDelimiterPos(const QString& S, const QString& Delims)
{
    for (qsizetype i = 0; i < S.size(); ++i)
        if (Delims.contains(S[i]))
            return int(i + 1);
    return 0;
}

QString NextToken(QString& S, const QString& Delims)
{
    const int p = FirstDelimiterPos(S, Delims);
    QString token;
    if (p == 0) {
        token = S;
        S.clear();
    } else {
        token = S.left(p - 1);
        S.remove(0, p);
    }
    return token;
}

int CountTokens(const QString& S, const QString& Delims)
{
    QString rest = S;
    int n = 0;
    while (!rest.isEmpty()) {
        NextToken(rest, Delims);
        ++n;
    }
    return n;
}

QString GetField(const QString& S, const QString& Delims, int N)
{
    if (N < 0)
        return {};
    int field = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= S.size(); ++i) {
        if (i == S.size() || Delims.contains(S[i])) {
            if (field == N)
                return S.mid(start, i - start);
            ++field;
            start = i + 1;
        }
    }
    return {};
}

qint64 FindTextInStream(const QByteArray& Stream, const QByteArray& Text, qint64 Start)
{
    if (Text.isEmpty() || Start < 0 || Start > Stream.size())
        return -1;
    return Stream.indexOf(Text, Start);
}

QByteArray ReadStreamLine(const QByteArray& Stream, qint64& Pos)
{
    if (Pos < 0)
        Pos = 0;
    if (Pos >= Stream.size()) {
        Pos = Stream.size() + 1;
        return {};
    }
    const qint64 cr = Stream.indexOf('\r', Pos);
    if (cr < 0) {
        const QByteArray line = Stream.mid(Pos);
        Pos = Stream.size() + 1;
        return line;
    }
    const QByteArray line = Stream.mid(Pos, cr - Pos);
    Pos = cr + 1;
    return line;
}

QString SafeFileName(const QString& S)
{
    QString result = S;
    for (QChar& c : result)
        if (QStringLiteral("/\\\"*?<>|:").contains(c))
            c = u'_';
    return result;
}

namespace {
// The shortest form of std::to_chars: the fewest digits that read back as the same single.
std::string_view ShortestSingleChars(float Value, char (&Buffer)[32])
{
    const auto res = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return {Buffer, std::size_t(res.ptr - Buffer)};
}
} // namespace

QString ShortestSingleText(float Value)
{
    char buffer[32];
    const std::string_view text = ShortestSingleChars(Value, buffer);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

double SingleAsDecimal(float Value)
{
    if (!std::isfinite(Value))
        return double(Value);
    char buffer[32];
    const std::string_view text = ShortestSingleChars(Value, buffer);
    double result = double(Value);
    std::from_chars(text.data(), text.data() + text.size(), result);
    // A decimal right next to the midpoint of two singles can have its nearest double on that
    // midpoint, which narrows to the other single; one step towards the value keeps the decimal
    // in its first fifteen digits and narrows back to the value.
    if (float(result) != Value)
        result = std::nextafter(result, double(Value));
    return result;
}
