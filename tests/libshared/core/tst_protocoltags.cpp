// Every tag number of the protocol is named once, in tags.h: this test reads the source tree
// and fails on a tag number defined or written as a bare number anywhere else.

#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "testenv.h"

#include <QDirIterator>
#include <QMultiHash>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString SourceRoot = QStringLiteral(VELMORA_SOURCE_DIR);
const QString TagsHeader = QStringLiteral("libshared/core/tags.h");

// The product's code; the test doubles keep their own numbers on purpose.
const QStringList Folders = {QStringLiteral("libshared"), QStringLiteral("library"), QStringLiteral("cmd"),
                             QStringLiteral("service"), QStringLiteral("fdimport")};

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Finds the places where a text writes a tag as a bare number. The text is searched as a
// whole, so a call or a list split over several lines is caught too.
class BareTagCheck
{
public:
    // tagsHeader: the text of tags.h, whose names and numbers the definitions are compared with.
    explicit BareTagCheck(const QString& tagsHeader)
    {
        static const QRegularExpression named(QStringLiteral(R"(constexpr\s+quint16\s+(\w+)\s*=\s*(\d+)\s*;)"));
        for (auto it = named.globalMatch(tagsHeader); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            names.insert(m.captured(2).toUInt(), m.captured(1));
        }

        // NUM: a number as code writes it; ARG: an argument before the tag (one level of
        // parentheses, no text literal: a JSON key with a default is no tag).
        const QString number = QStringLiteral(R"((?:0[xX][0-9A-Fa-f]+|\d+)[uU]?)");
        const QString arg = QStringLiteral(R"((?:[^\x22(),;{}]|\([^();{}]*\))+)");
        const QStringList sources = {
            // A constant or enumerator named like a tag, set to a number.
            QStringLiteral(R"(\bTag[A-Z]\w*\s*=\s*\d)"),
            QStringLiteral(R"(\bFrameTag\b)"),
            // An enumeration of tags of its own.
            QStringLiteral(R"(\benum\s+(class\s+)?\w*Tags?\b)"),
            // TLV writers and readers.
            QStringLiteral(R"(tlv::append(UInt|IfNotEmpty)?\(\w+,\s*\d)"),
            QStringLiteral(
                R"(\b(\w*[pP]arser\w*|p|fields|record|info)\.(toUInt|toUInt64|value|values|contains)\(\d+[,)])"),
            QStringLiteral(R"((setJsonField|setJsonValue|writeValue|writeText|writeBytes)\([^,()]+,\s*\d)"),
            // The JSON field readers, tag after the JSON: codec.value<int>(json, 139, 0),
            // codec.string(json, 24), codec.contains(json, 130).
            QStringLiteral(R"(\.(value<[^();]*>|string|contains)\(ARG,\s*NUM\s*[,)])"),
            // The library's request payloads and field codec, the import tool's reply fields.
            QStringLiteral(R"(\b(payload|codec)\.(write|text|integer|bits)\(ARG,\s*NUM\s*[,)])"),
            QStringLiteral(R"(\breplyfields::(number|text)\(ARG,\s*NUM\s*[,)])"),
            QStringLiteral(
                R"(\b(payload\.(reject|writeNumber|writeBytes|checkInn)|codec\.name|lookup)\(\s*NUM\s*[,)])"),
            // Lists of tags: a reply's fields, a loop over tags.
            QStringLiteral(R"(\breplyFieldsToJson\(ARG,\s*\{([^{}]*,)?\s*NUM\s*[,}])"),
            QStringLiteral(R"(\bfor\s*\([^;(){}]*\b\w*[tT]ag\w*\s*:\s*\{([^{}]*,)?\s*NUM\s*[,}])"),
        };
        for (QString source : sources)
            patterns.append(
                QRegularExpression(source.replace(QLatin1String("ARG"), arg).replace(QLatin1String("NUM"), number)));
        definition = QRegularExpression(QStringLiteral(R"(\b([A-Z]\w*)\s*=(?!=)\s*(%1)(?![\w.]))").arg(number));
    }

    bool isValid() const { return !names.isEmpty(); }

    // Offsets of the findings in text, in order: where each match ends, on the line of its
    // number when a call is split over several lines.
    QList<int> findings(const QString& text) const
    {
        QList<int> found;
        for (const QRegularExpression& pattern : patterns)
            for (auto it = pattern.globalMatch(text); it.hasNext();)
                found.append(it.next().capturedEnd() - 1);
        // A constant or enumerator that repeats a named tag: its name ends a name of
        // tags.h (Phase, FdPhase) and its number is that tag's.
        for (auto it = definition.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString digits = m.captured(2);
            if (digits.endsWith(QLatin1Char('u'), Qt::CaseInsensitive))
                digits.chop(1);
            bool ok = false;
            const uint value = digits.toUInt(&ok, 0);
            if (!ok)
                continue;
            const QString name = m.captured(1);
            for (auto tag = names.constFind(value); tag != names.constEnd() && tag.key() == value; ++tag)
                if (tag.value().endsWith(name)) {
                    found.append(m.capturedStart(2));
                    break;
                }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    QMultiHash<uint, QString> names;
    QList<QRegularExpression> patterns;
    QRegularExpression definition;
};

const BareTagCheck& bareTagCheck()
{
    static const BareTagCheck check(readText(SourceRoot + QLatin1Char('/') + TagsHeader));
    return check;
}

struct Finding {
    QString file;
    int line;
    QString text;
};

QList<Finding> scan(const BareTagCheck& check)
{
    QList<Finding> found;
    for (const QString& folder : Folders) {
        QDirIterator it(SourceRoot + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(SourceRoot.size() + 1);
            if (relative == TagsHeader)
                continue;
            const QString text = readText(path);
            int lastLine = 0;
            for (int offset : check.findings(text)) {
                const int line = int(text.leftRef(offset).count(QLatin1Char('\n'))) + 1;
                if (line == lastLine)
                    continue;
                lastLine = line;
                const int start = text.lastIndexOf(QLatin1Char('\n'), offset) + 1;
                int end = text.indexOf(QLatin1Char('\n'), offset);
                if (end < 0)
                    end = text.size();
                found.append({relative, line, text.mid(start, end - start).trimmed()});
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
        QVERIFY(bareTagCheck().isValid());
        const QList<Finding> found = scan(bareTagCheck());
        // The failure message is cut when long: each finding is also logged on its own.
        for (const Finding& f : found)
            qWarning().noquote() << report({f});
        QVERIFY2(found.isEmpty(), report(found).constData());
    }

    // The check catches each way a tag has been written by number, and leaves the other
    // numbers of the code alone.
    void checkTellsTagsFromOtherNumbers_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("bare");

        QTest::newRow("codec value") << QStringLiteral("return codec.value<quint32>(state, 139, 0);") << true;
        QTest::newRow("codec value, temporary codec")
            << QStringLiteral("return TLVFieldCodec(registry.main).value<quint32>(state, 139, 0);") << true;
        QTest::newRow("codec value, split line")
            << QStringLiteral("x = codec.value<int>(\n    info,\n    54, 0);") << true;
        QTest::newRow("codec value, hexadecimal") << QStringLiteral("codec.value<int>(info, 0x8B, 0)") << true;
        QTest::newRow("codec string") << QStringLiteral("fdSerial = QString::fromStdString(codec.string(json, 24));")
                                      << true;
        QTest::newRow("codec contains") << QStringLiteral("if (codec.contains(*element, 132))") << true;
        QTest::newRow("payload write") << QStringLiteral("payload.write(json, 37);") << true;
        QTest::newRow("payload reject") << QStringLiteral("payload.reject(36);") << true;
        QTest::newRow("reply field") << QStringLiteral("replyfields::number(reply, 16)") << true;
        QTest::newRow("dictionary lookup") << QStringLiteral("main->lookup(8).name") << true;
        QTest::newRow("reply field list")
            << QStringLiteral("replyFieldsToJson(body, {tags::Version, 2, tags::Flags})") << true;
        QTest::newRow("tag loop") << QStringLiteral("for (quint16 tag : {tags::FdDocId, 87})") << true;
        QTest::newRow("local tag enum") << QStringLiteral("enum Tag : quint16 {") << true;
        QTest::newRow("enumerator of a tag") << QStringLiteral("enum : quint16 {\n    Phase = 79,\n};") << true;
        QTest::newRow("constant of a tag") << QStringLiteral("constexpr quint16 DateTime = 139;") << true;
        QTest::newRow("constant of a document tag") << QStringLiteral("static const int ProviderName = 139u;") << true;

        QTest::newRow("named tag") << QStringLiteral("codec.value<quint32>(state, tags::DateTime, 0)") << false;
        QTest::newRow("JSON key with a default") << QStringLiteral("info.value<int>(\"version\", 0)") << false;
        QTest::newRow("query column") << QStringLiteral("return query.value(0).toInt();") << false;
        QTest::newRow("hexadecimal text") << QStringLiteral("QString::number(value, 16)") << false;
        QTest::newRow("text of a length") << QStringLiteral("QByteArray text(regNumber, 10);") << false;
        QTest::newRow("command number") << QStringLiteral("return setPacket(105, body);") << false;
        QTest::newRow("command constant") << QStringLiteral("static constexpr quint16 Command = 8;") << false;
        QTest::newRow("tag name, other number") << QStringLiteral("enum Column { Name = 1, Serial = 2 };") << false;
        QTest::newRow("comparison") << QStringLiteral("if (Phase == 79)") << false;
        QTest::newRow("image offset") << QStringLiteral("static constexpr int Offset = 1792;") << false;
    }

    void checkTellsTagsFromOtherNumbers()
    {
        QFETCH(QString, code);
        QFETCH(bool, bare);
        QVERIFY(bareTagCheck().isValid());
        QCOMPARE(!bareTagCheck().findings(code).isEmpty(), bare);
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
