-- Stored routines and triggers of the local portal database. Load with the mariadb client after
-- schema.sql. Every import procedure stores its row or refuses it with SQLSTATE 45000 and a
-- message that the import window shows next to the row.

SET NAMES utf8mb4;

DELIMITER $$

-- ---------------------------------------------------------------------------------------------
-- Helpers shared by the import procedures
-- ---------------------------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS pr_Raise $$
CREATE PROCEDURE pr_Raise(IN AMessage VARCHAR(1000))
BEGIN
    DECLARE v_msg VARCHAR(128) DEFAULT LEFT(AMessage, 128);
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = v_msg;
END $$

-- An INN as text. A client that binds the INN as a number drops its leading zeros; they are put
-- back here (9 digits become 10, 11 digits become 12). Returns NULL for anything that is not an INN.
DROP FUNCTION IF EXISTS fn_Inn_text $$
CREATE FUNCTION fn_Inn_text(AInn VARCHAR(255)) RETURNS VARCHAR(12)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v VARCHAR(255) DEFAULT TRIM(IFNULL(AInn, ''));
    IF v NOT REGEXP '^[0-9]{1,12}$' THEN
        RETURN NULL;
    END IF;
    IF CHAR_LENGTH(v) <= 10 THEN
        RETURN LPAD(v, 10, '0');
    END IF;
    RETURN LPAD(v, 12, '0');
END $$

-- True when the INN (10 or 12 digits) passes the check-digit test.
DROP FUNCTION IF EXISTS fn_Inn_valid $$
CREATE FUNCTION fn_Inn_valid(AInn VARCHAR(12)) RETURNS TINYINT
    DETERMINISTIC NO SQL
BEGIN
    DECLARE w10 CHAR(9) DEFAULT '246359468';
    DECLARE i INT DEFAULT 1;
    DECLARE s1 INT DEFAULT 0;
    DECLARE s2 INT DEFAULT 0;
    DECLARE d INT;
    IF AInn IS NULL OR AInn NOT REGEXP '^([0-9]{10}|[0-9]{12})$' THEN
        RETURN 0;
    END IF;
    IF CHAR_LENGTH(AInn) = 10 THEN
        -- weights 2 4 10 3 5 9 4 6 8
        SET s1 = 2 * SUBSTRING(AInn, 1, 1) + 4 * SUBSTRING(AInn, 2, 1) + 10 * SUBSTRING(AInn, 3, 1)
               + 3 * SUBSTRING(AInn, 4, 1) + 5 * SUBSTRING(AInn, 5, 1) + 9 * SUBSTRING(AInn, 6, 1)
               + 4 * SUBSTRING(AInn, 7, 1) + 6 * SUBSTRING(AInn, 8, 1) + 8 * SUBSTRING(AInn, 9, 1);
        RETURN MOD(MOD(s1, 11), 10) = SUBSTRING(AInn, 10, 1);
    END IF;
    -- weights 7 2 4 10 3 5 9 4 6 8 and 3 7 2 4 10 3 5 9 4 6 8
    SET s1 = 7 * SUBSTRING(AInn, 1, 1) + 2 * SUBSTRING(AInn, 2, 1) + 4 * SUBSTRING(AInn, 3, 1)
           + 10 * SUBSTRING(AInn, 4, 1) + 3 * SUBSTRING(AInn, 5, 1) + 5 * SUBSTRING(AInn, 6, 1)
           + 9 * SUBSTRING(AInn, 7, 1) + 4 * SUBSTRING(AInn, 8, 1) + 6 * SUBSTRING(AInn, 9, 1)
           + 8 * SUBSTRING(AInn, 10, 1);
    SET s2 = 3 * SUBSTRING(AInn, 1, 1) + 7 * SUBSTRING(AInn, 2, 1) + 2 * SUBSTRING(AInn, 3, 1)
           + 4 * SUBSTRING(AInn, 4, 1) + 10 * SUBSTRING(AInn, 5, 1) + 3 * SUBSTRING(AInn, 6, 1)
           + 5 * SUBSTRING(AInn, 7, 1) + 9 * SUBSTRING(AInn, 8, 1) + 4 * SUBSTRING(AInn, 9, 1)
           + 6 * SUBSTRING(AInn, 10, 1) + 8 * SUBSTRING(AInn, 11, 1);
    RETURN MOD(MOD(s1, 11), 10) = SUBSTRING(AInn, 11, 1)
       AND MOD(MOD(s2, 11), 10) = SUBSTRING(AInn, 12, 1);
END $$

-- A decimal number written with a point or a comma, blanks allowed between digit groups.
-- Returns NULL for empty text; refuses anything else that is not a number.
DROP FUNCTION IF EXISTS fn_Imp_number $$
CREATE FUNCTION fn_Imp_number(AText VARCHAR(255), AWhat VARCHAR(60)) RETURNS DECIMAL(19,4)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v VARCHAR(255) DEFAULT REPLACE(REPLACE(REPLACE(TRIM(IFNULL(AText, '')), ' ', ''),
                                                   CHAR(0xC2A0 USING utf8mb4), ''), ',', '.');
    IF v = '' THEN
        RETURN NULL;
    END IF;
    IF v NOT REGEXP '^[-+]?([0-9]+([.][0-9]*)?|[.][0-9]+)([eE][-+]?[0-9]+)?$'
       OR ABS(CAST(v AS DOUBLE)) >= 1e15 THEN
        CALL pr_Raise(CONCAT('Неверное число (', AWhat, '): ', AText));
    END IF;
    RETURN ROUND(CAST(v AS DOUBLE), 4);
END $$

-- A date as DD.MM.YYYY, DD/MM/YYYY, YYYY-MM-DD or YYYYMMDD, a time of day after it is ignored.
-- Returns NULL for empty text and for the zero date; refuses anything else that is not a date.
DROP FUNCTION IF EXISTS fn_Imp_date $$
CREATE FUNCTION fn_Imp_date(AText VARCHAR(255), AWhat VARCHAR(60)) RETURNS DATE
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v VARCHAR(255) DEFAULT TRIM(IFNULL(AText, ''));
    DECLARE y INT DEFAULT NULL;
    DECLARE m INT;
    DECLARE d INT;
    IF v = '' THEN
        RETURN NULL;
    END IF;
    SET v = SUBSTRING_INDEX(REPLACE(v, 'T', ' '), ' ', 1);
    IF v REGEXP '^[0-9]{1,2}[./][0-9]{1,2}[./][0-9]{4}$' THEN
        SET v = REPLACE(v, '/', '.');
        SET d = SUBSTRING_INDEX(v, '.', 1);
        SET m = SUBSTRING_INDEX(SUBSTRING_INDEX(v, '.', 2), '.', -1);
        SET y = SUBSTRING_INDEX(v, '.', -1);
    ELSEIF v REGEXP '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}$' THEN
        SET y = SUBSTRING_INDEX(v, '-', 1);
        SET m = SUBSTRING_INDEX(SUBSTRING_INDEX(v, '-', 2), '-', -1);
        SET d = SUBSTRING_INDEX(v, '-', -1);
    ELSEIF v REGEXP '^[0-9]{8}$' THEN
        SET y = SUBSTRING(v, 1, 4);
        SET m = SUBSTRING(v, 5, 2);
        SET d = SUBSTRING(v, 7, 2);
    END IF;
    IF y = 0 AND m = 0 AND d = 0 THEN
        RETURN NULL;
    END IF;
    IF y IS NULL OR y < 1900 OR y > 2999 OR m < 1 OR m > 12 OR d < 1
       OR d > DAY(LAST_DAY(MAKEDATE(y, 1) + INTERVAL (m - 1) MONTH)) THEN
        CALL pr_Raise(CONCAT('Неверная дата (', AWhat, '): ', AText));
    END IF;
    RETURN MAKEDATE(y, 1) + INTERVAL (m - 1) MONTH + INTERVAL (d - 1) DAY;
END $$

-- The organization's INN as stored; refuses an INN that is malformed or not in Organizations.
DROP FUNCTION IF EXISTS fn_Imp_org $$
CREATE FUNCTION fn_Imp_org(AInn VARCHAR(255)) RETURNS VARCHAR(12)
    READS SQL DATA
BEGIN
    DECLARE v_inn VARCHAR(12) DEFAULT fn_Inn_text(AInn);
    IF v_inn IS NULL THEN
        CALL pr_Raise(CONCAT('Неверный ИНН: ', IFNULL(AInn, '')));
    END IF;
    IF NOT EXISTS (SELECT 1 FROM Organizations WHERE org_inn = v_inn) THEN
        CALL pr_Raise(CONCAT('Неизвестная организация (ИНН ', v_inn, ')'));
    END IF;
    RETURN v_inn;
END $$

-- A personal account number (up to 12 digits).
DROP FUNCTION IF EXISTS fn_Imp_account $$
CREATE FUNCTION fn_Imp_account(AAccID VARCHAR(255)) RETURNS BIGINT
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v VARCHAR(255) DEFAULT TRIM(IFNULL(AAccID, ''));
    IF v = '' THEN
        CALL pr_Raise('Не указан лицевой счёт');
    END IF;
    IF v NOT REGEXP '^[0-9]{1,12}$' THEN
        CALL pr_Raise(CONCAT('Неверный номер лицевого счёта: ', AAccID));
    END IF;
    RETURN CAST(v AS UNSIGNED);
END $$

-- A personal account that must already be known for the organization.
DROP FUNCTION IF EXISTS fn_Imp_known_account $$
CREATE FUNCTION fn_Imp_known_account(AInn VARCHAR(12), AAccID VARCHAR(255)) RETURNS BIGINT
    READS SQL DATA
BEGIN
    DECLARE v_acc BIGINT DEFAULT fn_Imp_account(AAccID);
    IF NOT EXISTS (SELECT 1 FROM Accounts WHERE org_inn = AInn AND account_id = v_acc) THEN
        CALL pr_Raise(CONCAT('Неизвестный лицевой счёт: ', TRIM(AAccID)));
    END IF;
    RETURN v_acc;
END $$

-- A text that must fit its column.
DROP FUNCTION IF EXISTS fn_Imp_text $$
CREATE FUNCTION fn_Imp_text(AText VARCHAR(1000), AMaxLen INT, AWhat VARCHAR(60)) RETURNS VARCHAR(1000)
    DETERMINISTIC NO SQL
BEGIN
    DECLARE v VARCHAR(1000) DEFAULT TRIM(IFNULL(AText, ''));
    IF CHAR_LENGTH(v) > AMaxLen THEN
        CALL pr_Raise(CONCAT('Слишком длинное значение (', AWhat, '): ', v));
    END IF;
    RETURN v;
END $$

-- ---------------------------------------------------------------------------------------------
-- Session
-- ---------------------------------------------------------------------------------------------

-- The user leaves: AUserHash is the upper-case MD5 hex of login + password (Users.user_hash).
DROP PROCEDURE IF EXISTS pr_Update_user_activity $$
CREATE PROCEDURE pr_Update_user_activity(IN AUserHash VARCHAR(255))
BEGIN
    DECLARE v_hash VARCHAR(255) DEFAULT UPPER(TRIM(IFNULL(AUserHash, '')));
    IF v_hash NOT REGEXP '^[0-9A-F]{32}$' THEN
        CALL pr_Raise(CONCAT('Неверный идентификатор пользователя: ', IFNULL(AUserHash, '')));
    END IF;
    IF NOT EXISTS (SELECT 1 FROM Users WHERE user_hash = v_hash) THEN
        CALL pr_Raise('Неизвестный пользователь');
    END IF;
    UPDATE Users
       SET last_user_activity = NOW(), last_user_leave = NOW()
     WHERE user_hash = v_hash;
END $$

-- ---------------------------------------------------------------------------------------------
-- Building documents
-- ---------------------------------------------------------------------------------------------

DROP PROCEDURE IF EXISTS pr_Doc_check $$
CREATE PROCEDURE pr_Doc_check(IN AOrgINN VARCHAR(255), IN ADocGUID VARCHAR(255),
                              OUT AInn VARCHAR(12), OUT AGuid CHAR(36))
BEGIN
    DECLARE v_owner VARCHAR(12) DEFAULT NULL;
    SET AInn = fn_Imp_org(AOrgINN);
    SET AGuid = TRIM(IFNULL(ADocGUID, ''));
    SELECT org_inn INTO v_owner FROM Documents WHERE doc_guid = AGuid;
    IF v_owner IS NULL THEN
        CALL pr_Raise(CONCAT('Неизвестный документ: ', AGuid));
    END IF;
    IF v_owner <> AInn THEN
        CALL pr_Raise(CONCAT('Документ ', AGuid, ' принадлежит другой организации'));
    END IF;
END $$

-- Attaches the document to every building the organization serves.
DROP PROCEDURE IF EXISTS pr_Doc_Builds_All_Add $$
CREATE PROCEDURE pr_Doc_Builds_All_Add(IN AOrgINN VARCHAR(255), IN ADocGUID VARCHAR(255))
BEGIN
    DECLARE v_inn VARCHAR(12);
    DECLARE v_guid CHAR(36);
    CALL pr_Doc_check(AOrgINN, ADocGUID, v_inn, v_guid);
    INSERT IGNORE INTO Build_docs (HOUSEGUID, doc_guid)
        SELECT BL.HOUSEGUID, v_guid FROM Buildings BL WHERE BL.org_UO_inn = v_inn;
END $$

-- Detaches the document from every building the organization serves.
DROP PROCEDURE IF EXISTS pr_Doc_Builds_All_Del $$
CREATE PROCEDURE pr_Doc_Builds_All_Del(IN AOrgINN VARCHAR(255), IN ADocGUID VARCHAR(255))
BEGIN
    DECLARE v_inn VARCHAR(12);
    DECLARE v_guid CHAR(36);
    CALL pr_Doc_check(AOrgINN, ADocGUID, v_inn, v_guid);
    DELETE BD FROM Build_docs BD
     INNER JOIN Buildings BL ON (BL.HOUSEGUID = BD.HOUSEGUID)
     WHERE BD.doc_guid = v_guid AND BL.org_UO_inn = v_inn;
END $$

-- ---------------------------------------------------------------------------------------------
-- Import of billing data
-- ---------------------------------------------------------------------------------------------

-- A personal account with its flat. The building must be served by the organization.
DROP PROCEDURE IF EXISTS pr_Imp_Accounts $$
CREATE PROCEDURE pr_Imp_Accounts(IN AOrgINN VARCHAR(255), IN AAccID VARCHAR(255),
                                 IN AHOUSEGUID VARCHAR(255), IN AFlatNum VARCHAR(255),
                                 IN ADebt VARCHAR(255), IN ADate VARCHAR(255),
                                 IN APaym VARCHAR(255))
BEGIN
    DECLARE v_inn VARCHAR(12) DEFAULT fn_Imp_org(AOrgINN);
    DECLARE v_acc BIGINT DEFAULT fn_Imp_account(AAccID);
    DECLARE v_house VARCHAR(255) DEFAULT TRIM(IFNULL(AHOUSEGUID, ''));
    DECLARE v_flat VARCHAR(1000) DEFAULT fn_Imp_text(AFlatNum, 20, 'номер квартиры');
    DECLARE v_debt DECIMAL(19,4) DEFAULT IFNULL(fn_Imp_number(ADebt, 'задолженность'), 0);
    DECLARE v_paym DECIMAL(19,4) DEFAULT IFNULL(fn_Imp_number(APaym, 'начислено'), 0);
    DECLARE v_date DATE DEFAULT IFNULL(fn_Imp_date(ADate, 'дата'), CURDATE());
    DECLARE v_served VARCHAR(12) DEFAULT NULL;
    DECLARE v_found INT DEFAULT 0;

    SELECT 1, org_UO_inn INTO v_found, v_served FROM Buildings WHERE HOUSEGUID = v_house;
    IF v_found = 0 THEN
        CALL pr_Raise(CONCAT('Неизвестный дом: ', v_house));
    END IF;
    IF v_served IS NULL OR v_served <> v_inn THEN
        CALL pr_Raise(CONCAT('Дом ', v_house, ' не обслуживается организацией (ИНН ', v_inn, ')'));
    END IF;
    IF v_flat = '' THEN
        CALL pr_Raise('Не указан номер квартиры');
    END IF;

    INSERT INTO Flats (HOUSEGUID, flat_num, deleted) VALUES (v_house, v_flat, 0)
        ON DUPLICATE KEY UPDATE deleted = 0;
    INSERT INTO Accounts (org_inn, account_id, HOUSEGUID, flat_num, debt, charged, info_date, deleted)
        VALUES (v_inn, v_acc, v_house, v_flat, v_debt, v_paym, v_date, 0)
        ON DUPLICATE KEY UPDATE HOUSEGUID = VALUES(HOUSEGUID), flat_num = VALUES(flat_num),
                                debt = VALUES(debt), charged = VALUES(charged),
                                info_date = VALUES(info_date), deleted = 0;
END $$

-- One payment of a known personal account. Loading the same payment again changes nothing.
DROP PROCEDURE IF EXISTS pr_Imp_Payments $$
CREATE PROCEDURE pr_Imp_Payments(IN AOrgINN VARCHAR(255), IN AAccID VARCHAR(255),
                                 IN APaymDate VARCHAR(255), IN APaymValue VARCHAR(255),
                                 IN APaymSource VARCHAR(1000))
BEGIN
    DECLARE v_inn VARCHAR(12) DEFAULT fn_Imp_org(AOrgINN);
    DECLARE v_acc BIGINT DEFAULT fn_Imp_known_account(v_inn, AAccID);
    DECLARE v_date DATE DEFAULT fn_Imp_date(APaymDate, 'дата платежа');
    DECLARE v_value DECIMAL(19,4) DEFAULT fn_Imp_number(APaymValue, 'сумма');
    DECLARE v_source VARCHAR(1000) DEFAULT fn_Imp_text(APaymSource, 60, 'источник');

    IF v_date IS NULL THEN
        CALL pr_Raise('Не указана дата платежа');
    END IF;
    IF v_value IS NULL THEN
        CALL pr_Raise('Не указана сумма платежа');
    END IF;
    INSERT INTO Payments (org_inn, account_id, paym_date, paym_value, paym_source)
        VALUES (v_inn, v_acc, v_date, v_value, v_source)
        ON DUPLICATE KEY UPDATE date_imp = NOW();
END $$

-- One meter of a known personal account with its last accepted reading.
DROP PROCEDURE IF EXISTS pr_Imp_Counters $$
CREATE PROCEDURE pr_Imp_Counters(IN AOrgINN VARCHAR(255), IN AAccID VARCHAR(255),
                                 IN ACTypeID VARCHAR(255), IN ACountCode VARCHAR(255),
                                 IN ACountNum VARCHAR(255), IN ACountNote VARCHAR(1000),
                                 IN ALevidValue VARCHAR(255), IN ALevidDate VARCHAR(255))
BEGIN
    DECLARE v_inn VARCHAR(12) DEFAULT fn_Imp_org(AOrgINN);
    DECLARE v_acc BIGINT DEFAULT fn_Imp_known_account(v_inn, AAccID);
    DECLARE v_ctype VARCHAR(255) DEFAULT TRIM(IFNULL(ACTypeID, ''));
    DECLARE v_code VARCHAR(1000) DEFAULT fn_Imp_text(ACountCode, 20, 'шифр счётчика');
    DECLARE v_num VARCHAR(1000) DEFAULT fn_Imp_text(ACountNum, 30, 'заводской номер');
    DECLARE v_note VARCHAR(1000) DEFAULT fn_Imp_text(ACountNote, 80, 'описание счётчика');
    DECLARE v_value DECIMAL(19,4) DEFAULT fn_Imp_number(ALevidValue, 'показания');
    DECLARE v_date DATE DEFAULT fn_Imp_date(ALevidDate, 'дата показаний');

    IF v_ctype NOT REGEXP '^[0-9]{1,3}$'
       OR NOT EXISTS (SELECT 1 FROM Counter_types WHERE ctype_id = v_ctype) THEN
        CALL pr_Raise(CONCAT('Неизвестный тип счётчика: ', v_ctype));
    END IF;
    IF v_value < 0 THEN
        CALL pr_Raise(CONCAT('Неверное число (показания): ', ALevidValue));
    END IF;

    DELETE FROM Counters
     WHERE org_inn = v_inn AND account_id = v_acc AND ctype_id = v_ctype
       AND count_code = v_code AND count_num = v_num;
    INSERT INTO Counters (org_inn, account_id, HOUSEGUID, flat_num, ctype_id, count_code,
                          count_num, count_note, levid_value, levid_date)
        SELECT v_inn, v_acc, AC.HOUSEGUID, AC.flat_num, v_ctype, v_code, v_num, v_note,
               v_value, v_date
          FROM Accounts AC
         WHERE AC.org_inn = v_inn AND AC.account_id = v_acc;
END $$

-- The balance of a known personal account for one period.
DROP PROCEDURE IF EXISTS pr_Imp_Account_balance $$
CREATE PROCEDURE pr_Imp_Account_balance(IN AOrgINN VARCHAR(255), IN AAccID VARCHAR(255),
                                        IN ABegDate VARCHAR(255), IN AEndDate VARCHAR(255),
                                        IN ACredited VARCHAR(255), IN APaid VARCHAR(255),
                                        IN AEndBalance VARCHAR(255))
BEGIN
    DECLARE v_inn VARCHAR(12) DEFAULT fn_Imp_org(AOrgINN);
    DECLARE v_acc BIGINT DEFAULT fn_Imp_known_account(v_inn, AAccID);
    DECLARE v_beg DATE DEFAULT fn_Imp_date(ABegDate, 'начало периода');
    DECLARE v_end DATE DEFAULT fn_Imp_date(AEndDate, 'окончание периода');
    DECLARE v_credited DECIMAL(19,4) DEFAULT IFNULL(fn_Imp_number(ACredited, 'начислено'), 0);
    DECLARE v_paid DECIMAL(19,4) DEFAULT IFNULL(fn_Imp_number(APaid, 'оплачено'), 0);
    DECLARE v_balance DECIMAL(19,4) DEFAULT IFNULL(fn_Imp_number(AEndBalance, 'остаток'), 0);

    IF v_beg IS NULL THEN
        CALL pr_Raise('Не указана дата начала периода');
    END IF;
    IF v_end IS NULL THEN
        CALL pr_Raise('Не указана дата окончания периода');
    END IF;
    IF v_beg > v_end THEN
        CALL pr_Raise(CONCAT('Начало периода позже его окончания: ', ABegDate, ' - ', AEndDate));
    END IF;
    INSERT INTO Account_balance (org_inn, account_id, beg_date, end_date, credited, paid, end_balance)
        VALUES (v_inn, v_acc, v_beg, v_end, v_credited, v_paid, v_balance)
        ON DUPLICATE KEY UPDATE credited = VALUES(credited), paid = VALUES(paid),
                                end_balance = VALUES(end_balance);
END $$

-- Completed works of one month for a building, contractor and measure. The values are added to
-- the month (the importer clears a building's month before its first row). An unknown contractor
-- is added to Organizations; the contractor is registered for the building and year.
DROP PROCEDURE IF EXISTS pr_Imp_fact_work $$
CREATE PROCEDURE pr_Imp_fact_work(IN AHOUSEGUID VARCHAR(255), IN AOrgUOINN VARCHAR(255),
                                  IN AOrgPDINN VARCHAR(255), IN AOrgPDName VARCHAR(1000),
                                  IN AFacID VARCHAR(255), IN AMeasID VARCHAR(255),
                                  IN AMeasName VARCHAR(1000), IN AMeasED1 VARCHAR(255),
                                  IN AMeasED2 VARCHAR(255), IN AYear VARCHAR(255),
                                  IN AMonth VARCHAR(255), IN AFV1 VARCHAR(255),
                                  IN AFV2 VARCHAR(255), IN AFS VARCHAR(255))
BEGIN
    DECLARE v_uo VARCHAR(12) DEFAULT fn_Imp_org(AOrgUOINN);
    DECLARE v_pd VARCHAR(12) DEFAULT fn_Inn_text(AOrgPDINN);
    DECLARE v_house VARCHAR(255) DEFAULT TRIM(IFNULL(AHOUSEGUID, ''));
    DECLARE v_name VARCHAR(1000) DEFAULT TRIM(IFNULL(AOrgPDName, ''));
    DECLARE v_meas VARCHAR(255) DEFAULT TRIM(IFNULL(AMeasID, ''));
    DECLARE v_fac VARCHAR(255) DEFAULT TRIM(IFNULL(AFacID, ''));
    DECLARE v_year VARCHAR(255) DEFAULT TRIM(IFNULL(AYear, ''));
    DECLARE v_month VARCHAR(255) DEFAULT TRIM(IFNULL(AMonth, ''));
    DECLARE v_fv1 DECIMAL(19,4) DEFAULT IFNULL(fn_Imp_number(AFV1, 'объём 1'), 0);
    DECLARE v_fv2 DECIMAL(19,4) DEFAULT IFNULL(fn_Imp_number(AFV2, 'объём 2'), 0);
    DECLARE v_fs DECIMAL(19,4) DEFAULT IFNULL(fn_Imp_number(AFS, 'сумма'), 0);
    DECLARE v_served VARCHAR(12) DEFAULT NULL;
    DECLARE v_found INT DEFAULT 0;
    DECLARE v_meas_fac INT DEFAULT NULL;
    DECLARE v_mm CHAR(2);

    SELECT 1, org_UO_inn INTO v_found, v_served FROM Buildings WHERE HOUSEGUID = v_house;
    IF v_found = 0 THEN
        CALL pr_Raise(CONCAT('Неизвестный дом: ', v_house));
    END IF;
    IF v_served IS NULL OR v_served <> v_uo THEN
        CALL pr_Raise(CONCAT('Дом ', v_house, ' не обслуживается организацией (ИНН ', v_uo, ')'));
    END IF;
    IF v_pd IS NULL OR fn_Inn_valid(v_pd) = 0 THEN
        CALL pr_Raise(CONCAT('Неверный ИНН исполнителя: ', IFNULL(AOrgPDINN, '')));
    END IF;
    IF v_meas NOT REGEXP '^[0-9]{1,9}$' THEN
        CALL pr_Raise(CONCAT('Неизвестное мероприятие: ', v_meas));
    END IF;
    SELECT facility_id INTO v_meas_fac FROM Measures WHERE measure_id = v_meas;
    IF v_meas_fac IS NULL THEN
        CALL pr_Raise(CONCAT('Неизвестное мероприятие: ', v_meas, ' ', LEFT(IFNULL(AMeasName, ''), 60)));
    END IF;
    IF v_fac <> '' AND (v_fac NOT REGEXP '^[0-9]{1,9}$' OR v_fac <> v_meas_fac) THEN
        CALL pr_Raise(CONCAT('Мероприятие ', v_meas, ' не относится к услуге ', v_fac));
    END IF;
    IF v_year NOT REGEXP '^[0-9]{4}$' OR v_year < 2000 OR v_year > 2999 THEN
        CALL pr_Raise(CONCAT('Неверный год: ', v_year));
    END IF;
    IF v_month NOT REGEXP '^[0-9]{1,2}$' OR v_month < 1 OR v_month > 12 THEN
        CALL pr_Raise(CONCAT('Неверный месяц: ', v_month));
    END IF;
    SET v_mm = LPAD(v_month + 0, 2, '0');

    IF NOT EXISTS (SELECT 1 FROM Organizations WHERE org_inn = v_pd) THEN
        INSERT INTO Organizations (org_inn, otype_id, org_name, org_full_name)
            VALUES (v_pd, 5, LEFT(IF(v_name = '', v_pd, v_name), 60), LEFT(IF(v_name = '', v_pd, v_name), 160));
    END IF;
    INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn, deleted)
        VALUES (v_year, v_uo, v_house, v_pd, 0)
        ON DUPLICATE KEY UPDATE deleted = 0;

    SET @pr_imp_fact_work_sql = CONCAT(
        'INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, ',
        'FV1_', v_mm, ', FV2_', v_mm, ', FS_', v_mm, ') VALUES (?, ?, ?, ?, ?, ?, ?, ?) ',
        'ON DUPLICATE KEY UPDATE ',
        'FV1_', v_mm, ' = FV1_', v_mm, ' + VALUES(FV1_', v_mm, '), ',
        'FV2_', v_mm, ' = FV2_', v_mm, ' + VALUES(FV2_', v_mm, '), ',
        'FS_', v_mm, ' = FS_', v_mm, ' + VALUES(FS_', v_mm, ')');
    PREPARE st_imp_fact_work FROM @pr_imp_fact_work_sql;
    EXECUTE st_imp_fact_work USING v_year, v_uo, v_pd, v_house, v_meas, v_fv1, v_fv2, v_fs;
    DEALLOCATE PREPARE st_imp_fact_work;
END $$

-- ---------------------------------------------------------------------------------------------
-- Building counts of the address register
-- ---------------------------------------------------------------------------------------------

DROP TRIGGER IF EXISTS tr_Buildings_ins $$
CREATE TRIGGER tr_Buildings_ins AFTER INSERT ON Buildings FOR EACH ROW
BEGIN
    UPDATE AddrObj
       SET build_count = build_count + 1,
           build_count_actual = build_count_actual + IF(NEW.actual <> 0, 1, 0)
     WHERE AOGUID = NEW.AOGUID;
END $$

DROP TRIGGER IF EXISTS tr_Buildings_del $$
CREATE TRIGGER tr_Buildings_del AFTER DELETE ON Buildings FOR EACH ROW
BEGIN
    UPDATE AddrObj
       SET build_count = build_count - 1,
           build_count_actual = build_count_actual - IF(OLD.actual <> 0, 1, 0)
     WHERE AOGUID = OLD.AOGUID;
END $$

DROP TRIGGER IF EXISTS tr_Buildings_upd $$
CREATE TRIGGER tr_Buildings_upd AFTER UPDATE ON Buildings FOR EACH ROW
BEGIN
    IF NOT (NEW.AOGUID <=> OLD.AOGUID) OR NOT (NEW.actual <=> OLD.actual) THEN
        UPDATE AddrObj
           SET build_count = build_count - 1,
               build_count_actual = build_count_actual - IF(OLD.actual <> 0, 1, 0)
         WHERE AOGUID = OLD.AOGUID;
        UPDATE AddrObj
           SET build_count = build_count + 1,
               build_count_actual = build_count_actual + IF(NEW.actual <> 0, 1, 0)
         WHERE AOGUID = NEW.AOGUID;
    END IF;
END $$

DELIMITER ;
