/*
 * Keeps each organization's reply templates as a string list in the user's QSettings, under a key
 * built from the INN's digits, and turns a template into a one-line caption for a list. Saving an
 * empty list removes the key, so the next load returns an empty list.
 */
#include "ReplyTemplates.h"

#include <QSettings>

namespace {

constexpr int CaptionLength = 60;

QString Key(const QString& orgINN) {
    // The INN names the list; anything but its digits is dropped from the key.
    QString key;
    for (const QChar c : orgINN) {
        if (c.isDigit())
            key += c;
    }
    return QStringLiteral("ReplyTemplates/") + (key.isEmpty() ? QStringLiteral("none") : key);
}

} // namespace

QStringList LoadReplyTemplates(const QString& orgINN) {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    return settings.value(Key(orgINN)).toStringList();
}

void SaveReplyTemplates(const QString& orgINN, const QStringList& templates) {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    if (templates.isEmpty())
        settings.remove(Key(orgINN));
    else
        settings.setValue(Key(orgINN), templates);
}

QString ReplyTemplateCaption(const QString& text) {
    QString caption = text.section(u'\n', 0, 0).trimmed();
    // An ellipsis is added when the first line is over 60 characters or the text has more than
    // that line: "Hello\nworld" gives "Hello…".
    if (caption.size() > CaptionLength || caption.size() < text.trimmed().size())
        caption = caption.left(CaptionLength) + QStringLiteral("…");
    return caption;
}
