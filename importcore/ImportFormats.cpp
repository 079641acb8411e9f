/*
 * Describes the grid columns and file formats of each import mode. Function-local statics hold one
 * format per text-file mode, and ImpFileFormat picks one by mode. ImpModeColumns appends the note
 * column to the mode's data columns. The builders L, R, C and CompactDate differ only in alignment
 * and the date flag. Inn and Acc give the two columns that every billing file begins with.
 * ImpLoadWayText gives the text telling the user whether a load replaces or adds.
 */
#include "ImportFormats.h"

namespace {

const QString InnCaption = QStringLiteral("ИНН управляющей организации");
const QString AccCaption = QStringLiteral("Лицевой счет");

// Each builder leaves the column unfixed; only Acc and the first four works columns are fixed.
TImpColumn L(const char* caption, int width) {
    return {QString::fromUtf8(caption), width, Qt::AlignLeft, false};
}
TImpColumn R(const char* caption, int width) {
    return {QString::fromUtf8(caption), width, Qt::AlignRight, false};
}
TImpColumn C(const char* caption, int width) {
    return {QString::fromUtf8(caption), width, Qt::AlignHCenter, false};
}
TImpColumn CompactDate(const char* caption, int width) {
    return {QString::fromUtf8(caption), width, Qt::AlignHCenter, false, true};
}
TImpColumn Inn() {
    return {InnCaption, 100, Qt::AlignLeft, false};
}
// "Лицевой счет" stays in place while the grid scrolls.
TImpColumn Acc() {
    return {AccCaption, 80, Qt::AlignLeft, true};
}

const TImpFileFormat& accounts() {
    // The column list also sets the file's field count through FieldCount, so it decides how many
    // fields each row keeps: six for accounts.
    static const TImpFileFormat f{
        imAccounts,
        u'A',
        {Inn(), Acc(), L("Шифр дома", 100), L("Номер квартиры", 60), R("Задолженость", 60),
         R("Начислено", 60)},
        QStringLiteral("TXT-файлы с выгрузкой лицевых счетов (A*.txt)|A*.txt|Все TXT-файлы|*.TXT"),
        QStringLiteral("Лицевые счета и квартиры (информация на %s)")};
    return f;
}

const TImpFileFormat& payments() {
    // The date column is flagged compact, matching the YYYYMMDD field that the loader converts
    // with ImpPaymentDate.
    static const TImpFileFormat f{
        imPayments,
        u'P',
        {Inn(), Acc(), CompactDate("Дата поступления", 80), R("Сумма", 80), L("Источник", 200)},
        QStringLiteral("TXT-файлы с выгрузкой истории платежей (P*.txt)|P*.txt|Все TXT-файлы|*.TXT"),
        QStringLiteral("История платежей (информация на %s)")};
    return f;
}

const TImpFileFormat& counters() {
    static const TImpFileFormat f{
        imCounters,
        u'M',
        {Inn(), Acc(), L("Шифр в базе", 100), L("Заводской номер", 100), L("Тип счетчика", 60),
         L("Описание счетчика", 200), R("Последние принятые показания", 80),
         C("Дата принятия показаний", 80)},
        QStringLiteral("TXT-файлы с выгрузкой счетчиков (M*.txt)|M*.txt|Все TXT-файлы|*.TXT"),
        QStringLiteral("Счетчики (информация на %s)")};
    return f;
}

const TImpFileFormat& balance() {
    static const TImpFileFormat f{
        imBalance,
        u'B',
        {Inn(), Acc(), C("Начало периода", 80), C("Окончание периода", 80), R("Начислено", 80),
         R("Оплачено", 80), R("Остаток на конец периода", 90)},
        QStringLiteral("TXT-файлы с балансом лицевых счетов (B*.txt)|B*.txt|Все TXT-файлы|*.TXT"),
        QStringLiteral("Баланс лицевых счетов (информация на %s)")};
    return f;
}

} // namespace

const TImpFileFormat* ImpFileFormat(TImpMode mode) {
    switch (mode) {
    case imAccounts:
        return &accounts();
    case imPayments:
        return &payments();
    case imCounters:
        return &counters();
    case imBalance:
        return &balance();
    default:
        return nullptr;
    }
}

const QList<TImpColumn>& NorvexColumns() {
    // Built once by a lambda so that the first four columns (building code, address, contractor
    // INN, contractor) can be fixed after the list is made.
    static const QList<TImpColumn> columns = [] {
        QList<TImpColumn> c{L("Шифр дома", 90),    L("Адрес", 160),      L("ИНН исполнителя", 160),
                            L("Исполнитель", 160), L("Шифр услуги", 80), L("Шифр мероприятия", 80),
                            L("Мероприятие", 330), C("Ед.изм.1", 100),   R("Объем 1", 60),
                            C("Ед.изм.2", 100),    R("Объем 2", 60),     R("Сумма, руб.", 90)};
        for (int i = 0; i < 4; ++i)
            c[i].fixed = true;
        return c;
    }();
    return columns;
}

TImpColumn NoteColumn() {
    return L("Примечание", 330);
}

QList<TImpColumn> ImpModeColumns(TImpMode mode) {
    QList<TImpColumn> columns;
    // The works mode has no file format, so its columns come from NorvexColumns. The archive and
    // cancelled modes get an empty list, without a note column.
    if (mode == imNorvexWorks)
        columns = NorvexColumns();
    else if (const TImpFileFormat* f = ImpFileFormat(mode))
        columns = f->columns;
    else
        return columns;
    columns.append(NoteColumn());
    return columns;
}

QString ImpLoadWayText(TImpMode mode, bool addOnly) {
    // A file of saved failed rows always adds, so this text is chosen before the mode is looked
    // at.
    if (addOnly)
        return QStringLiteral("Строки с ошибками прошлой загрузки: загрузка без замены, строки добавляются "
                              "к загруженным ранее");
    switch (mode) {
    case imAccounts:
        return QStringLiteral(
            "Загрузка с заменой: по каждому дому из файла квартиры и лицевые счета, которых "
            "нет в файле, будут помечены удаленными");
    case imCounters:
        return QStringLiteral("Загрузка с заменой: счетчики организации будут заменены счетчиками из файла");
    default:
        return QStringLiteral("Загрузка без замены: строки добавляются к данным в базе");
    }
}
