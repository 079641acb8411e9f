/*
 * Tests the release signature code with a key pair made at run time. It covers verifyEd25519 on
 * good and altered data, signatures and keys; verifyFileSignature on a file on disk; parsing of
 * public key texts and release manifests; and reading the key from the settings. It also runs the
 * shell release script, whose output must verify with the same code. initTestCase points
 * XDG_CONFIG_HOME at a temporary folder, so on platforms that read it the settings test works on a
 * folder of its own.
 */
#include "ReleaseKey.h"
#include "ReleaseManifest.h"
#include "ReleaseSigner.h"
#include "SignatureCheck.h"
#include "TestFiles.h"

#include <QCryptographicHash>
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
    void manifestTexts_data();
    void manifestTexts();

private:
    // Lives as long as the test object, so the settings folder lasts through every test.
    QTemporaryDir m_config;
    // One key pair shared by every test; initTestCase checks once that its public key is 32 bytes.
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

    // QByteArrayLiteral keeps the embedded zero bytes, so the whole array, zeros included, is
    // signed and checked.
    const QByteArray data = QByteArrayLiteral("MZ setup program \x00\x01\x02 body");
    const QByteArray signature = m_signer.sign(data);
    QByteArray tampered = data;
    // Byte 5 is 't' (0x74); xor with 1 makes it 'u' (0x75), a change of a single bit.
    tampered[5] = char(tampered[5] ^ 1);
    QByteArray badSignature = signature;
    // Flips bit 6 of signature byte 10. The length stays 64, so only the content is wrong.
    badSignature[10] = char(badSignature[10] ^ 0x40);
    // An unrelated second key pair for the wrong-key rows.
    ReleaseSigner other;

    QTest::newRow("good") << m_signer.publicKey() << data << signature << true;
    // An empty file with a valid signature verifies, so empty data alone is no reason to refuse.
    QTest::newRow("empty file signed") << m_signer.publicKey() << QByteArray() << m_signer.sign({}) << true;
    QTest::newRow("one bit of the file changed") << m_signer.publicKey() << tampered << signature << false;
    QTest::newRow("one bit of the signature changed")
        << m_signer.publicKey() << data << badSignature << false;
    QTest::newRow("other key") << other.publicKey() << data << signature << false;
    QTest::newRow("signature of other key") << m_signer.publicKey() << data << other.sign(data) << false;
    // One byte short of the 64-byte Ed25519 signature length.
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
    // The second check signs every byte but the last, so the whole file content must match, not
    // just a prefix.
    const QByteArray data(300000, 'x');
    const QString path = dir.filePath("setup.exe");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    QVERIFY(verifyFileSignature(m_signer.publicKey(), path, m_signer.sign(data)));
    QVERIFY(!verifyFileSignature(m_signer.publicKey(), path, m_signer.sign(data.left(data.size() - 1))));
    // A path that does not exist must fail even with a signature of the real data.
    QVERIFY(!verifyFileSignature(m_signer.publicKey(), dir.filePath("missing.exe"), m_signer.sign(data)));
}

void TestSignatureCheck::publicKeyTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("key");

    const QByteArray key = m_signer.publicKey();
    // Accepted forms are hex in either case with blanks around it, or base64. Text that decodes to
    // anything other than 32 bytes, or does not decode, yields an empty array.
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
    // Where the updater reads it (on Windows the machine's part of the registry: run as an
    // administrator, before a setup wrote the release key there).
    QSettings settings(QSettings::NativeFormat, releaseKeyScope(), QStringLiteral("Velmont"),
                       QStringLiteral("Domarix"));
    // Removing the Updater group leaves no key setting, so releasePublicKey falls back to the
    // built-in key.
    settings.remove(QStringLiteral("Updater"));
    // sync writes the change out before releasePublicKey reads the settings.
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
    // An empty key here leaves no key to verify against.
    QCOMPARE(releasePublicKey(), QByteArray());
}

// What the publishing script writes is what the updater accepts: a manifest naming the file, its
// version and checksum, and the manifest's signature.
void TestSignatureCheck::releaseScriptSignatureVerifies() {
    // The script calls the openssl command, so without that command the test is skipped instead of
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("the openssl command is not installed");
    // UPDATER_SOURCE_DIR must point to the folder that holds sign-release.sh; the path is printed
    // if the script is not there.
    const QString script = qEnvironmentVariable("UPDATER_SOURCE_DIR") + QStringLiteral("/sign-release.sh");
    QVERIFY2(QFile::exists(script), qPrintable(script));

    QTemporaryDir dir;
    const QString keyPath = dir.filePath("release.pem");
    const QString filePath = dir.filePath("Domarix_1.0.5.0_setup.exe");
    QFile key(keyPath);
    QVERIFY(key.open(QIODevice::WriteOnly));
    // The script is given the same private key the test verifies against, in PEM form.
    key.write(m_signer.privateKeyPem());
    key.close();
    const QByteArray data = QByteArrayLiteral("setup contents");
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();

    QProcess sign;
    // Running the script through sh means it needs no execute permission. The arguments are the
    // key path and then the file path.
    sign.start(QStringLiteral("sh"), {script, keyPath, filePath});
    QVERIFY(sign.waitForFinished(20000));
    QCOMPARE(sign.exitCode(), 0);
    const QByteArray manifestText = readFile(filePath + ".manifest");
    const QByteArray signature = readFile(filePath + ".manifest.sig");
    QVERIFY(verifyEd25519(m_signer.publicKey(), manifestText, signature));
    // The signature is checked on the manifest bytes and also through the manifest file's path.
    QVERIFY(verifyFileSignature(m_signer.publicKey(), filePath + ".manifest", signature));
    const auto manifest = parseReleaseManifest(manifestText);
    QVERIFY2(manifest, manifestText.constData());
    QCOMPARE(manifest->name, QString("Domarix_1.0.5.0_setup.exe"));
    // Without --version, the version is taken from the release file name.
    QCOMPARE(manifest->version, QString("1.0.5.0"));
    // The manifest's checksum is the raw 32-byte SHA-256 of the signed file's contents.
    QCOMPARE(manifest->sha256, QCryptographicHash::hash(data, QCryptographicHash::Sha256));

    // Another name needs its version given; without it nothing is signed.
    const QString other = dir.filePath("release.zip");
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::WriteOnly));
    otherFile.write("zip");
    otherFile.close();
    QProcess refused;
    refused.start(QStringLiteral("sh"), {script, keyPath, other});
    QVERIFY(refused.waitForFinished(20000));
    QVERIFY(refused.exitCode() != 0);
    QVERIFY(!QFile::exists(other + ".manifest.sig"));
    QProcess versioned;
    // --version and its value come before the key and file paths.
    versioned.start(QStringLiteral("sh"), {script, "--version", "2.1", keyPath, other});
    QVERIFY(versioned.waitForFinished(20000));
    QCOMPARE(versioned.exitCode(), 0);
    const auto otherManifest = parseReleaseManifest(readFile(other + ".manifest"));
    QVERIFY(otherManifest);
    QCOMPARE(otherManifest->name, QString("release.zip"));
    QCOMPARE(otherManifest->version, QString("2.1"));
    QVERIFY(verifyEd25519(m_signer.publicKey(), readFile(other + ".manifest"),
                          readFile(other + ".manifest.sig")));

    QProcess publicKey;
    publicKey.start(QStringLiteral("sh"), {script, QStringLiteral("--public-key"), keyPath});
    QVERIFY(publicKey.waitForFinished(20000));
    // --public-key prints the public key in a form parsePublicKey reads, and the result must equal
    // the signer's own key.
    QCOMPARE(parsePublicKey(QString::fromLatin1(publicKey.readAllStandardOutput())), m_signer.publicKey());
}

void TestSignatureCheck::manifestTexts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name"); // null: not a manifest
    QTest::addColumn<QString>("version");

    // 64 hex digits 'a', which decode to the 32 bytes of 0xaa checked in manifestTexts.
    const QByteArray sum = "sha256=" + QByteArray(64, 'a') + "\n";
    QTest::newRow("plain") << "name=a.exe\nversion=1.0\n" + sum << "a.exe"
                           << "1.0";
    // CR LF line ends, blank lines and unknown keys are allowed, and a value keeps the blanks
    // inside it.
    QTest::newRow("CR LF, other keys, blank lines")
        << "\r\nname=a b.exe\r\nsize=3\r\nversion=1.0.5.0\r\n" + sum << "a b.exe"
        << "1.0.5.0";
    // Rows below break one rule each: name and version must appear once and be non-empty, the
    // checksum must be 64 hex digits, and a non-blank line without '=' is not allowed.
    QTest::newRow("no version") << "name=a.exe\n" + sum << QString() << QString();
    QTest::newRow("empty name") << "name=\nversion=1\n" + sum << QString() << QString();
    QTest::newRow("version twice") << "name=a.exe\nversion=1\nversion=2\n" + sum << QString() << QString();
    QTest::newRow("short checksum") << QByteArray("name=a.exe\nversion=1\nsha256=abcd\n") << QString()
                                    << QString();
    QTest::newRow("line without =") << "name=a.exe\nversion=1\n" + sum + "junk\n" << QString() << QString();
}

void TestSignatureCheck::manifestTexts() {
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QFETCH(QString, version);
    const auto manifest = parseReleaseManifest(text);
    // A null expected name means the parse must fail; otherwise the name, the version and the
    // decoded checksum are compared.
    QCOMPARE(manifest.has_value(), !name.isNull());
    if (manifest) {
        QCOMPARE(manifest->name, name);
        QCOMPARE(manifest->version, version);
        QCOMPARE(manifest->sha256, QByteArray(32, char(0xaa)));
    }
}

QTEST_GUILESS_MAIN(TestSignatureCheck)
#include "TestSignatureCheck.moc"
