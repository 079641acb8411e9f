/*
 * Turns the updater's argument list into UpdaterOptions by matching known switches.
 */
#include "CommandLine.h"

namespace {

constexpr int LastExaminedPosition = 10;

} // namespace

UpdaterOptions parseCommandLine(const QStringList& arguments) {
    UpdaterOptions options;
    // Empty when `position` holds the last argument, so a trailing option gets no value.
    const auto valueAfter = [&arguments](int position) {
        return position + 1 < arguments.size() ? arguments.at(position + 1) : QString();
    };
    // An empty value leaves the field as it was, so a later empty repeat does not clear an earlier
    // value.
    const auto takeValue = [&](int position, QString& field) {
        const QString value = valueAfter(position);
        if (!value.isEmpty())
            field = value;
    };

    // The value an option takes is not skipped. For example, "-u -x" sets url to "-x" and then
    // also sets exitFlag.
    for (int position = 1; position <= LastExaminedPosition && position < arguments.size(); ++position) {
        const QString& argument = arguments.at(position);
        if (argument == QLatin1String("-u"))
            takeValue(position, options.url);
        else if (argument == QLatin1String("-t"))
            takeValue(position, options.target);
        else if (argument == QLatin1String("-e"))
            takeValue(position, options.openFile);
        else if (argument == QLatin1String("-k"))
            takeValue(position, options.killName);
        else if (argument == QLatin1String("-z"))
            options.unzipFlag = true;
        else if (argument == QLatin1String("-x"))
            options.exitFlag = true;
    }
    return options;
}
