// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/WebAddress.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

using namespace quellmark;

// Every case of the web-platform-tests' URL data whose answer does not depend on a base URL (the
// program has none) must come out as a browser's: what browsers refuse is refused, an http(s)
// URL is handed on with exactly the href a browser loads, or refused by one of our policies for a
// reason the case itself shows; any other scheme is refused as no web address.
class UrlConformanceTest final : public QObject {
    Q_OBJECT
private slots:
    void readsAsBrowsersRead_data();
    void readsAsBrowsersRead();
    void outcomesAreCounted();
};

namespace {

QString dataFile() {
    return QStringLiteral(QUELLMARK_TEST_DATA_DIR "/url-standard/urltestdata.json");
}

// The input as the standard reads it before anything else: C0 controls and blanks around it
// dropped, tabs and line breaks removed.
QString cleaned(QString input) {
    while (!input.isEmpty() && input.front().unicode() <= 0x20)
        input.remove(0, 1);
    while (!input.isEmpty() && input.back().unicode() <= 0x20)
        input.chop(1);
    return input.remove(u'\t').remove(u'\n').remove(u'\r');
}

QList<QJsonObject> baseIndependentCases() {
    QFile file(dataFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression absolute(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    QList<QJsonObject> cases;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        if (!value.isObject())
            continue; // a comment between the cases
        const QJsonObject entry = value.toObject();
        const QJsonValue base = entry.value(QStringLiteral("base"));
        if (base.isNull() || base.toString() == u"about:blank" ||
            absolute.match(cleaned(entry.value(QStringLiteral("input")).toString())).hasMatch())
            cases << entry;
    }
    return cases;
}

enum class Outcome { Refused, Opened, RefusedByPolicy, OtherSchemeRefused, Wrong };

struct Verdict {
    Outcome outcome;
    QString why; // for Wrong; the policy's name for RefusedByPolicy
};

// The reason a case gives for a policy refusal, or empty when the case gives none.
QString policyShownBy(const QJsonObject& entry, const AddressRefusal& refusal) {
    const QString input = cleaned(entry.value(QStringLiteral("input")).toString());
    switch (refusal.fault) {
    case AddressFault::UserPart:
        if (!entry.value(QStringLiteral("username")).toString().isEmpty() ||
            !entry.value(QStringLiteral("password")).toString().isEmpty())
            return QStringLiteral("user name or password");
        return {};
    case AddressFault::SiteRewritten:
        // Named as the standard computes the host.
        if (refusal.visitedHost == entry.value(QStringLiteral("hostname")).toString())
            return QStringLiteral("host rewritten");
        return {};
    case AddressFault::LineBreakInSiteName: {
        const QString raw = entry.value(QStringLiteral("input")).toString();
        if (raw.contains(u'\t') || raw.contains(u'\n') || raw.contains(u'\r'))
            return QStringLiteral("line break in the host");
        return {};
    }
    case AddressFault::Backslash: {
        const qsizetype end = input.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (input.first(end < 0 ? input.size() : end).contains(u'\\'))
            return QStringLiteral("backslash");
        return {};
    }
    default:
        return {};
    }
}

Verdict judge(const QJsonObject& entry) {
    const QString input = entry.value(QStringLiteral("input")).toString();
    const Expected<QString, AddressRefusal> read = readWebAddress(input);
    if (entry.value(QStringLiteral("failure")).toBool()) {
        if (read)
            return {Outcome::Wrong, QStringLiteral("browsers refuse it, opened as ") + *read};
        return {Outcome::Refused, {}};
    }
    const QString protocol = entry.value(QStringLiteral("protocol")).toString();
    if (protocol != u"http:" && protocol != u"https:") {
        if (read)
            return {Outcome::Wrong, QStringLiteral("another scheme, opened as ") + *read};
        if (read.error().fault != AddressFault::NotWeb)
            return {Outcome::Wrong, QStringLiteral("another scheme, refused with fault %1")
                                        .arg(int(read.error().fault))};
        return {Outcome::OtherSchemeRefused, {}};
    }
    const QString href = entry.value(QStringLiteral("href")).toString();
    if (read) {
        if (*read != href)
            return {Outcome::Wrong,
                    QStringLiteral("opened as %1, browsers load %2").arg(*read, href)};
        return {Outcome::Opened, {}};
    }
    const QString policy = policyShownBy(entry, read.error());
    if (policy.isEmpty())
        return {Outcome::Wrong, QStringLiteral("browsers load %1, refused with fault %2")
                                    .arg(href)
                                    .arg(int(read.error().fault))};
    return {Outcome::RefusedByPolicy, policy};
}

} // namespace

void UrlConformanceTest::readsAsBrowsersRead_data() {
    QTest::addColumn<QJsonObject>("entry");
    const QList<QJsonObject> cases = baseIndependentCases();
    QVERIFY2(!cases.isEmpty(), qPrintable(dataFile()));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // Controls and line breaks shown as escapes, so that the log stays one line a case.
        QString name;
        for (const QChar c : cases[i].value(QStringLiteral("input")).toString().left(60)) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate())
                name += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                name += c;
        }
        QTest::addRow("%d: %s", int(i), qPrintable(name)) << cases[i];
    }
}

void UrlConformanceTest::readsAsBrowsersRead() {
    QFETCH(QJsonObject, entry);
    const Verdict verdict = judge(entry);
    QVERIFY2(verdict.outcome != Outcome::Wrong, qPrintable(verdict.why));
}

// The figures the README gives, printed where the test log keeps them; a wrong case fails above.
void UrlConformanceTest::outcomesAreCounted() {
    QMap<QString, int> counts;
    const QList<QJsonObject> cases = baseIndependentCases();
    for (const QJsonObject& entry : cases) {
        const Verdict verdict = judge(entry);
        switch (verdict.outcome) {
        case Outcome::Refused:
            ++counts[QStringLiteral("browsers refuse, refused")];
            break;
        case Outcome::Opened:
            ++counts[QStringLiteral("http(s), opened with the browsers' href")];
            break;
        case Outcome::RefusedByPolicy:
            ++counts[QStringLiteral("http(s), refused by policy: ") + verdict.why];
            break;
        case Outcome::OtherSchemeRefused:
            ++counts[QStringLiteral("other scheme, refused")];
            break;
        case Outcome::Wrong:
            ++counts[QStringLiteral("wrong")];
            break;
        }
    }
    qInfo("%d base-independent cases", int(cases.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        qInfo("%5d  %s", it.value(), qPrintable(it.key()));
    QCOMPARE(counts.value(QStringLiteral("wrong")), 0);
}

QTEST_MAIN(UrlConformanceTest)
#include "tst_url_conformance.moc"
