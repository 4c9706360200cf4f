// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesel/fileops/FileOperationUi.h"

#include "platform/resource/ResourceModule.h"
#include "platform/resource/TextFormat.h"

QString ComposeFileMessage(const FileMessage& message)
{
    const QString pattern = LoadResString(message.stringId, message.fallback);
    QString text;
    if (message.path.isEmpty() || pattern.contains(u"%s")) {
        text = CTextFormat::Format(pattern, {message.path});
    } else {
        text = CTextFormat::Format(pattern, {});
        text += QStringLiteral("\n\n") + message.path;
    }
    if (!message.reason.isEmpty())
        text += QStringLiteral("\n\n(") + message.reason + u')';
    return text;
}

QStringList ComposeFileLabels(const FileMessage& message)
{
    QStringList labels;
    for (const FileMessage::Label& label : message.labels)
        labels << LoadResString(label.stringId, label.fallback);
    return labels;
}
