// The Qt headers most sources of the project include, compiled once for the whole build and put in
// front of every source (see FastBuild.cmake). Named with their module, so that a target that
// links only QtCore still finds them when it reads this header as text. No QtTest: its macros
// depend on the test program's own definitions.
#pragma once

#include <QtWidgets/QAbstractItemView>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtCore/QByteArray>
#include <QtWidgets/QComboBox>
#include <QtCore/QDateTime>
#include <QtWidgets/QDialog>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtWidgets/QMenu>
#include <QtCore/QObject>
#include <QtGui/QPainter>
#include <QtWidgets/QPlainTextEdit>
#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QVBoxLayout>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>
