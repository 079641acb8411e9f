/*
 * Wraps the updater's signing script for the tests. Each call runs the script through QProcess
 * with a 30-second limit. stderr is forwarded, stdout is captured, and the call fails on a
 * timeout, a crash or a non-zero exit. newKey accepts only a trimmed output of exactly 64
 * characters.
 */
#include "SignReleaseScript.h"

#include <QProcess>
#include <QStringList>

#include <optional>

namespace {

// Runs the script; its output, or nothing when it fails.
std::optional<QByteArray> run(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(DOMARIX_SOURCE_DIR "/updater/sign-release.sh"), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

namespace signrelease {

QByteArray newKey(const QString& keyFile) {
    const auto output = run({QStringLiteral("--new-key"), keyFile});
    if (!output)
        return {};
    const QByteArray key = output->trimmed();
    // Output of any other length, even from a successful run, is treated as a failure.
    return key.size() == 64 ? key : QByteArray();
}

bool sign(const QString& keyFile, const QString& file) {
    return run({keyFile, file}).has_value();
}

} // namespace signrelease
