// SPDX-License-Identifier: GPL-3.0-or-later
// The bus interface written from the service class at build time is the one the README
// describes: every method with its arguments, every signal and every property.
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

QString ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The README's spelling of each member of the interface: `Start(x seconds, u mode)`,
// `Stop() -> b`, `DisplayTextChanged(s)`, `Running`.
QStringList DescribedMembers(const QString& xml)
{
    QStringList members;
    QXmlStreamReader reader(xml);
    QString kind;
    QString name;
    QStringList in;
    QStringList out;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString element = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.isStartElement() &&
            (element == QLatin1String("method") || element == QLatin1String("signal"))) {
            kind = element;
            name = attributes.value(QLatin1String("name")).toString();
            in.clear();
            out.clear();
        } else if (reader.isStartElement() && element == QLatin1String("arg")) {
            const QString type = attributes.value(QLatin1String("type")).toString();
            if (kind == QLatin1String("signal"))
                in << type;
            else if (attributes.value(QLatin1String("direction")) == QLatin1String("out"))
                out << type;
            else
                in << type + QLatin1Char(' ') + attributes.value(QLatin1String("name")).toString();
        } else if (reader.isEndElement() && element == kind && !kind.isEmpty()) {
            QString member = QLatin1Char('`') + name + QLatin1Char('(') +
                             in.join(QLatin1String(", ")) + QLatin1Char(')');
            if (!out.isEmpty())
                member += QLatin1String(" -> ") + out.join(QString());
            members << member + QLatin1Char('`');
            kind.clear();
        } else if (reader.isStartElement() && element == QLatin1String("property")) {
            members << QLatin1Char('`') + attributes.value(QLatin1String("name")).toString() +
                           QLatin1Char('`');
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return members;
}

}  // namespace

TEST(ControlInterfaceTest, TheReadmeDescribesEveryMemberOfTheGeneratedInterface)
{
    const QStringList members = DescribedMembers(ReadAll(QStringLiteral(TAVREL_CONTROL_XML)));
    ASSERT_GE(members.size(), 9) << members.join(QLatin1Char(' ')).toStdString();
    // The README wraps its lines; the interface is looked for in the text as one line.
    QString readme =
        ReadAll(qEnvironmentVariable("TAVREL_SOURCE_DIR") + QStringLiteral("/README.md"));
    readme.replace(QLatin1Char('\n'), QLatin1Char(' '));
    readme.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
    for (const QString& member : members)
        EXPECT_TRUE(readme.contains(member)) << "README lacks " << member.toStdString();
}
