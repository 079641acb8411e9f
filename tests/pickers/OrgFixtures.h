/*
 * Fills the shared test database with organizations whose names, full names and INNs set apart the
 * search cases: a literal percent and underscore, quotes, doubled blanks, an INN fragment, and a
 * type code without its Org_types row.
 */
#pragma once

#include "SQLUtils.h"

// Organizations the picker tests search for, written straight into a fresh test database.
inline void InsertPickerOrgs() {
    // INSERT IGNORE keeps type rows that the demo content may already hold from stopping the
    // script.
    ExecSQLScript("INSERT IGNORE INTO Org_types (otype_id, otype_name) VALUES (0, 'Не указан'), (1, 'УК'), "
                  "(2, 'ТСЖ'), (3, 'ЖК'), (4, 'ЖСК'), (5, 'Подрядная организация')");
    // Type 99 must have no row, so the organization given that type is the one a search must leave
    // out.
    ExecSQLScript("DELETE FROM Org_types WHERE otype_id = 99");
    // The pairs differ by one character that only a wildcard could match: 'Жил_сервис' against
    // 'Жилосервис', and full names with one and with two blanks before 'ab'.
    ExecSQLScript("INSERT INTO Organizations (org_inn, otype_id, org_name, org_full_name) VALUES "
                  "('7707083893', 1, 'Скидка 50% ООО', 'Общество пятидесяти'), "
                  "('5000000000', 1, 'Пятьсот', 'Компания 500 лет'), "
                  "('1234567894', 5, 'Жил_сервис', 'Подрядчик один'), "
                  "('5000000001', 5, 'Жилосервис', 'Подрядчик два'), "
                  "('7000000003', 99, 'Скрытая 50% организация', 'Тип без справочника'), "
                  "('123456789047', 3, 'Альфа', 'Тест  ab'), "
                  "('2000000008', 3, 'Бета', 'Тест ab')");
    // One card with every column filled.
    ExecSQLScript(
        "INSERT INTO Organizations VALUES ('0123456788', 2, 'Д''Артаньян и К', 'ООО \"Д''Артаньян\"', "
        "'О нас\nвторая строка', 'ул. Ленина, 1', 'ул. Мира, 2', '012345678', '1027700132195', 'ИФНС № 1', "
        "'2003-04-05', 'Иванов Иван Иванович', 'Председатель', '+7 111 222-33-44', '111-22-33', "
        "'http://dartanyan.example', 'info@dartanyan.example', 1, '08:00-17:00', '08:00-17:01', "
        "'08:00-17:02', '08:00-17:03', '08:00-16:00', 'выходной', '', '12:00-13:00', 'СРО один', "
        "'СРО два', 'СРО три', 'адрес 1', 'адрес 2', 'адрес 3', 'sro1.example', 'sro2.example', "
        "'sro3.example')");
}
