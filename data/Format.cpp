/*
 * Builds text from a format string in one left-to-right pass. Literal characters are copied as
 * they are, and each directive takes the next argument in order. Any malformed directive, a
 * missing argument, or a non-integer given to %d or %x raises EDomarixError instead of printing a
 * placeholder.
 */
#include "Format.h"

#include "Errors.h"

namespace {

[[noreturn]] void formatError(const QString& format) {
    throw EDomarixError(QStringLiteral("Ошибка формата \"%1\"").arg(format));
}

bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString padded(QString digits, int precision) {
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    if (digits.size() < precision)
        digits.prepend(QString(precision - digits.size(), u'0'));
    return negative ? u'-' + digits : digits;
}

} // namespace

QString Format(const QString& format, const QVariantList& args) {
    QString out;
    out.reserve(format.size() + 16 * args.size());
    qsizetype next = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        // A lone '%' at the end of the format has no directive letter and raises.
        if (++i >= n)
            formatError(format);
        if (format.at(i) == u'%') {
            out += u'%';
            continue;
        }
        int precision = 0;
        // The precision is parsed as decimal digits between '.' and the letter; for example,
        // "%.5d" gives precision 5.
        if (format.at(i) == u'.') {
            ++i;
            const qsizetype start = i;
            while (i < n && format.at(i).isDigit())
                ++i;
            // A '.' with no digits ("%.d") or a precision at the very end ("%.3") raises.
            if (i == start || i >= n)
                formatError(format);
            precision = format.mid(start, i - start).toInt();
        }
        const QChar kind = format.at(i);
        // Arguments beyond the last directive are ignored; only running out of them raises.
        if (next >= args.size())
            formatError(format);
        const QVariant& arg = args.at(next++);
        if (kind == u's') {
            out += arg.toString();
        } else if (kind == u'd' || kind == u'x') {
            // Doubles and strings are rejected even when they hold a whole number, so a caller
            // must pass an integer type.
            if (!isIntegral(arg))
                formatError(format);
            const qlonglong value = arg.toLongLong();
            // The sign is kept in front of the zero padding; for example, -42 with "%.5d" gives
            // "-00042", and 255 with "%.4x" gives "00ff".
            out += padded(kind == u'd' ? QString::number(value) : QString::number(value, 16), precision);
        } else {
            formatError(format);
        }
    }
    return out;
}
