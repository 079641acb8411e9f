/*
 * Supplies the data of the requests window without the window: SQL for the requests and their
 * replies, readers that turn result rows into TDemRec at level 1 (a request) or level 2 (a reply),
 * the status texts, painted status icons and the texts of the grid's cells. A reply row starts as
 * a copy of its request. Request fields such as the address stay on it, while the author, date and
 * text of the reply are its own. DemCellText uses ALevel to choose which set of fields a cell
 * shows.
 */
#include "DemandRows.h"

#include "Format.h"
#include "SQLUtils.h"

#include <QPainter>
#include <QPixmap>
#include <QSqlQuery>

QString DemStatusText(int status) {
    switch (status) {
    case 0:
        return QStringLiteral("Не прочитано");
    case 1:
        return QStringLiteral("Прочитано");
    case 2:
        return QStringLiteral("Закрыто заявителем");
    default:
        return {};
    }
}

// Each icon is painted once and kept in a function-local static array, and later calls return the
// kept icon. The range check comes before the array is indexed, so the index always lies within
// the three entries.
QIcon DemStatusImage(int status) {
    if (status < 0 || status > 2)
        return {};
    static QIcon images[3];
    QIcon& image = images[status];
    if (image.isNull()) {
        // A small envelope: closed and bright for unread, open for read, crossed out for closed.
        QPixmap pixmap(12, 16);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen colour is chosen by status, and only an unread request gets the light fill.
        const QColor colors[3] = {QColor(220, 120, 0), QColor(40, 140, 60), QColor(128, 128, 128)};
        p.setPen(colors[status]);
        p.setBrush(status == 0 ? QColor(255, 236, 180) : QColor(Qt::white));
        // The half-pixel offsets put the one-pixel lines on pixel centres, so antialiasing does
        // not smear them over two pixels.
        const QRectF body(0.5, 4.5, 11, 8);
        p.drawRect(body);
        // A read request gets the open flap above the body. The V drawn next is drawn for every
        // status.
        if (status == 1)
            p.drawPolyline(QPolygonF({QPointF(0.5, 4.5), QPointF(6, 0.5), QPointF(11.5, 4.5)}));
        p.drawPolyline(QPolygonF({body.topLeft(), QPointF(6, 9), body.topRight()}));
        // A request closed by its author gets a slanted stroke under the body.
        if (status == 2)
            p.drawLine(QPointF(1, 15), QPointF(11, 13));
        // The painter is ended before the pixmap is turned into the icon.
        p.end();
        image = QIcon(pixmap);
    }
    return image;
}

QString DemandsSQL(const QString& orgINN, const QDate& cutOff) {
    // The derived table counts the replies of each request, and IFNULL turns a request with none
    // into 0. Sorting by demand_status ascending puts the unread requests (0) first.
    return Format(QStringLiteral("SELECT\r\n"
                                 "DM.demand_id,\r\n"
                                 "DM.dgroup_id,\r\n"
                                 "DG.dgroup_name,\r\n"
                                 "DM.demand_date,\r\n"
                                 "BL.HOUSEGUID,\r\n"
                                 "concat(BL.addr_town,', ',BL.addr_street_st,' ',BL.addr_street,', ',"
                                 "BL.addr_build) AS address,\r\n"
                                 "DM.account_id,\r\n"
                                 "AC.flat_num,\r\n"
                                 "US.user_id,\r\n"
                                 "US.user_tel,\r\n"
                                 "concat(US.userf,' ',US.usern,' ',US.usero) AS user_name,\r\n"
                                 "US.user_login,\r\n"
                                 "DM.demand_text,\r\n"
                                 "DM.demand_status,\r\n"
                                 "DM.date_upd,\r\n"
                                 "IFNULL(T1.CN,0) as CN\r\n"
                                 "FROM Demands DM\r\n"
                                 "INNER JOIN Demand_groups DG ON (DM.dgroup_id = DG.dgroup_id)\r\n"
                                 "INNER JOIN Accounts AC ON (DM.org_inn = AC.org_inn) AND "
                                 "(DM.account_id = AC.account_id)\r\n"
                                 "INNER JOIN Buildings BL ON (AC.HOUSEGUID = BL.HOUSEGUID)\r\n"
                                 "INNER JOIN Users US ON (DM.user_id = US.user_id)\r\n"
                                 "LEFT OUTER JOIN (\r\n"
                                 "SELECT\r\n"
                                 "DN.demand_id,\r\n"
                                 "COUNT(DN.dnote_id) as CN\r\n"
                                 "FROM Demand_notes DN\r\n"
                                 "GROUP BY DN.demand_id\r\n"
                                 ") T1 ON (DM.demand_id = T1.demand_id)\r\n"
                                 "WHERE AC.org_inn = %s\r\n"
                                 "AND ((DM.demand_status = 0) OR (DM.demand_date >= %s))\r\n"
                                 "ORDER BY DM.demand_status ASC, DM.date_upd"),
                  {StrToSQL(orgINN), DateToSQL(cutOff)});
}

TDemRec ReadDemand(const QSqlQuery& q) {
    TDemRec r;
    // Level 1 marks a request row; ReadDemNote sets level 2.
    r.ALevel = 1;
    r.ADemID = q.value(QStringLiteral("demand_id")).toInt();
    r.ADGrID = q.value(QStringLiteral("dgroup_id")).toInt();
    r.ADGrName = q.value(QStringLiteral("dgroup_name")).toString();
    r.ADemDate = q.value(QStringLiteral("demand_date")).toDateTime();
    r.ADemText = q.value(QStringLiteral("demand_text")).toString();
    r.AHOUSEGUID = q.value(QStringLiteral("HOUSEGUID")).toString();
    r.AAddress = q.value(QStringLiteral("address")).toString();
    r.AFlatNUM = q.value(QStringLiteral("flat_num")).toString();
    r.AAccID = q.value(QStringLiteral("account_id")).toLongLong();
    r.AUserID = q.value(QStringLiteral("user_id")).toInt();
    r.AUserName = q.value(QStringLiteral("user_name")).toString();
    r.AUserLogin = q.value(QStringLiteral("user_login")).toString();
    r.AUserTel = q.value(QStringLiteral("user_tel")).toString();
    // The status is read as unsigned and narrowed to quint16.
    r.ADemStatus = static_cast<quint16>(q.value(QStringLiteral("demand_status")).toUInt());
    // The reply count from CN lets the tree know whether the request has children.
    r.AChildCount = q.value(QStringLiteral("CN")).toInt();
    return r;
}

QString DemNotesSQL(qint32 demandId) {
    return Format(QStringLiteral("SELECT\r\n"
                                 "DN.dnote_id,\r\n"
                                 "DN.dnote_date,\r\n"
                                 "DN.dnote_text,\r\n"
                                 "US.user_id,\r\n"
                                 "concat(US.userf,' ',US.usern,' ',US.usero) AS user_name,\r\n"
                                 "US.user_login\r\n"
                                 "FROM Demand_notes DN\r\n"
                                 "INNER JOIN Users US ON (DN.user_id = US.user_id)\r\n"
                                 "WHERE DN.demand_id = %d\r\n"
                                 "ORDER BY DN.dnote_date"),
                  {demandId});
}

TDemRec ReadDemNote(const TDemRec& request, const QSqlQuery& q) {
    // The copy keeps the request's fields, ADemText among them. DemCellText shows ADNoteText for
    // level 2, so the request's text does not appear on a reply row.
    TDemRec r = request;
    r.ALevel = 2;
    r.ADNoteID = q.value(QStringLiteral("dnote_id")).toInt();
    r.ADNoteDate = q.value(QStringLiteral("dnote_date")).toDateTime();
    r.ADNoteText = q.value(QStringLiteral("dnote_text")).toString();
    r.AUserID = q.value(QStringLiteral("user_id")).toInt();
    r.AUserName = q.value(QStringLiteral("user_name")).toString();
    r.AUserLogin = q.value(QStringLiteral("user_login")).toString();
    return r;
}

QString DemUserName(const QString& f, const QString& n, const QString& o) {
    // Empty parts still get their blanks: a surname alone gives the surname followed by two
    // blanks.
    return f + u' ' + n + u' ' + o;
}

QString DemCellText(const TDemRec& rec, int column) {
    // Any level other than 1 is shown as a reply.
    const bool request = rec.ALevel == 1;
    switch (column) {
    case 0:
        // Reply rows show no status.
        return request ? DemStatusText(rec.ADemStatus) : QString();
    case 1:
        // A request shows the date it arrived and a reply shows its own date, both as dd.MM.yyyy
        // HH:mm.
        return (request ? rec.ADemDate : rec.ADNoteDate).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    // A named author shows as name and login, for example "A B C (login)".
    case 2:
        // An author without a name (the blanks the statement joins it with only) shows as the login.
        return rec.AUserName.trimmed().isEmpty()
                   ? rec.AUserLogin
                   : rec.AUserName + QStringLiteral(" (") + rec.AUserLogin + u')';
    // Only requests show an address. For example, an address "T, ul. S, 5", flat "12" and account
    // 1001 give "T, ul. S, 5, кв.12, ЛС:1001"; an empty flat or an account id of 0 or less is left
    // out.
    case 3: {
        if (!request)
            return {};
        QString text = rec.AAddress;
        if (!rec.AFlatNUM.isEmpty())
            text += QStringLiteral(", кв.") + rec.AFlatNUM;
        if (rec.AAccID > 0)
            text += QStringLiteral(", ЛС:") + QString::number(rec.AAccID);
        return text;
    }
    case 4:
        return request ? rec.ADemText : rec.ADNoteText;
    case 5:
        // The group is shown on request rows only.
        return request ? rec.ADGrName : QString();
    default:
        return {};
    }
}
