// Every tag number of the protocol is named once, in tags.h: this test reads the source tree
// and fails on a tag number defined or written as a bare number anywhere else.

#include "tags.h"
#include "testenv.h"
#include "tlvdictionary.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString SourceRoot = QStringLiteral(VELMORA_SOURCE_DIR);

// The product's code; the test doubles keep their own numbers on purpose.
const QStringList Folders = {QStringLiteral("libshared"), QStringLiteral("library"), QStringLiteral("cmd"),
                             QStringLiteral("service"), QStringLiteral("fdimport")};

struct Finding {
    QString file;
    int line;
    QString text;
};

QList<Finding> scan(const QList<QRegularExpression>& patterns)
{
    QList<Finding> found;
    for (const QString& folder : Folders) {
        QDirIterator it(SourceRoot + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/libshared/core/tags.h")))
                continue;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            int number = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++number;
                for (const QRegularExpression& pattern : patterns)
                    if (pattern.match(line).hasMatch())
                        found.append({path.mid(SourceRoot.size() + 1), number, line.trimmed()});
            }
        }
    }
    return found;
}

QByteArray report(const QList<Finding>& found)
{
    QStringList lines;
    for (const Finding& f : found)
        lines << QStringLiteral("%1:%2: %3").arg(f.file).arg(f.line).arg(f.text);
    return lines.join(QLatin1Char('\n')).toUtf8();
}

} // namespace

class TestProtocolTags : public QObject
{
    Q_OBJECT
private slots:
    void tagsAreDefinedOnlyInTheirHome()
    {
        QVERIFY(QFileInfo::exists(SourceRoot + QStringLiteral("/libshared/core/tags.h")));
        const QList<Finding> found = scan({
            // A constant or enumerator named like a tag, set to a number.
            QRegularExpression(QStringLiteral(R"(\bTag[A-Z]\w*\s*=\s*\d)")),
            QRegularExpression(QStringLiteral(R"(\bFrameTag\b)")),
            // A bare number where a tag goes: TLV writers and readers.
            QRegularExpression(QStringLiteral(R"(tlv::append(UInt|IfNotEmpty)?\(\w+,\s*\d)")),
            QRegularExpression(QStringLiteral(R"(\b(\w*[pP]arser\w*|p|fields|record|info)\.(toUInt|toUInt64|value|values|contains)\(\d+[,)])")),
            QRegularExpression(QStringLiteral(R"((setJsonField|setJsonValue|writeValue|writeText|writeBytes)\([^,()]+,\s*\d)")),
            QRegularExpression(QStringLiteral(R"(for \(quint16 tag : \{\s*\d)")),
        });
        QVERIFY2(found.isEmpty(), report(found).constData());
    }

    // The dictionaries take their numbers from the same names.
    void dictionariesUseTheNames()
    {
        const TLVDictionaryRegistry& dictionaries = TLVDictionaryRegistry::instance();
        QCOMPARE(dictionaries.main->lookup(tags::TaskId).name, QStringLiteral("task_id"));
        QCOMPARE(dictionaries.main->lookup(tags::Cmd).name, QStringLiteral("cmd"));
        QCOMPARE(dictionaries.document->lookup(tags::doc::ReceiptItem).name, QStringLiteral("receipt_item"));
        QCOMPARE(dictionaries.context->lookup(tags::context::FdExtMode).name, QStringLiteral("fd_ext_mode"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestProtocolTags)
#include "tst_protocoltags.moc"
