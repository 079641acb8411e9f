#pragma once

#include <QString>
#include <QStringList>

// The organization's reply templates: texts a reply to a request can start from, kept in the
// program's settings (QSettings "Velmont"/"Domarix", group "ReplyTemplates", one list per INN).

QStringList LoadReplyTemplates(const QString& orgINN);
void SaveReplyTemplates(const QString& orgINN, const QStringList& templates);

// The template as a list item: its first line, shortened.
QString ReplyTemplateCaption(const QString& text);
