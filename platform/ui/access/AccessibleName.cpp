// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/access/AccessibleName.h"

namespace AccessibleName {

QString FromCaption(const QString& caption)
{
    QString text = caption.section(QLatin1Char('\t'), 0, 0);
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            // "&&" is an ampersand; "&x" marks x; a lone "&" at the end is dropped.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                name += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        name += c;
    }
    return name.simplified();
}

}  // namespace AccessibleName
