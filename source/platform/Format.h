#pragma once
// Format(fmt, args...): the program's message texts keep their classic format specifiers
// ("%s - failed to open COM %d", "%.2f", "%4.4X", "%%"), so texts stand exactly as the system
// writes them. A specifier is % [index ":"] ["-"] [width] ["." precision] type, with the types
// d u x X f e g n s (n: fixed with thousands separators). A missing or mismatched argument is
// shown as "<?>" rather than crashing.
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <vector>

QString FormatV(const QString& fmt, const std::vector<QVariant>& args);

namespace FormatDetail {
inline QVariant toVariant(const QString& s)
{
    return s;
}
inline QVariant toVariant(const char* s)
{
    return QString::fromUtf8(s);
}
inline QVariant toVariant(QChar c)
{
    return QString(c);
}
inline QVariant toVariant(bool b)
{
    return int(b);
}
template <class T> QVariant toVariant(const T& v)
{
    return QVariant::fromValue(v);
}
} // namespace FormatDetail

template <class... Args> QString Format(const QString& fmt, const Args&... args)
{
    return FormatV(fmt, std::vector<QVariant>{FormatDetail::toVariant(args)...});
}
