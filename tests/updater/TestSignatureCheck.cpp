#include "ReleaseKey.h"
#include "ReleaseSigner.h"
#include "SignatureCheck.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSignatureCheck : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void verify_data();
    void verify();
    void verifiesFiles();
    void publicKeyTexts_data();
    void publicKeyTexts();
    void keySetting();
    void releaseScriptSignatureVerifies();

private:
    QTemporaryDir m_config;
    ReleaseSigner m_signer;
};

void TestSignatureCheck::initTestCase() {
    QVERIFY(m_config.isValid());
    // Settings of this test live in a folder of their own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QCOMPARE(m_signer.publicKey().size(), 32);
}

void TestSignatureCheck::verify_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("valid");

    const QByteArray data = QByteArrayLiteral("MZ setup program \x00\x01\x02 body");
    const QByteArray signature = m_signer.sign(data);
    QByteArray tampered = data;
    tampered[5] = char(tampered[5] ^ 1);
    QByteArray badSignature = signature;
    badSignature[10] = char(badSignature[10] ^ 0x40);
    ReleaseSigner other;

    QTest::newRow("good") << m_signer.publicKey() << data << signature << true;
    QTest::newRow("empty file signed") << m_signer.publicKey() << QByteArray() << m_signer.sign({}) << true;
    QTest::newRow("one bit of the file changed") << m_signer.publicKey() << tampered << signature << false;
    QTest::newRow("one bit of the signature changed")
        << m_signer.publicKey() << data << badSignature << false;
    QTest::newRow("other key") << other.publicKey() << data << signature << false;
    QTest::newRow("signature of other key") << m_signer.publicKey() << data << other.sign(data) << false;
    QTest::newRow("truncated signature") << m_signer.publicKey() << data << signature.left(63) << false;
    QTest::newRow("no signature") << m_signer.publicKey() << data << QByteArray() << false;
    QTest::newRow("no key") << QByteArray() << data << signature << false;
}

void TestSignatureCheck::verify() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, signature);
    QFETCH(bool, valid);
    QCOMPARE(verifyEd25519(key, data, signature), valid);
}

void TestSignatureCheck::verifiesFiles() {
    QTemporaryDir dir;
    const QByteArray data(300000, 'x');
    const QString path = dir.filePath("setup.exe");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    QVERIFY(verifyFileSignature(m_signer.publicKey(), path, m_signer.sign(data)));
    QVERIFY(!verifyFileSignature(m_signer.publicKey(), path, m_signer.sign(data.left(data.size() - 1))));
    QVERIFY(!verifyFileSignature(m_signer.publicKey(), dir.filePath("missing.exe"), m_signer.sign(data)));
}

void TestSignatureCheck::publicKeyTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key");

    const QByteArray key = m_signer.publicKey();
    QTest::newRow("hex") << QString::fromLatin1(key.toHex()) << key;
    QTest::newRow("upper hex with blanks") << " " + QString::fromLatin1(key.toHex().toUpper()) + "\n" << key;
    QTest::newRow("base64") << QString::fromLatin1(key.toBase64()) << key;
    QTest::newRow("short hex") << QString::fromLatin1(key.left(31).toHex()) << QByteArray();
    QTest::newRow("base64 of 31 bytes") << QString::fromLatin1(key.left(31).toBase64()) << QByteArray();
    QTest::newRow("garbage") << "not a key" << QByteArray();
}

void TestSignatureCheck::publicKeyTexts() {
    QFETCH(QString, text);
    QFETCH(QByteArray, key);
    QCOMPARE(parsePublicKey(text), key);
}

void TestSignatureCheck::keySetting() {
    QSettings settings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
    settings.remove(QStringLiteral("Updater"));
    settings.sync();
    QCOMPARE(releasePublicKey(), builtInReleaseKey());
    QCOMPARE(builtInReleaseKey().size(), 32);

    settings.setValue(QStringLiteral("Updater/PublicKey"),
                      QString::fromLatin1(m_signer.publicKey().toBase64()));
    settings.sync();
    QCOMPARE(releasePublicKey(), m_signer.publicKey());

    // A setting that can't be read must not fall back to another key.
    settings.setValue(QStringLiteral("Updater/PublicKey"), QStringLiteral("broken"));
    settings.sync();
    QCOMPARE(releasePublicKey(), QByteArray());
}

// What the publishing script writes is what the updater accepts.
void TestSignatureCheck::releaseScriptSignatureVerifies() {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("the openssl command is not installed");
    const QString script = qEnvironmentVariable("UPDATER_SOURCE_DIR") + QStringLiteral("/sign-release.sh");
    QVERIFY2(QFile::exists(script), qPrintable(script));

    QTemporaryDir dir;
    const QString keyPath = dir.filePath("release.pem");
    const QString filePath = dir.filePath("Domarix_1.0.5.0_setup.exe");
    QFile key(keyPath);
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write(m_signer.privateKeyPem());
    key.close();
    const QByteArray data = QByteArrayLiteral("setup contents");
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    QProcess sign;
    sign.start(QStringLiteral("sh"), {script, keyPath, filePath});
    QVERIFY(sign.waitForFinished(20000));
    QCOMPARE(sign.exitCode(), 0);
    QFile sig(filePath + ".sig");
    QVERIFY(sig.open(QIODevice::ReadOnly));
    const QByteArray signature = sig.readAll();
    QVERIFY(verifyFileSignature(m_signer.publicKey(), filePath, signature));
    QVERIFY(!verifyEd25519(m_signer.publicKey(), data + "!", signature));

    QProcess publicKey;
    publicKey.start(QStringLiteral("sh"), {script, QStringLiteral("--public-key"), keyPath});
    QVERIFY(publicKey.waitForFinished(20000));
    QCOMPARE(parsePublicKey(QString::fromLatin1(publicKey.readAllStandardOutput())), m_signer.publicKey());
}

QTEST_GUILESS_MAIN(TestSignatureCheck)
#include "TestSignatureCheck.moc"
