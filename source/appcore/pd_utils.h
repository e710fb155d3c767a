#pragma once
// Small routines many units share: hexadecimal text, a wait that keeps the program responsive,
// text and token helpers, memory-stream search and a safe file name. Positions count from 1
// in the text helpers and from 0 (byte offsets) in the stream helpers.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>

// Upper-cases S, drops one trailing "H" and then one leading "$", reads the rest as hex digits
// kept in 32 bits; any other character, or nothing left, gives 0.
std::int32_t HexTextToInt(const QString& S);
// "$" or a hex digit first, hex digits after (spaces around are trimmed); "H" is not accepted.
bool IsHexText(const QString& S);

// Returns after Ms (0 to 65535) milliseconds while window messages keep flowing.
void DelayWithMessages(int Ms);

QString TailFrom(const QString& S, int From);
QString TextBeforeChar(const QString& S, QChar Ch);
QString TextAfterChar(const QString& S, QChar Ch);
QVariant ChooseVariant(bool Cond, const QVariant& A, const QVariant& B);
[[noreturn]] void RaiseErrorText(const QString& Msg);
QString StripLeadingChar(const QString& S, QChar Ch);
QString StripTrailingChar(const QString& S, QChar Ch);
// Only the space character is trimmed; tabs stay.
QString TrimSpaces(const QString& S);
int FirstDelimiterPos(const QString& S, const QString& Delims);
QString NextToken(QString& S, const QString& Delims);
int CountTokens(const QString& S, const QString& Delims);
QString GetField(const QString& S, const QString& Delims, int N);

// Offset of the first Text at or after Start lying wholly in Stream; -1 when none.
qint64 FindTextInStream(const QByteArray& Stream, const QByteArray& Text, qint64 Start);
// Bytes from Pos up to the next CR (13) or the end; Pos is left after the CR (one past the end
// at the end of the stream).
QByteArray ReadStreamLine(const QByteArray& Stream, qint64& Pos);

// Slashes, backslashes, double quotes, "*", "?", "<", ">", "|" and ":" become "_".
QString SafeFileName(const QString& S);

// The shortest decimal that reads back as the same single: "0.8", "123.4567", "1e-07"
// ("nan", "inf" and "-inf" for the values that are no numbers).
QString ShortestSingleText(float Value);
// The double nearest that decimal: 0.8 for the single nearest 0.8, where widening the single
// gives 0.800000011920929. It always narrows back to the same single: where the nearest double
// would not (a decimal next to the midpoint of two singles), the next one towards the value,
// which shows the same decimal in fifteen digits. NaN and the infinities stay as they are.
double SingleAsDecimal(float Value);
