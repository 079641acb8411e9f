#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

// Reads the version block of an executable file: on Windows its version resource; elsewhere the
// block the build embeds in the executable (see VersionBlock.cpp.in), found by its markers.
// The block is loaded on first use. Errors: "Error in detecting VersionInfo size!" when the file
// has no block, "Error in detecting VersionInfo!" when the block cannot be read.
class TVersionInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString LangCharSet READ LangCharSet)
    Q_PROPERTY(QString CompanyName READ CompanyName)
    Q_PROPERTY(QString FileDescription READ FileDescription)
    Q_PROPERTY(QString FileVersion READ FileVersion)
    Q_PROPERTY(QString InternalName READ InternalName)
    Q_PROPERTY(QString LegalCopyright READ LegalCopyright)
    Q_PROPERTY(QString LegalTrademarks READ LegalTrademarks)
    Q_PROPERTY(QString OriginalFilename READ OriginalFilename)
    Q_PROPERTY(QString ProductName READ ProductName)
    Q_PROPERTY(QString ProductVersion READ ProductVersion)
    Q_PROPERTY(QString Comments READ Comments)
public:
    // The file is the running program's executable.
    explicit TVersionInfo(QObject* owner = nullptr);

    QString FileName() const { return FFileName; }
    // Chooses another file; a block already loaded is discarded.
    void SetFileName(const QString& fileName);
    // Eight lower-case hexadecimal digits: language and code page of the first translation.
    QString LangCharSet() const;

    // Looks up a path of the block ("\VarFileInfo\Translation", "\StringFileInfo\040904e4\…");
    // true when it exists, with `buffer` viewing its bytes inside the block.
    bool GetValue(const QString& valueName, QByteArrayView& buffer) const;
    // The text at "\StringFileInfo\" + LangCharSet + "\" + valueName; empty when missing.
    QString GetLocalValue(const QString& valueName) const;

    QString CompanyName() const { return GetLocalValue(QStringLiteral("CompanyName")); }
    QString FileDescription() const { return GetLocalValue(QStringLiteral("FileDescription")); }
    QString FileVersion() const { return GetLocalValue(QStringLiteral("FileVersion")); }
    QString InternalName() const { return GetLocalValue(QStringLiteral("InternalName")); }
    QString LegalCopyright() const { return GetLocalValue(QStringLiteral("LegalCopyright")); }
    QString LegalTrademarks() const { return GetLocalValue(QStringLiteral("LegalTrademarks")); }
    QString OriginalFilename() const { return GetLocalValue(QStringLiteral("OriginalFilename")); }
    QString ProductName() const { return GetLocalValue(QStringLiteral("ProductName")); }
    QString ProductVersion() const { return GetLocalValue(QStringLiteral("ProductVersion")); }
    QString Comments() const { return GetLocalValue(QStringLiteral("Comments")); }

private:
    void Load() const;

    // Loaded on first use, also by the reading functions.
    mutable QByteArray FVersionInfo;
    mutable bool FLoaded = false;
    QString FFileName;
    mutable QString FLangCharSet;
};
