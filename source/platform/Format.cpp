#include "Format.h"

#include <QLocale>
#include <cmath>
#include <cstdint>

namespace {

QString pad(QString text, int width, bool left)
{
    if (width > text.size())
        text = left ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
    return text;
}

bool isInteger(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString formatOne(QChar type, const QVariant& v, int precision)
{
    const QString bad = QStringLiteral("<?>");
    switch (type.toLower().unicode()) {
    case 'd': {
        if (!isInteger(v))
            return bad;
        QString digits = QString::number(std::llabs(v.toLongLong()));
        if (precision > digits.size())
            digits = digits.rightJustified(precision, u'0');
        return v.toLongLong() < 0 ? u'-' + digits : digits;
    }
    case 'u':
        return isInteger(v) ? QString::number(quint32(v.toLongLong())) : bad;
    case 'x': {
        if (!isInteger(v))
            return bad;
        // Negative values that fit 32 bits show as 32-bit two's complement.
        const qint64 value = v.toLongLong();
        const quint64 bits =
            value < 0 && value >= INT32_MIN ? quint64(quint32(value)) : quint64(value);
        QString digits = QString::number(bits, 16).toUpper();
        if (precision > digits.size())
            digits = digits.rightJustified(precision, u'0');
        return digits;
    }
    case 'f':
    case 'e':
    case 'g':
    case 'n': {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || v.typeId() == QMetaType::QString)
            return bad;
        const int prec = precision < 0 ? (type.toLower() == u'g' ? 15 : 2) : precision;
        if (type.toLower() == u'n') {
            QLocale c = QLocale::c();
            c.setNumberOptions(QLocale::DefaultNumberOptions);
            return c.toString(d, 'f', prec);
        }
        if (type.toLower() == u'e')
            return QString::number(d, 'E', prec);
        return QString::number(d, type.toLower().toLatin1(), prec);
    }
    case 's': {
        QString s = v.toString();
        if (precision >= 0)
            s.truncate(precision);
        return s;
    }
    default:
        return bad;
    }
}

} // namespace

QString FormatV(const QString& fmt, const std::vector<QVariant>& args)
{
    QString out;
    out.reserve(fmt.size() + 16);
    size_t next = 0;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != u'%') {
            out += fmt[i];
            continue;
        }
        qsizetype j = i + 1;
        if (j < fmt.size() && fmt[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        auto number = [&](int& value) {
            bool any = false;
            value = 0;
            while (j < fmt.size() && fmt[j].isDigit()) {
                value = value * 10 + fmt[j].digitValue();
                ++j;
                any = true;
            }
            return any;
        };
        int index = -1;
        const qsizetype start = j;
        int n = 0;
        if (number(n) && j < fmt.size() && fmt[j] == u':') {
            index = n;
            ++j;
        } else {
            j = start;
        }
        bool left = false;
        if (j < fmt.size() && fmt[j] == u'-') {
            left = true;
            ++j;
        }
        int width = 0;
        number(width);
        int precision = -1;
        if (j < fmt.size() && fmt[j] == u'.') {
            ++j;
            number(precision);
        }
        if (j >= fmt.size()) {
            out += fmt.mid(i);
            break;
        }
        const QChar type = fmt[j];
        const size_t argIndex = index >= 0 ? size_t(index) : next;
        next = argIndex + 1;
        const QString text = argIndex < args.size() ? formatOne(type, args[argIndex], precision)
                                                    : QStringLiteral("<?>");
        out += pad(text, width, left);
        i = j;
    }
    return out;
}
