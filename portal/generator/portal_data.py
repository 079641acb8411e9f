#!/usr/bin/env python3
"""Data for the local portal database.

  portal_data.py demo [-o FILE]
      The demo data set (portal/sql/demo.sql): a small town with ~200 buildings, ~20
      organizations, the users "admin" and "user", catalogues, metadata and a bit of everything.

  portal_data.py large [--buildings N] [--orgs N] [--addr-objects N] [--requests N]
                       [--readings N] [--seed N] [-o FILE]
      A large data set of the same shape for benchmarks. Load it instead of demo.sql into a
      database made from schema.sql and procedures.sql.

The SQL goes to stdout unless -o is given. Only the standard library is used. Dates that must
stay fresh (requests, readings, announcements, plans) are written relative to the load time.

Demo passwords equal the logins (demo data only). Users.user_pass_hash is
"pbkdf2-sha256$<iterations>$<salt-hex>$<hash-hex>" (PBKDF2-HMAC-SHA256, 32-byte key) and
Users.user_hash the upper-case MD5 hex of login + password.
"""

import argparse
import hashlib
import random
import sys
import uuid

PBKDF2_ITERATIONS = 10000


# ------------------------------------------------------------------------------------------------
# SQL output
# ------------------------------------------------------------------------------------------------

class Raw(str):
    """An SQL expression written as it is (NOW(), @y, ...)."""


def lit(v):
    if v is None:
        return "NULL"
    if isinstance(v, Raw):
        return str(v)
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return repr(round(v, 4))
    s = str(v).replace("\\", "\\\\").replace("'", "''")
    return "'" + s + "'"


class SqlOut:
    def __init__(self, out, chunk=500):
        self.out = out
        self.chunk = chunk

    def line(self, text=""):
        self.out.write(text + "\n")

    def insert(self, table, cols, rows):
        rows = list(rows)
        for i in range(0, len(rows), self.chunk):
            part = rows[i:i + self.chunk]
            self.out.write("INSERT INTO %s (%s) VALUES\n" % (table, ", ".join(cols)))
            self.out.write(",\n".join("(" + ", ".join(lit(v) for v in r) + ")" for r in part))
            self.out.write(";\n")


# ------------------------------------------------------------------------------------------------
# Identifiers
# ------------------------------------------------------------------------------------------------

W10 = (2, 4, 10, 3, 5, 9, 4, 6, 8)
W11 = (7, 2, 4, 10, 3, 5, 9, 4, 6, 8)
W12 = (3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8)


def inn_check(digits, weights):
    return sum(int(d) * w for d, w in zip(digits, weights)) % 11 % 10


def make_inn10(first9):
    return first9 + str(inn_check(first9, W10))


def make_inn12(first10):
    d11 = first10 + str(inn_check(first10, W11))
    return d11 + str(inn_check(d11, W12))


def inn_valid(inn):
    if not inn.isdigit():
        return False
    if len(inn) == 10:
        return inn_check(inn, W10) == int(inn[9])
    if len(inn) == 12:
        return inn_check(inn, W11) == int(inn[10]) and inn_check(inn, W12) == int(inn[11])
    return False


def pass_hash(rng, password):
    salt = bytes(rng.getrandbits(8) for _ in range(16))
    key = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, PBKDF2_ITERATIONS, 32)
    return "pbkdf2-sha256$%d$%s$%s" % (PBKDF2_ITERATIONS, salt.hex(), key.hex())


def user_hash(login, password):
    return hashlib.md5((login + password).encode("cp1251")).hexdigest().upper()


class Ids:
    def __init__(self, rng):
        self.rng = rng

    def guid(self):
        return str(uuid.UUID(int=self.rng.getrandbits(128), version=4))

    def file_guid(self):
        return self.guid().upper()


def ago(minutes):
    return Raw("NOW() - INTERVAL %d MINUTE" % minutes)


def days_ago(days):
    return Raw("CURDATE() - INTERVAL %d DAY" % days)


def days_ahead(days):
    return Raw("CURDATE() + INTERVAL %d DAY" % days)


def in_year(delta, day):
    """A day of the current year (delta 0, never in the future) or of an earlier year."""
    if delta == 0:
        return Raw("MAKEDATE(@y, 1) + INTERVAL LEAST(%d, DAYOFYEAR(CURDATE()) - 1) DAY" % day)
    return Raw("MAKEDATE(@y - %d, 1) + INTERVAL %d DAY" % (delta, min(day, 364)))


def year_rel(delta):
    return Raw("@y - %d" % delta) if delta else Raw("@y")


# ------------------------------------------------------------------------------------------------
# Names
# ------------------------------------------------------------------------------------------------

STREETS = [
    ("Ленина", "ул"), ("Советская", "ул"), ("Мира", "пр-кт"), ("Гагарина", "ул"),
    ("Пушкина", "ул"), ("Садовая", "ул"), ("Набережная", "ул"), ("Школьный", "пер"),
    ("Молодёжная", "ул"), ("Заводская", "ул"), ("Победы", "б-р"), ("Лесная", "ул"),
    ("Октябрьская", "ул"), ("Строителей", "ул"), ("Комсомольская", "ул"), ("Речной", "пер"),
    ("Первомайская", "ул"), ("Луговая", "ул"), ("Кирова", "ул"), ("Чехова", "ул"),
]
VILLAGE_STREETS = [("Центральная", "ул"), ("Полевая", "ул"), ("Школьная", "ул"),
                   ("Речная", "ул"), ("Новая", "ул"), ("Зелёная", "ул")]
SURNAMES_M = ["Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Попов", "Волков",
              "Соколов", "Морозов", "Новиков", "Фёдоров", "Лебедев", "Козлов", "Егоров"]
NAMES_M = ["Алексей", "Сергей", "Андрей", "Дмитрий", "Николай", "Михаил", "Владимир", "Павел"]
PATR_M = ["Иванович", "Петрович", "Сергеевич", "Андреевич", "Николаевич", "Михайлович"]
NAMES_F = ["Ольга", "Елена", "Татьяна", "Наталья", "Ирина", "Светлана", "Анна", "Марина"]
PATR_F = ["Ивановна", "Петровна", "Сергеевна", "Андреевна", "Николаевна", "Викторовна"]

DEMAND_GROUPS = [(1, "Сантехника"), (2, "Электрика"), (3, "Отопление"),
                 (4, "Благоустройство территории"), (5, "Уборка подъездов"), (6, "Лифты"),
                 (7, "Прочее")]
DEMAND_TEXTS = {
    1: ["Течёт стояк холодной воды в ванной, прошу прислать сантехника.",
        "Засор канализации в подвале, запах в подъезде.",
        "Нет горячей воды с утра, когда дадут?"],
    2: ["Не горит свет на лестничной площадке 3 этажа.",
        "В подъезде искрит распределительный щиток!",
        "Не работает освещение у входа в подъезд."],
    3: ["В квартире холодно, батареи едва тёплые.",
        "Прошу стравить воздух из радиатора в угловой комнате."],
    4: ["Во дворе сломаны качели на детской площадке.",
        "Прошу убрать упавшее дерево у третьего подъезда.",
        "Яма на въезде во двор, машины застревают."],
    5: ["Подъезд не убирали вторую неделю.", "Прошу помыть окна в подъезде."],
    6: ["Лифт застревает между 5 и 6 этажами.", "Не работает кнопка вызова лифта на 1 этаже."],
    7: ["Когда будет собрание собственников по капремонту?",
        "Прошу предоставить копию акта сверки по лицевому счёту."],
}
REPLIES = ["Заявка принята, мастер придёт в течение дня.",
           "Работы выполнены, просим подтвердить.",
           "Заявка передана подрядной организации.",
           "Спасибо за обращение, вопрос решается."]


# ------------------------------------------------------------------------------------------------
# Catalogues (the same in every data set)
# ------------------------------------------------------------------------------------------------

ORG_TYPES = [(0, "Не указан"), (1, "УК"), (2, "ТСЖ"), (3, "ЖК"), (4, "ЖСК"),
             (5, "Подрядная организация")]

SIMPLE_LISTS = {
    "Build_types": (("btype_id", "btype_name"),
                    [(1, "Многоквартирный дом"), (2, "Жилой дом блокированной застройки"),
                     (3, "Общежитие"), (4, "Индивидуальный жилой дом")]),
    "Build_conditions": (("ctype_id", "ctype_name"),
                         [(1, "Аварийный"), (2, "Исправный"), (3, "Ветхий"),
                          (4, "Требует капитального ремонта")]),
    "Wall_materials": (("wmat_id", "wmat_name"),
                       [(1, "Кирпич"), (2, "Панель"), (3, "Монолит"), (4, "Блоки"),
                        (5, "Дерево"), (6, "Смешанные")]),
    "Foundation_types": (("ftype_id", "ftype_name"),
                         [(1, "Ленточный"), (2, "Свайный"), (3, "Столбчатый"), (4, "Плитный")]),
    "Roof_types": (("rtype_id", "rtype_name"),
                   [(1, "Плоская"), (2, "Скатная"), (3, "Мансардная")]),
    "Heating_types": (("htype_id", "htype_name"),
                      [(1, "Центральное"), (2, "Индивидуальный тепловой пункт"),
                       (3, "Поквартирное"), (4, "Печное")]),
    "Energy_classes": (("eclass_id", "eclass_name"),
                       [(1, "A++"), (2, "A+"), (3, "A"), (4, "B"), (5, "C"), (6, "D"), (7, "E"),
                        (8, "Не присвоен")]),
    "Appl_groups": (("agroup_id", "agroup_name"), [(1, "Собственник"), (2, "РСО")]),
    "Serv_groups": (("sgroup_id", "sgroup_name"),
                    [(1, "Жилищные услуги"), (2, "Коммунальные услуги"), (3, "Прочие услуги")]),
    "Demand_groups": (("dgroup_id", "dgroup_name"), DEMAND_GROUPS),
}

COUNTER_TYPES = [(1, "Холодная вода", "куб.м"), (2, "Горячая вода", "куб.м"),
                 (3, "Тепловая энергия", "Гкал"), (4, "Электроэнергия", "кВт*ч"),
                 (5, "Водоотведение", "куб.м")]

COM_RESOURCES = [(1, "Тепловая энергия", "Гкал"), (2, "Холодная вода", "куб.м"),
                 (3, "Горячая вода", "куб.м"), (4, "Электрическая энергия", "кВт*ч"),
                 (5, "Газ", "куб.м"), (6, "Водоотведение", "куб.м")]

SERVICES = [(1, 1, "Содержание общего имущества"), (2, 1, "Текущий ремонт"),
            (3, 1, "Управление многоквартирным домом"), (4, 1, "Вывоз твёрдых коммунальных отходов"),
            (11, 2, "Холодное водоснабжение"), (12, 2, "Горячее водоснабжение"),
            (13, 2, "Водоотведение"), (14, 2, "Отопление"), (15, 2, "Электроснабжение"),
            (16, 2, "Газоснабжение"), (21, 3, "Охрана")]

# function_id, parent_id, level, name. Functions of level 2 sit directly under the sections.
SERV_FUNCTIONS = [
    (1, None, 0, "Управление многоквартирным домом"),
    (11, 1, 2, "Управляющая организация"),
    (12, 1, 2, "Расчётный центр"),
    (13, 1, 2, "Паспортный стол"),
    (2, None, 0, "Содержание и текущий ремонт общего имущества"),
    (21, 2, 2, "Содержание конструктивных элементов"),
    (22, 2, 2, "Обслуживание внутридомовых инженерных систем"),
    (23, 2, 2, "Обслуживание лифтов"),
    (24, 2, 2, "Уборка мест общего пользования"),
    (25, 2, 2, "Содержание придомовой территории"),
    (26, 2, 2, "Аварийно-диспетчерское обслуживание"),
    (3, None, 0, "Коммунальные услуги"),
    (30, 3, 1, "Ресурсоснабжающие организации"),
    (31, 3, 2, "Холодное водоснабжение и водоотведение"),
    (32, 3, 2, "Горячее водоснабжение"),
    (33, 3, 2, "Отопление"),
    (34, 3, 2, "Электроснабжение"),
    (35, 3, 2, "Газоснабжение"),
    (36, 3, 2, "Вывоз твёрдых коммунальных отходов"),
]

# The facility catalogue as a tree: (code, name, unit, wgroup, hidden, [children]) for groups and
# (code, name, unit, wgroup, hidden, measures) for facilities with measures, a measure being
# (name, unit 1, unit 2, recommended times a year).
M = "measures"
FACILITY_TREE = [
    ("1", "Содержание помещений общего пользования", "", "2", 0, [
        ("1.1", "Уборка подъездов", "", "2", 0, [
            ("1.1.1", "Влажное подметание лестничных площадок и маршей", "руб./кв.м", "2", 0, M, [
                ("Подметание нижних трёх этажей", "кв.м", "", 104),
                ("Подметание выше третьего этажа", "кв.м", "", 52)]),
            ("1.1.2", "Мытьё лестничных площадок и маршей", "руб./кв.м", "2", 0, M, [
                ("Мытьё полов", "кв.м", "", 12),
                ("Мытьё окон", "кв.м", "", 2),
                ("Влажная протирка перил и дверей", "кв.м", "", 12)]),
        ]),
        ("1.2", "Дератизация и дезинсекция", "руб./кв.м", "2", 0, M, [
            ("Дератизация подвалов", "кв.м", "", 12),
            ("Дезинсекция подвалов", "кв.м", "", 4)]),
    ]),
    ("2", "Уборка придомовой территории", "", "2", 0, [
        ("2.1", "Уборка в тёплый период", "руб./кв.м", "2", 0, M, [
            ("Подметание территории", "кв.м", "", 182),
            ("Уборка газонов", "кв.м", "", 52),
            ("Выкашивание газонов", "кв.м", "", 3)]),
        ("2.2", "Уборка в холодный период", "руб./кв.м", "2", 0, M, [
            ("Сдвигание свежевыпавшего снега", "кв.м", "", 104),
            ("Посыпка территории песком", "кв.м", "", 52),
            ("Очистка кровли от снега и наледи", "кв.м", "", 2)]),
        ("2.3", "Вывоз крупногабаритного мусора", "руб./куб.м", "2", 0, M, [
            ("Вывоз КГМ", "куб.м", "рейс", 52)]),
    ]),
    ("3", "Содержание и ремонт конструктивных элементов", "", "1", 0, [
        ("3.1", "Фундаменты и подвалы", "руб./кв.м", "1", 0, M, [
            ("Осмотр фундаментов", "шт", "", 2),
            ("Заделка трещин", "м", "", 0)]),
        ("3.2", "Стены и фасады", "", "1", 0, [
            ("3.2.1", "Ремонт фасадов", "руб./кв.м", "1", 0, M, [
                ("Ремонт штукатурки фасада", "кв.м", "", 0),
                ("Окраска цоколя", "кв.м", "", 1)]),
            ("3.2.2", "Герметизация швов", "руб./м", "1", 0, M, [
                ("Герметизация межпанельных швов", "м", "", 0)]),
        ]),
        ("3.3", "Кровля", "руб./кв.м", "1", 0, M, [
            ("Осмотр кровли", "кв.м", "", 2),
            ("Ремонт кровельного покрытия", "кв.м", "", 0),
            ("Очистка водосточных воронок", "шт", "", 4)]),
        ("3.4", "Окна и двери", "руб./шт", "1", 0, M, [
            ("Замена разбитых стёкол", "кв.м", "шт", 0),
            ("Ремонт входных дверей", "шт", "", 1)]),
        ("3.5", "Архивные работы прошлых лет", "", "1", 1, M, [
            ("Работы по старому перечню", "шт", "", 0)]),
    ]),
    ("4", "Внутридомовые инженерные системы", "", "1", 0, [
        ("4.1", "Холодное и горячее водоснабжение", "руб./кв.м", "1", 0, M, [
            ("Осмотр систем водоснабжения", "шт", "", 4),
            ("Замена участков трубопровода", "м", "шт", 0),
            ("Промывка системы", "куб.м", "", 1)]),
        ("4.2", "Водоотведение", "руб./кв.м", "1", 0, M, [
            ("Прочистка канализационных лежаков", "м", "", 4),
            ("Устранение засоров", "шт", "", 0)]),
        ("4.3", "Отопление", "руб./кв.м", "1", 0, M, [
            ("Гидравлическое испытание системы", "шт", "", 1),
            ("Промывка системы отопления", "куб.м", "", 1),
            ("Регулировка и наладка", "шт", "", 2)]),
        ("4.4", "Электроснабжение", "руб./кв.м", "1", 0, M, [
            ("Замена ламп освещения", "шт", "", 12),
            ("Осмотр электрощитов", "шт", "", 4),
            ("Замер сопротивления изоляции", "шт", "", 1)]),
        ("4.5", "Лифты", "руб./кв.м", "1", 0, M, [
            ("Техническое обслуживание лифтов", "шт", "мес", 12),
            ("Техническое освидетельствование", "шт", "", 1)]),
    ]),
    ("5", "Управление многоквартирным домом", "руб./кв.м", "", 0, M, [
        ("Ведение технической документации", "", "", 0),
        ("Расчёт и начисление платы", "лс", "", 12),
        ("Аварийно-диспетчерская служба", "", "", 365)]),
]

DOC_GROUPS = [
    # id, name, type, level
    (1, "Отчёты по управлению домом", 1, 0),
    (2, "Годовой отчёт управляющей организации", 1, 1),
    (3, "Акты выполненных работ", 1, 1),
    (4, "Договоры и протоколы", 1, 0),
    (5, "Договор управления", 1, 1),
    (6, "Протоколы общих собраний собственников", 1, 1),
    (7, "Учредительные документы", 2, 0),
    (8, "Устав", 2, 1),
    (9, "Свидетельства о регистрации", 2, 1),
    (10, "Финансовая отчётность", 2, 0),
    (11, "Бухгалтерский баланс", 2, 1),
    (12, "Сметы доходов и расходов", 2, 1),
    (13, "Лицензии", 2, 0),
    (14, "Лицензия на управление МКД", 2, 1),
]


def flatten_facilities():
    """Facilities in tree order with ids 1.. and comma-enclosed paths, and their measures."""
    facilities, measures = [], []
    counter = [0]

    def walk(nodes, level, path):
        for node in nodes:
            counter[0] += 1
            fid = counter[0]
            code, name, unit, wgroup, hidden = node[:5]
            fpath = path + "%d," % fid
            has_measures = len(node) == 7 and node[5] == M
            facilities.append((fid, code, name, 1 if has_measures else 0, unit if has_measures else "",
                               level, wgroup, fpath, hidden))
            if has_measures:
                for i, (mname, ed1, ed2, pp) in enumerate(node[6], 1):
                    measures.append([fid, mname, ed1, ed2, pp, i])
            else:
                walk(node[5], level + 1, fpath)

    walk(FACILITY_TREE, 1, ",")
    for i, m in enumerate(measures, 1):
        m.insert(0, i)
    return facilities, measures


# ------------------------------------------------------------------------------------------------
# Metadata of the building passport (1) and the meter readings (3)
# ------------------------------------------------------------------------------------------------

FP_COLS = ["table_id", "node_id", "node_level", "node_name", "node_ed", "table_alias",
           "field_name", "field_alias", "list_table", "list_alias", "list_id", "list_field",
           "is_field", "is_PK", "is_notnull", "is_calculated", "is_property", "is_readonly",
           "is_insonly", "value_kind", "length", "min_value", "max_value", "scale",
           "edit_format", "cast_type", "is_column", "col_caption", "col_wight", "col_vertical",
           "col_footer", "col_unhidden", "col_alclick", "is_hide"]

DATE_FORMAT = "DD.MM.YYYY"


def fp_row(table_id, node_id, level, name, alias=None, field=None, kind=0, **kw):
    lst = kw.get("list")  # (table, alias, id, field)
    row = {
        "table_id": table_id, "node_id": node_id, "node_level": level, "node_name": name,
        "node_ed": kw.get("ed"), "table_alias": alias, "field_name": field,
        "field_alias": kw.get("falias"),
        "list_table": lst[0] if lst else None, "list_alias": lst[1] if lst else None,
        "list_id": lst[2] if lst else None, "list_field": lst[3] if lst else None,
        "is_field": 1 if field else 0, "is_PK": kw.get("pk", 0),
        "is_notnull": kw.get("notnull", 0), "is_calculated": 0,
        "is_property": 1 if field and not kw.get("hidden_prop") else 0,
        "is_readonly": kw.get("ro", 0), "is_insonly": 0, "value_kind": kind,
        "length": kw.get("length", 0), "min_value": kw.get("min", 0), "max_value": kw.get("max", 0),
        "scale": kw.get("scale", 0),
        "edit_format": DATE_FORMAT if kind == 6 else None, "cast_type": 0,
        "is_column": 1 if kw.get("col") else 0, "col_caption": kw.get("col"),
        "col_wight": kw.get("width", 80), "col_vertical": 0, "col_footer": 0, "col_unhidden": 0,
        "col_alclick": 1 if kw.get("col") else 0, "is_hide": kw.get("hide", 0),
    }
    return [row[c] for c in FP_COLS]


def passport_metadata():
    n = iter(range(1, 1000))
    t = 1

    def grp(level, name):
        return fp_row(t, next(n), level, name)

    def fld(level, name, field, kind, **kw):
        return fp_row(t, next(n), level, name, "BL", field, kind, **kw)

    def coded(level, name, field, kind, table, alias, key, text, **kw):
        return fld(level, name, field, kind, list=(table, alias, key, text), falias=text, **kw)

    rows = [
        grp(0, "Общие сведения"),
        fld(1, "Код дома по ФИАС", "HOUSEGUID", 1, pk=1, notnull=1, ro=1, length=36),
        fld(1, "Населённый пункт", "addr_town", 1, ro=1, length=160),
        fld(1, "Улица", "addr_street", 1, ro=1, length=120),
        fld(1, "Номер дома", "addr_build", 1, ro=1, length=20),
        fld(1, "Почтовый индекс", "POSTALCODE", 1, length=6),
        fld(1, "Кадастровый номер", "cadastral_num", 1, length=40),
        coded(1, "Тип дома", "btype_id", 61, "Build_types", "BT", "btype_id", "btype_name",
              notnull=1),
        coded(1, "Техническое состояние", "ctype_id", 62, "Build_conditions", "BC", "ctype_id",
              "ctype_name", notnull=1),
        fld(1, "Признан аварийным", "is_emergency", 2),
        fld(1, "Дата признания аварийным", "emergency_date", 6),
        grp(0, "Конструкция"),
        fld(1, "Серия, тип проекта", "series_name", 1, length=60),
        fld(1, "Год постройки", "build_year", 3, min=1800, max=2100),
        fld(1, "Дата ввода в эксплуатацию", "commission_date", 6),
        coded(1, "Материал стен", "wmat_id", 63, "Wall_materials", "WM", "wmat_id", "wmat_name"),
        coded(1, "Тип фундамента", "ftype_id", 64, "Foundation_types", "FT", "ftype_id",
              "ftype_name"),
        coded(1, "Тип крыши", "rtype_id", 65, "Roof_types", "RT", "rtype_id", "rtype_name"),
        fld(1, "Физический износ", "wear_percent", 4, ed="%", scale=2, min=0, max=100),
        fld(1, "Год последнего капитального ремонта", "last_overhaul_year", 3, min=1900, max=2100),
        grp(0, "Количественные характеристики"),
        grp(1, "Этажность"),
        fld(2, "наибольшая", "floors_max", 3, min=1, max=200),
        fld(2, "наименьшая", "floors_min", 3, min=1, max=200),
        fld(1, "Количество подъездов", "entrances", 3, min=0, max=100),
        fld(1, "Количество квартир", "flats_count", 3, min=0, max=10000),
        fld(1, "Количество нежилых помещений", "nonres_count", 3, min=0, max=1000),
        fld(1, "Количество проживающих", "residents_count", 3, ed="чел.", min=0, max=100000),
        grp(1, "Лифты"),
        fld(2, "Наличие лифтов", "has_elevator", 2),
        fld(2, "Количество лифтов", "elevators_count", 3, min=0, max=100),
        grp(0, "Площади"),
        fld(1, "Общая площадь дома", "total_area", 4, ed="кв.м", scale=2, max=10000000),
        fld(1, "Площадь жилых помещений", "living_area", 4, ed="кв.м", scale=2, max=10000000),
        fld(1, "Площадь нежилых помещений", "nonliving_area", 4, ed="кв.м", scale=2, max=10000000),
        fld(1, "Площадь помещений общего пользования", "common_area", 4, ed="кв.м", scale=2,
            max=10000000),
        fld(1, "Площадь земельного участка", "land_area", 4, ed="кв.м", scale=2, max=10000000),
        grp(0, "Инженерные системы"),
        coded(1, "Тип отопления", "htype_id", 66, "Heating_types", "HT", "htype_id", "htype_name"),
        fld(1, "Горячее водоснабжение", "has_hot_water", 2),
        fld(1, "Газоснабжение", "has_gas", 2),
        fld(1, "Мусоропровод", "has_garbage_chute", 2),
        fld(1, "Общедомовые приборы учёта", "has_common_meters", 2),
        coded(1, "Класс энергетической эффективности", "eclass_id", 67, "Energy_classes", "EC",
              "eclass_id", "eclass_name"),
        grp(0, "Управление"),
        fld(1, "Номер договора управления", "manage_contract", 1, length=40),
        fld(1, "Дата начала управления", "manage_start_date", 6),
        fld(1, "Примечание", "build_note", 1, length=255),
    ]
    joins = "\n".join(
        "LEFT OUTER JOIN %s %s ON (%s.%s = BL.%s)" % (r[8], r[9], r[9], r[10], r[6])
        for r in rows if r[8])
    table = (1, "Buildings", "BL", "Паспорт дома", 0, joins, None, None, None, 600, 500)
    return table, rows


def readings_metadata():
    n = iter(range(1, 1000))
    t = 3

    def col(alias, field, caption, kind=0, width=80, **kw):
        return fp_row(t, next(n), 0, caption, alias, field, kind, col=caption, width=width,
                      ro=1, **kw)

    rows = [
        col("CN", "evid_id", "№", 3, 50, pk=1, notnull=1, hide=1),
        col("CN", "account_id", "Лицевой счёт", 3, 90),
        col("BL", "addr_town", "Населённый пункт", 1, 120),
        col("BL", "addr_street", "Улица", 1, 130),
        col("BL", "addr_build", "Дом", 1, 50),
        col("CN", "flat_num", "Кв.", 1, 45),
        col("CN", "ctype_id", "Тип счётчика", 68, 110,
            list=("Counter_types", "CT", "ctype_id", "ctype_name"), falias="ctype_name",
            notnull=1),
        col("CN", "count_num", "Заводской номер", 1, 100),
        col("CN", "count_code", "Шифр счётчика", 1, 80),
        col("CN", "prev_value", "Предыдущие показания", 4, 90, scale=3),
        col("CN", "prev_date", "Дата предыдущих показаний", 6, 90),
        col("CN", "evid_value", "Показания", 4, 90, scale=3),
        col("CN", "evid_date", "Дата подачи", 6, 90),
        col("CN", "org_inn", "ИНН", 1, 80, hide=1),
    ]
    joins = ("INNER JOIN Buildings BL ON (BL.HOUSEGUID = CN.HOUSEGUID)\n"
             "LEFT OUTER JOIN Counter_types CT ON (CT.ctype_id = CN.ctype_id)")
    table = (3, "Counters_evid", "CN", "Показания счётчиков", 2, joins, None, None, None, 0, 0)
    return table, rows


# ------------------------------------------------------------------------------------------------
# The data set
# ------------------------------------------------------------------------------------------------

class DataSet:
    def __init__(self, args, demo):
        self.demo = demo
        self.rng = random.Random(args.seed)
        self.ids = Ids(self.rng)
        self.n_buildings = args.buildings
        self.n_orgs = max(args.orgs, 8)
        self.n_addr = max(args.addr_objects, 8)
        self.n_requests = args.requests
        self.n_readings = args.readings

    # -- organizations -------------------------------------------------------------------------

    def make_orgs(self):
        rng = self.rng
        named = [
            # type, short name, full name (the first is the ordinary user's organization, the
            # second, with an INN beginning with 0, the administrator's)
            (1, "УК «Жилкомсервис»", "Общество с ограниченной ответственностью «Управляющая компания «Жилкомсервис»"),
            (1, "УК «Домострой»", "Общество с ограниченной ответственностью «Управляющая компания «Домострой»"),
            (1, "УК «Уютный дом»", "Общество с ограниченной ответственностью «Уютный дом»"),
            (1, "УК «Северный квартал»", "Акционерное общество «Северный квартал»"),
            (2, "ТСЖ «Рассвет»", "Товарищество собственников жилья «Рассвет»"),
            (2, "ТСЖ «Мирный»", "Товарищество собственников жилья «Мирный»"),
            (2, "ТСЖ «Набережная, 5»", "Товарищество собственников жилья «Набережная, 5»"),
            (3, "ЖК «Надежда»", "Жилищный кооператив «Надежда»"),
            (3, "ЖК «Лесной»", "Жилищный кооператив «Лесной»"),
            (4, "ЖСК «Строитель-2»", "Жилищно-строительный кооператив «Строитель-2»"),
            (4, "ЖСК «Энергетик»", "Жилищно-строительный кооператив «Энергетик»"),
            (5, "ООО «ЛифтСервис»", "Общество с ограниченной ответственностью «ЛифтСервис»"),
            (5, "ООО «Чистый город»", "Общество с ограниченной ответственностью «Чистый город»"),
            (5, "ООО «ТеплоРемонт»", "Общество с ограниченной ответственностью «ТеплоРемонт»"),
            (5, "ИП Кузнецов С. И.", "Индивидуальный предприниматель Кузнецов Сергей Иванович"),
            (5, "ИП Орлова М. П.", "Индивидуальный предприниматель Орлова Марина Петровна"),
            (5, "АО «Озёрская теплосеть»", "Акционерное общество «Озёрская теплосеть»"),
            (5, "МУП «Водоканал»", "Муниципальное унитарное предприятие «Водоканал» г. Озёрска"),
            (5, "ПАО «Энергосбыт»", "Публичное акционерное общество «Приозёрский энергосбыт»"),
            (5, "ООО «Газсервис»", "Общество с ограниченной ответственностью «Газсервис»"),
            (0, "ООО «Расчётный центр»", "Общество с ограниченной ответственностью «Единый расчётный центр»"),
        ]
        orgs = []
        used = set()
        for i in range(self.n_orgs):
            if i < len(named):
                otype, name, full = named[i]
            else:
                otype = rng.choice([1, 1, 2, 3, 4, 5, 5, 5])
                kind = dict(ORG_TYPES)[otype]
                label = "Организация %d" % (i + 1)
                name = "%s «%s»" % (kind if otype else "ООО", label)
                full = "%s «%s»" % (dict(ORG_TYPES)[otype] if otype else "Общество", label)
            person = name.startswith("ИП ")
            while True:
                if i == 1:
                    first = "02" + "%07d" % rng.randrange(10 ** 7)   # begins with 0
                else:
                    first = "35" + "%07d" % rng.randrange(10 ** 7)
                inn = make_inn12(first + "%d" % rng.randrange(10)) if person else make_inn10(first)
                if inn not in used:
                    used.add(inn)
                    break
            orgs.append({"inn": inn, "type": otype, "name": name[:60], "full": full[:160],
                         "person": person})
        return orgs

    # -- address register ----------------------------------------------------------------------

    def make_addr(self):
        """Returns (objects, places) where places are the objects buildings stand on."""
        ids = self.ids
        objs = []

        def add(level, name, short, parent=None, offname=None):
            o = {"guid": ids.guid(), "level": level, "name": name, "short": short,
                 "off": offname or name, "parent": parent, "children": 0}
            if parent:
                parent["children"] += 1
            objs.append(o)
            return o

        region = add(1, "Приозёрная", "обл")
        add(1, "Северная", "обл")                       # a region without anything in it
        city = add(4, "Озёрск", "г", region)
        places = []
        budget = self.n_addr - 3
        n_city_streets = max(4, min(len(STREETS), budget // 2)) if self.demo else max(4, budget // 2)
        for i in range(n_city_streets):
            name, short = STREETS[i % len(STREETS)]
            if i >= len(STREETS):
                name = "%s %d-я" % (name, i // len(STREETS) + 1)
            places.append(add(7, name, short, city))
        budget -= n_city_streets
        districts = [add(3, "Заречный", "р-н", region), add(3, "Озёрский", "р-н", region)]
        budget -= 2
        village_names = [("Берёзовка", "с"), ("Сосновый Бор", "п"), ("Пустошь", "д"),
                         ("Луговое", "с"), ("Ключи", "д")]
        k = 0
        while budget > 0:
            district = districts[k % 2]
            if k < len(village_names):
                vname, vshort = village_names[k]
            else:
                vname, vshort = "Посёлок %d" % (k + 1), "п"
            village = add(6, vname, vshort, district)
            budget -= 1
            if vname == "Пустошь":
                k += 1
                continue                                 # no streets, no buildings: never listed
            if vname == "Сосновый Бор" or budget <= 0:
                places.append(village)                   # buildings stand on the settlement itself
            else:
                n_streets = 2 if self.demo else max(1, min(budget, 3))
                for j in range(min(n_streets, max(budget, 1))):
                    sname, sshort = VILLAGE_STREETS[(k + j) % len(VILLAGE_STREETS)]
                    places.append(add(7, sname, sshort, village))
                    budget -= 1
            k += 1
        territory = add(90, "Ромашка", "снт", districts[1])
        places.append(add(91, "Линия 1-я", "ул", territory))

        # Address parts as the address tree composes them.
        by_guid = {o["guid"]: o for o in objs}
        for o in objs:
            p = o["parent"]
            if p is None:
                o["town"] = ""
                continue
            town = p["town"]
            if o["children"] > 0:
                part = ("%s %s" % (o["name"], o["short"]) if o["level"] == 3
                        else "%s.%s" % (o["short"], o["name"]))
                town = town + ", " + part if town else part
            o["town"] = town
        del by_guid
        return objs, places

    def house_numbers(self, count):
        rng = self.rng
        result, n = [], 1
        while len(result) < count:
            result.append((str(n), n))
            r = rng.random()
            if r < 0.12:
                result.append((str(n) + rng.choice(["а", "б"]), n))
            elif r < 0.20:
                result.append(("%d/1" % n, n))
                result.append(("%d/2" % n, n))
            elif r < 0.24:
                result.append(("%dк1" % n, n))
            n += rng.choice([1, 1, 2, 2, 3])
        rng.shuffle(result)
        return result[:count]

    def make_buildings(self, places, orgs):
        rng, ids = self.rng, self.ids
        weights = [6 if p["level"] == 7 and p["parent"]["level"] == 4 else 2 for p in places]
        total = sum(weights)
        counts = [max(1, self.n_buildings * w // total) for w in weights]
        i = 0
        while sum(counts) < self.n_buildings:
            counts[i % len(counts)] += 1
            i += 1
        while sum(counts) > self.n_buildings:
            j = counts.index(max(counts))
            counts[j] -= 1
        buildings = []
        for place, cnt in zip(places, counts):
            for num, ordv in self.house_numbers(cnt):
                on_street = place["level"] in (7, 91)
                if on_street:
                    town, street, street_st = place["town"], place["name"], place["short"] + "."
                else:
                    part = "%s.%s" % (place["short"], place["name"])
                    town = place["parent"]["town"] + ", " + part if place["parent"]["town"] else part
                    street, street_st = "", ""
                floors = rng.choice([2, 3, 5, 5, 5, 9, 9, 10, 12, 16]) if place["level"] == 7 and \
                    place["parent"]["level"] == 4 else rng.choice([1, 2, 2, 3])
                entr = max(1, floors // 3 + rng.randrange(3)) if floors > 2 else rng.choice([1, 2])
                flats = entr * floors * rng.choice([2, 3, 4]) if floors > 1 else rng.choice([1, 2, 4])
                area = round(flats * rng.uniform(45, 65) * 1.2, 2)
                year = rng.randrange(1955, 2021)
                elevator = floors >= 9
                buildings.append({
                    "guid": ids.guid(), "ao": place["guid"], "town": town, "street": street,
                    "street_st": street_st, "num": num, "ord": ordv, "org": None, "index": None,
                    "floors": floors, "entr": entr, "flats": flats, "area": area, "year": year,
                    "elevator": elevator, "fias": 1 if rng.random() < 0.95 else 0,
                })
        rng.shuffle(buildings)
        # Who serves what: the user's organization most, the administrator's a good part,
        # the other managing organizations a few each; the rest is served by nobody.
        managers = [o for o in orgs if o["type"] in (1, 2, 3, 4)]
        n = len(buildings)
        share = [int(n * 0.45), int(n * 0.18)]
        pos = 0
        for k, org in enumerate(managers):
            take = share[k] if k < 2 else (max(1, n // 40) if org["type"] == 1 else 1)
            for b in buildings[pos:pos + take]:
                b["org"] = org["inn"]
            pos += take
            if pos >= n * 0.75:
                break
        code = {}
        for b in buildings:
            if b["org"]:
                code[b["org"]] = code.get(b["org"], 1000) + 1
                b["index"] = code[b["org"]]
        return buildings

    # -- writing -------------------------------------------------------------------------------

    def write(self, out):
        sql = SqlOut(out)
        rng, ids = self.rng, self.ids
        sql.line("-- Generated by portal/generator/portal_data.py; do not edit by hand.")
        sql.line("SET NAMES utf8mb4;")
        sql.line("SET foreign_key_checks = 0;")
        sql.line("SET @y = YEAR(CURDATE());")
        sql.line("START TRANSACTION;")

        # Catalogues.
        sql.insert("Org_types", ["otype_id", "otype_name"], ORG_TYPES)
        for table, (cols, rows) in SIMPLE_LISTS.items():
            sql.insert(table, list(cols), rows)
        sql.insert("Counter_types", ["ctype_id", "ctype_name", "ctype_ed"], COUNTER_TYPES)
        sql.insert("Com_resources", ["cres_id", "cres_name", "cres_ed"], COM_RESOURCES)
        sql.insert("Services", ["serv_id", "sgroup_id", "serv_name"], SERVICES)
        sql.insert("Serv_functions", ["function_id", "parent_id", "function_level", "function_name"],
                   SERV_FUNCTIONS)
        facilities, measures = flatten_facilities()
        sql.insert("Facilities", ["facility_id", "facility_code", "facility_name", "facility_type",
                                  "facility_ed", "facility_level", "wgroup", "facility_path",
                                  "is_hide"], facilities)
        sql.insert("Measures", ["measure_id", "facility_id", "measure_name", "measure_ed",
                                "measure_ed_2", "PP_opt", "measure_ord"], measures)
        sql.insert("Doc_groups", ["dgroup_id", "dgroup_name", "dgroup_type", "dgroup_level"],
                   DOC_GROUPS)
        tp_cols = ["table_id", "table_name", "table_alias", "table_note", "fixed_cols",
                   "SQL_inner", "ins_role", "edt_role", "del_role", "editor_width", "editor_height"]
        for table, rows in (passport_metadata(), readings_metadata()):
            sql.insert("Tables_properties", tp_cols, [table])
            sql.insert("Fields_properties", FP_COLS, rows)

        # Organizations.
        orgs = self.make_orgs()
        main, admin_org = orgs[0], orgs[1]
        org_rows = []
        for o in orgs:
            director = "%s %s %s" % (rng.choice(SURNAMES_M), rng.choice(NAMES_M), rng.choice(PATR_M))
            org_rows.append([
                o["inn"], o["type"], o["name"], o["full"],
                "%s обслуживает жилищный фонд г. Озёрска с %d года." % (o["name"], rng.randrange(2005, 2020)),
                "г. Озёрск, ул. %s, д. %d" % (rng.choice(STREETS)[0], rng.randrange(1, 60)),
                "г. Озёрск, ул. %s, д. %d" % (rng.choice(STREETS)[0], rng.randrange(1, 60)),
                None if o["person"] else o["inn"][:4] + "01001",
                ("3" + "%014d" % rng.randrange(10 ** 14)) if o["person"] else ("1" + "%012d" % rng.randrange(10 ** 12)),
                "Межрайонная ИФНС России № %d по Приозёрной области" % rng.randrange(1, 12),
                "%04d-%02d-%02d" % (rng.randrange(1995, 2020), rng.randrange(1, 13), rng.randrange(1, 29)),
                director, "Индивидуальный предприниматель" if o["person"] else "Генеральный директор",
                "(8352) %02d-%02d-%02d" % (rng.randrange(20, 99), rng.randrange(10, 99), rng.randrange(10, 99)),
                "", "http://org%s.example.ru" % o["inn"][-4:], "info%s@example.ru" % o["inn"][-4:],
                0, "08:00-17:00", "08:00-17:00", "08:00-17:00", "08:00-17:00", "08:00-16:00", "", "",
                "12:00-13:00",
                "Ассоциация управляющих организаций Приозёрья" if o["type"] == 1 else "", "", "",
                "г. Озёрск, ул. Ленина, д. 1" if o["type"] == 1 else "", "", "",
                "http://auo-prioz.example.ru" if o["type"] == 1 else "", "", "",
            ])
        sql.insert("Organizations", [
            "org_inn", "otype_id", "org_name", "org_full_name", "org_about", "address",
            "address_fact", "org_KPP", "OGRN", "reg_organ", "reg_date", "FIO_director",
            "JTL_director", "telephones", "FAX", "http", "email", "email_hide", "work_tyme_1",
            "work_tyme_2", "work_tyme_3", "work_tyme_4", "work_tyme_5", "work_tyme_6",
            "work_tyme_7", "work_tyme_d", "SRO1_name", "SRO2_name", "SRO3_name", "SRO1_addr",
            "SRO2_addr", "SRO3_addr", "SRO1_http", "SRO2_http", "SRO3_http"], org_rows)
        contractors = [o for o in orgs if o["type"] == 5]
        suppliers = [o for o in contractors if any(w in o["name"] for w in ("теплосеть", "Водоканал", "Энергосбыт", "Газсервис"))] or contractors

        # Users: staff of the managing organizations and residents; passwords equal logins.
        staff = [("admin", admin_org["inn"], 1, ("Администраторов", "Иван", "Петрович")),
                 ("user", main["inn"], 0, ("Смирнова", "Ольга", "Викторовна")),
                 ("dispatcher", main["inn"], 0, ("Егоров", "Павел", "Андреевич"))]
        for o in orgs[2:]:
            if o["type"] in (1, 2) and len(staff) < 6:
                staff.append(("org%s" % o["inn"][-4:], o["inn"], 0,
                              (rng.choice(SURNAMES_M), rng.choice(NAMES_M), rng.choice(PATR_M))))
        n_residents = 30 if self.demo else max(30, min(500, self.n_requests // 20))
        users = []
        for login, inn, is_admin, fio in staff:
            users.append([login, pass_hash(rng, login), user_hash(login, login), inn, is_admin,
                          fio[0], fio[1], fio[2], "+7 (900) 000-%02d-%02d" % (len(users), len(users)),
                          "%s@example.ru" % login])
        for i in range(n_residents):
            login = "resident%03d" % (i + 1)
            female = i % 2 == 1
            fam = rng.choice(SURNAMES_M) + ("а" if female else "")
            nm = rng.choice(NAMES_F if female else NAMES_M)
            pt = rng.choice(PATR_F if female else PATR_M)
            if i == 4:
                fam = nm = pt = ""                         # a resident without a name
            users.append([login, pass_hash(rng, login), user_hash(login, login), None, 0,
                          fam, nm, pt, "+7 (9%02d) %03d-%02d-%02d" % (rng.randrange(100), rng.randrange(1000), rng.randrange(100), rng.randrange(100)),
                          None])
        sql.insert("Users", ["user_login", "user_pass_hash", "user_hash", "org_inn", "is_admin",
                             "userf", "usern", "usero", "user_tel", "user_email"], users)
        user_id = {u[0]: i + 1 for i, u in enumerate(users)}
        resident_ids = [user_id[u[0]] for u in users if u[0].startswith("resident")]

        # Address register and buildings (the triggers count the buildings per address object).
        objs, places = self.make_addr()
        sql.insert("AddrObj", ["AOGUID", "AOLEVEL", "FORMALNAME", "OFFNAME", "SHORTNAME",
                               "REGIONCODE", "PARENTGUID", "POSTALCODE", "child_count"],
                   [[o["guid"], o["level"], o["name"], o["off"], o["short"],
                     "35" if o["level"] != 1 or o["name"] == "Приозёрная" else "36",
                     o["parent"]["guid"] if o["parent"] else None,
                     "1686%02d" % (k % 100) if o["level"] >= 6 else None, o["children"]]
                    for k, o in enumerate(objs)])
        buildings = self.make_buildings(places, orgs)
        b_rows = []
        for b in buildings:
            living = round(b["area"] * 0.82, 2)
            b_rows.append([
                b["guid"], b["ao"], b["town"], b["street"], b["street_st"], b["num"], b["ord"],
                "1686%02d" % rng.randrange(100), b["org"], 1, 0 if b["fias"] else 1, 1,
                2 if rng.random() > 0.05 else rng.choice([1, 3, 4]), b["index"],
                "35:24:%07d:%d" % (rng.randrange(10 ** 7), rng.randrange(1, 999)),
                rng.choice(["1-464", "111-121", "II-49", "индивидуальный", "1-335", None]),
                b["year"], "%d-%02d-%02d" % (b["year"], rng.randrange(1, 13), rng.randrange(1, 29)),
                rng.randrange(1, 7), rng.randrange(1, 5), rng.randrange(1, 4), rng.randrange(1, 5),
                rng.randrange(1, 9), b["floors"], max(1, b["floors"] - rng.choice([0, 0, 1])),
                b["entr"], b["flats"], rng.randrange(0, 5), int(b["flats"] * 2.3),
                b["area"], living, round(b["area"] * 0.05, 2), round(b["area"] * 0.13, 2),
                round(b["area"] * 1.8, 2), round(rng.uniform(5, 70), 2),
                1 if b["elevator"] else 0, b["entr"] if b["elevator"] else 0,
                1 if rng.random() < 0.6 else 0, 1 if b["floors"] >= 9 and rng.random() < 0.7 else 0,
                1 if rng.random() < 0.9 else 0, 1 if rng.random() < 0.5 else 0, 0, None,
                rng.choice([None, 2008, 2012, 2015, 2019, 2021]),
                "ДУ-%04d" % rng.randrange(10000) if b["org"] else None,
                "20%02d-%02d-01" % (rng.randrange(8, 23), rng.randrange(1, 13)) if b["org"] else None,
                None,
            ])
        sql.insert("Buildings", [
            "HOUSEGUID", "AOGUID", "addr_town", "addr_street", "addr_street_st", "addr_build",
            "addr_ord", "POSTALCODE", "org_UO_inn", "actual", "is_notfromfias", "btype_id",
            "ctype_id", "build_index_2", "cadastral_num", "series_name", "build_year",
            "commission_date", "wmat_id", "ftype_id", "rtype_id", "htype_id", "eclass_id",
            "floors_max", "floors_min", "entrances", "flats_count", "nonres_count",
            "residents_count", "total_area", "living_area", "nonliving_area", "common_area",
            "land_area", "wear_percent", "has_elevator", "elevators_count", "has_gas",
            "has_garbage_chute", "has_hot_water", "has_common_meters", "is_emergency",
            "emergency_date", "last_overhaul_year", "manage_contract", "manage_start_date",
            "build_note"], b_rows)

        def served(inn):
            return sorted((b for b in buildings if b["org"] == inn),
                          key=lambda b: (b["town"], b["street"], b["ord"], b["num"]))

        main_b, admin_b = served(main["inn"]), served(admin_org["inn"])
        free_b = [b for b in buildings if not b["org"]]

        # Flats and personal accounts of the two main organizations.
        accounts = []                                   # (inn, account, building, flat)
        acc_no = 10000000
        flats_per = 10 if self.demo else 6
        for inn, blist in ((main["inn"], main_b), (admin_org["inn"], admin_b)):
            for b in blist:
                for f in range(1, min(b["flats"], flats_per) + 1):
                    acc_no += rng.randrange(1, 7)
                    accounts.append((inn, acc_no, b, str(f)))
        sql.insert("Flats", ["HOUSEGUID", "flat_num", "flat_area"],
                   [[b["guid"], f, round(rng.uniform(28, 95), 1)] for _, _, b, f in accounts])
        sql.insert("Accounts", ["org_inn", "account_id", "HOUSEGUID", "flat_num", "debt",
                                "charged", "info_date"],
                   [[inn, a, b["guid"], f, round(rng.choice([0, 0, 0, rng.uniform(100, 20000)]), 2),
                     round(rng.uniform(1500, 6500), 2), days_ago(rng.randrange(1, 30))]
                    for inn, a, b, f in accounts])
        main_acc = [a for a in accounts if a[0] == main["inn"]]

        # Payments and balances of the user's organization.
        pay_rows, bal_rows = [], []
        for inn, a, b, f in main_acc[: (len(main_acc) if self.demo else 2000)]:
            for m in range(1, 4):
                pay_rows.append([inn, a, days_ago(30 * m + rng.randrange(10)),
                                 round(rng.uniform(1500, 6000), 2),
                                 rng.choice(["Сбербанк", "Почта России", "Касса УК", "Интернет-банк"])])
            for m in range(1, 3):
                credited = round(rng.uniform(1500, 6500), 2)
                paid = round(credited * rng.choice([1, 1, 0.5, 0]), 2)
                bal_rows.append([inn, a, Raw("LAST_DAY(CURDATE() - INTERVAL %d MONTH) - INTERVAL DAY(LAST_DAY(CURDATE() - INTERVAL %d MONTH)) - 1 DAY" % (m, m)),
                                 Raw("LAST_DAY(CURDATE() - INTERVAL %d MONTH)" % m), credited, paid,
                                 round(credited - paid, 2)])
        sql.insert("Payments", ["org_inn", "account_id", "paym_date", "paym_value", "paym_source"],
                   pay_rows)
        sql.insert("Account_balance", ["org_inn", "account_id", "beg_date", "end_date",
                                       "credited", "paid", "end_balance"], bal_rows)

        # Meters with their last accepted readings, and the readings residents submitted.
        counters, base = [], {}
        for inn, a, b, f in accounts:
            for ctype in rng.choice([[1, 2, 4], [1, 2, 4], [1, 2, 3, 4], [1, 2, 4, 5], [1, 4]]):
                code = "%d-%d" % (a % 100000, ctype)
                num = "%s%07d" % (rng.choice(["СГВ", "СХВ", "ЭЛ", "ВСКМ"]), rng.randrange(10 ** 7))
                value = round(rng.uniform(10, 900), 3)
                counters.append([inn, a, b["guid"], f, ctype, code, num,
                                 dict((t[0], t[1]) for t in COUNTER_TYPES)[ctype], value,
                                 days_ago(30 + rng.randrange(5))])
                base[(inn, a, ctype)] = (b, f, code, num, value)
        sql.insert("Counters", ["org_inn", "account_id", "HOUSEGUID", "flat_num", "ctype_id",
                                "count_code", "count_num", "count_note", "levid_value",
                                "levid_date"], counters)
        keys = list(base.keys())
        rng.shuffle(keys)
        evid = []
        for k in range(self.n_readings):
            inn, a, ctype = keys[k % len(keys)]
            b, f, code, num, value = base[(inn, a, ctype)]
            round_no = k // len(keys)
            uid = resident_ids[k % len(resident_ids)]
            evid.append([inn, a, b["guid"], f, ctype, code, num, value, days_ago(30),
                         round(value + (round_no + 1) * rng.uniform(1, 15), 3),
                         ago(round_no * 43200 + rng.randrange(1, 40000)), uid])
        sql.insert("Counters_evid", ["org_inn", "account_id", "HOUSEGUID", "flat_num", "ctype_id",
                                     "count_code", "count_num", "prev_value", "prev_date",
                                     "evid_value", "evid_date", "user_id"], evid)

        # Residents' requests and the replies.
        demands, notes = [], []
        req_acc = main_acc + [a for a in accounts if a[0] == admin_org["inn"]][:len(main_acc) // 3]
        for k in range(self.n_requests):
            inn, a, b, f = req_acc[rng.randrange(len(req_acc))]
            group = rng.choice(DEMAND_GROUPS)[0]
            age = rng.choice([30, 200, 1500, 4000, 15000, 28000, 60000, 150000, 400000])
            age += rng.randrange(600)
            status = 0 if age < 2000 or rng.random() < 0.15 else rng.choice([1, 1, 1, 2])
            text = rng.choice(DEMAND_TEXTS[group])
            if k == 0:
                text = "Прошу проверить счёт за «отопление» — указано 0'00 руб., это ошибка?"
            uid = resident_ids[k % len(resident_ids)]
            demands.append([group, ago(age), inn, a, uid, text, status, ago(age - 10 if status else age)])
            if status:
                replier = user_id["user"] if inn == main["inn"] else user_id["admin"]
                n_notes = rng.choice([1, 1, 2, 3])
                for j in range(n_notes):
                    notes.append([k + 1, replier if j % 2 == 0 else user_id.get("dispatcher", replier),
                                  rng.choice(REPLIES), ago(max(1, age - 20 - j * 15))])
        sql.insert("Demands", ["dgroup_id", "demand_date", "org_inn", "account_id", "user_id",
                               "demand_text", "demand_status", "date_upd"], demands)
        sql.insert("Demand_notes", ["demand_id", "user_id", "dnote_text", "dnote_date"], notes)

        # Announcements: some for all buildings, some for chosen ones, one expired.
        bulls = [
            ("Отключение горячей воды", "В связи с плановыми работами горячая вода будет отключена с 10:00 до 18:00.", 5, 1),
            ("Собрание собственников", "Приглашаем собственников на общее собрание в актовом зале школы № 3.", 12, 0),
            ("Поверка счётчиков", "Напоминаем о необходимости поверки индивидуальных приборов учёта.", 40, 1),
            ("Уборка снега с кровли", "Просим не оставлять автомобили у стен домов во время очистки кровли.", 3, 0),
            ("Новые реквизиты для оплаты", "С первого числа следующего месяца меняются банковские реквизиты.", 25, 1),
            ("Дезинсекция подвалов", "Проводилась дезинсекция подвальных помещений.", -10, 1),
        ]
        sql.insert("Bulletins", ["user_id", "bull_note", "bull_text", "bull_cdate", "bull_edate",
                                 "all_build"],
                   [[user_id["user"], n, t, ago(1440 * (i + 1)), days_ahead(d), ab]
                    for i, (n, t, d, ab) in enumerate(bulls)])
        bb = []
        for i, (_, _, _, ab) in enumerate(bulls):
            if not ab:
                for b in main_b[i:i + 3]:
                    bb.append([b["guid"], i + 1])
        sql.insert("Build_bulletins", ["HOUSEGUID", "bull_id"], bb)

        # Everything per building of the user's organization (and a little for the admin's).
        work_b = main_b[: (40 if self.demo else min(len(main_b), 200))]
        leaf_fac = [f for f in facilities if f[3] == 1]
        rate_rows = []
        for b in work_b[:30]:
            for f in leaf_fac:
                if rng.random() < 0.8:
                    rate_rows.append([main["inn"], b["guid"], f[0], round(rng.uniform(0.5, 4.5), 2)])
        sql.insert("Rates", ["org_UO_inn", "HOUSEGUID", "facility_id", "R1"], rate_rows)

        plan_rows = []
        for b in work_b[:20]:
            for m in measures:
                if rng.random() < 0.7:
                    pv = rng.choice([-1, round(rng.uniform(10, 900), 1), round(b["area"] * 0.1, 1)])
                    plan_rows.append([year_rel(0), main["inn"], b["guid"], m[0], m[5], pv])
                    if rng.random() < 0.5:
                        plan_rows.append([year_rel(1), main["inn"], b["guid"], m[0], m[5], pv])
        sql.insert("Plan_works", ["year", "org_UO_inn", "HOUSEGUID", "measure_id", "PP", "PV"],
                   plan_rows)

        fo_rows, fw_rows = [], []
        for b in work_b[:10]:
            pds = [main["inn"]] + [c["inn"] for c in rng.sample(contractors, 2)]
            for j, pd in enumerate(pds):
                fo_rows.append([year_rel(0), main["inn"], b["guid"], pd, 1 if j == 2 else 0])
                for m in rng.sample(measures, 6):
                    vals = []
                    for part in ("v1", "v2", "s"):
                        for month in range(1, 13):
                            on = month <= 10 and rng.random() < 0.4
                            if part == "v1":
                                vals.append(round(rng.uniform(1, 300), 2) if on and m[3] else 0)
                            elif part == "v2":
                                vals.append(round(rng.uniform(1, 10), 0) if on and m[4] else 0)
                            else:
                                vals.append(round(rng.uniform(500, 25000), 2) if on else 0)
                    fw_rows.append([year_rel(0), main["inn"], pd, b["guid"], m[0]] + vals)
        sql.insert("Fact_orgs", ["year", "org_UO_inn", "HOUSEGUID", "org_PD_inn", "deleted"], fo_rows)
        months = ["%02d" % i for i in range(1, 13)]
        sql.insert("Fact_works", ["year", "org_UO_inn", "org_PD_inn", "HOUSEGUID", "measure_id"]
                   + ["FV1_" + m for m in months] + ["FV2_" + m for m in months]
                   + ["FS_" + m for m in months], fw_rows)
        # The year before: the organization's own works in every month for the same buildings, so
        # that completion and readiness open with rows for it too (fixed values: the random data
        # above stays as it was).
        prev_fo, prev_fw = [], []
        for i, b in enumerate(work_b[:10]):
            prev_fo.append([year_rel(1), main["inn"], b["guid"], main["inn"], 0])
            for k, m in enumerate(measures[:4]):
                vals = [round(5 + (i * 7 + k * 3 + month) % 40, 2) if m[3] else 0 for month in range(1, 13)]
                vals += [1 if m[4] else 0 for month in range(1, 13)]
                vals += [round(1000 + 37.5 * ((i + k + month) % 20), 2) for month in range(1, 13)]
                prev_fw.append([year_rel(1), main["inn"], main["inn"], b["guid"], m[0]] + vals)
        sql.insert("Fact_orgs", ["year", "org_UO_inn", "HOUSEGUID", "org_PD_inn", "deleted"], prev_fo)
        sql.insert("Fact_works", ["year", "org_UO_inn", "org_PD_inn", "HOUSEGUID", "measure_id"]
                   + ["FV1_" + m for m in months] + ["FV2_" + m for m in months]
                   + ["FS_" + m for m in months], prev_fw)

        # Completed works of this year for the next buildings with a plan, in every month that has
        # ended by the time the data is loaded: with the partly reported buildings above and the
        # planned ones without works below, the readiness window's completion column shows all three
        # colours. Fixed values: the random data stays as it was.
        done_fo, done_fw = [], []
        for i, b in enumerate(work_b[10:14]):
            done_fo.append([year_rel(0), main["inn"], b["guid"], main["inn"], 0])
            for k, m in enumerate(measures[:3]):
                vals = [Raw("IF(%d < MONTH(CURDATE()), %s, 0)" % (month, round(3 + (i * 5 + k + month) % 30, 2)))
                        if m[3] else 0 for month in range(1, 13)]
                vals += [Raw("IF(%d < MONTH(CURDATE()), 1, 0)" % month) if m[4] else 0 for month in range(1, 13)]
                vals += [Raw("IF(%d < MONTH(CURDATE()), %s, 0)" % (month, round(800 + 25.0 * ((i + k + month) % 16), 2)))
                         for month in range(1, 13)]
                done_fw.append([year_rel(0), main["inn"], main["inn"], b["guid"], m[0]] + vals)
        sql.insert("Fact_orgs", ["year", "org_UO_inn", "HOUSEGUID", "org_PD_inn", "deleted"], done_fo)
        sql.insert("Fact_works", ["year", "org_UO_inn", "org_PD_inn", "HOUSEGUID", "measure_id"]
                   + ["FV1_" + m for m in months] + ["FV2_" + m for m in months]
                   + ["FS_" + m for m in months], done_fw)
        # A few buildings with last year's plan and none this year, to carry forward.
        carry_rows = []
        for i, b in enumerate(work_b[20:25]):
            for k, m in enumerate(measures[:8]):
                if (i + k) % 4 != 3:
                    carry_rows.append([year_rel(1), main["inn"], b["guid"], m[0], m[5],
                                       -1 if k % 5 == 4 else round(20 + 13.5 * ((i * 3 + k) % 11), 1)])
        sql.insert("Plan_works", ["year", "org_UO_inn", "HOUSEGUID", "measure_id", "PP", "PV"], carry_rows)

        sp_rows = []
        for b in main_b:
            sp_rows.append([b["guid"], 11, main["inn"]])
            sp_rows.append([b["guid"], 12, orgs[-1]["inn"]])
            for fid in (21, 22, 24, 25, 26):
                if rng.random() < 0.6:
                    sp_rows.append([b["guid"], fid, rng.choice(contractors)["inn"]])
            if b["elevator"]:
                sp_rows.append([b["guid"], 23, contractors[0]["inn"]])
            for fid, sup in zip((31, 33, 34, 35), suppliers * 2):
                sp_rows.append([b["guid"], fid, sup["inn"]])
        sql.insert("Serv_PD", ["HOUSEGUID", "function_id", "org_PD_INN"], sp_rows)

        # Documents of both kinds, some attached to buildings.
        doc_rows, bd_rows = [], []
        doc_names = {2: ["Годовой отчёт", "Отчёт об исполнении договора"],
                     3: ["Акт выполненных работ", "Акт осмотра"],
                     5: ["Договор управления"], 6: ["Протокол собрания"],
                     8: ["Устав"], 9: ["Свидетельство ОГРН", "Свидетельство ИНН"],
                     11: ["Бухгалтерский баланс"], 12: ["Смета доходов и расходов"],
                     14: ["Лицензия"]}
        for inn, blist in ((main["inn"], work_b), (admin_org["inn"], admin_b[:5])):
            for gid, names in doc_names.items():
                for delta in (0, 1):
                    for name in names:
                        g = ids.file_guid()
                        ext = rng.choice(["pdf", "pdf", "docx", "xlsx", "jpg"])
                        doc_rows.append([g, year_rel(delta), inn, gid, "%s %d" % (name, 2000 + rng.randrange(20, 26)),
                                         ext, rng.choice([0, 1536, 48213, 210432, 1048576]),
                                         rng.randrange(0, 40), days_ago(rng.randrange(1, 700))])
                        if gid in (2, 3, 5, 6):
                            for b in rng.sample(blist, min(len(blist), rng.choice([1, 3, 8]))):
                                bd_rows.append([b["guid"], g])
        sql.insert("Documents", ["doc_guid", "year", "org_inn", "dgroup_id", "file_name",
                                 "file_ext", "file_size", "download_count", "dtreg"], doc_rows)
        sql.insert("Build_docs", ["HOUSEGUID", "doc_guid"], bd_rows)

        sql.insert("Photo_albums", ["org_inn", "album_id", "album_note"],
                   [[main["inn"], 0, "Основной альбом"], [main["inn"], 1, "Благоустройство дворов"],
                    [main["inn"], 2, "Капитальный ремонт"]])
        photos = []
        for alb, names in ((0, ["Офис компании", "Диспетчерская"]),
                           (1, ["Детская площадка", "Новые скамейки", "Клумба"]),
                           (2, ["Ремонт кровли", "Замена лифта"])):
            for name in names:
                photos.append([ids.file_guid(), main["inn"], alb, name + ".jpg", name])
        sql.insert("Photos", ["photo_guid", "org_inn", "album_id", "photo_name", "photo_note"], photos)

        # Purchased resources of the user's organization.
        pur = []
        for delta in (1, 0):
            for cres, price in ((1, 1850.5), (2, 32.4), (3, 165.2), (4, 5.12), (6, 28.9)):
                sup = suppliers[cres % len(suppliers)]
                pur.append([cres, main["inn"], sup["inn"], "%d/%02d-ТС" % (cres, 20 + rng.randrange(6)),
                            Raw("MAKEDATE(@y - %d, 1)" % delta), Raw("MAKEDATE(@y - %d, 1) + INTERVAL 1 YEAR - INTERVAL 1 DAY" % delta),
                            round(price * (1 + 0.05 * (1 - delta)), 4),
                            round(rng.uniform(1000, 90000), 3),
                            "Постановление Региональной службы по тарифам Приозёрной области № %d-т" % rng.randrange(10, 99)])
        pur.append([5, main["inn"], suppliers[-1]["inn"], "Г-17",
                    Raw("MAKEDATE(@y - 1, 182)"), Raw("MAKEDATE(@y, 181)"), 7.25, 12000,
                    "Приказ ФАС России № 1234/22"])
        sql.insert("Pur_resources", ["cres_id", "org_UO_inn", "org_SP_inn", "doc_num", "bdate",
                                     "edate", "pres_price", "pres_volume", "act_recv"], pur)

        # Poor-quality work findings with their buildings.
        bw = [("Акт", "12/3", (0, 40), "Не убрана наледь с крыльца подъезда", 0, 1),
              ("Предписание", "ГЖИ-118", (0, 10), "Нарушение температурного режима в квартирах", 1, 0),
              ("Постановление", "45-п", (1, 120), "Несвоевременная очистка кровли от снега", 1, 1),
              ("Акт", "7", (1, 300), "Протечка кровли над квартирой 12", 0, 1)]
        sql.insert("Bad_works", ["org_INN", "doc_name", "doc_num", "doc_date", "doc_note",
                                 "adm_case", "eliminated"],
                   [[main["inn"], d, n, in_year(*age), note, adm, el] for d, n, age, note, adm, el in bw])
        sql.insert("Bworks_builds", ["bwork_id", "HOUSEGUID"],
                   [[i + 1, b["guid"]] for i in range(len(bw)) for b in work_b[i * 2:i * 2 + 2]])

        # Fee reductions, terminated contracts and yearly notes.
        rf = []
        causes = ["Авария на сетях водоснабжения", "Низкая температура горячей воды",
                  "Перебои в электроснабжении", "Недостаточная температура в квартирах"]
        for k in range(10):
            b = work_b[k % 5]
            serv = rng.choice([11, 12, 14, 15])
            delta, day = (0, rng.randrange(0, 200)) if k < 6 else (1, rng.randrange(0, 360))
            reg = in_year(delta, day)
            rf.append([main["inn"], b["guid"], k + 1, reg, str(k + 1), reg,
                       rng.randrange(1, 6), in_year(delta, day + 3), rng.choice([1, 1, 2]), serv,
                       rng.choice(causes)])
        sql.insert("Reduced_fees", ["org_UO_inn", "HOUSEGUID", "reg_num", "reg_date", "act_num",
                                    "act_date", "count_days", "elim_date", "agroup_id", "serv_id",
                                    "cause_note"], rf)
        sql.insert("Del_builds", ["HOUSEGUID", "org_UO_inn", "year", "del_note"],
                   [[free_b[0]["guid"], main["inn"], year_rel(0), "Решение общего собрания о смене управляющей организации"],
                    [free_b[1]["guid"], main["inn"], year_rel(0), "Создано ТСЖ"],
                    [free_b[2]["guid"], main["inn"], year_rel(1), "Истёк срок договора"]])
        sql.insert("Rep_notes", ["year", "org_inn", "rep_id", "rep_text"],
                   [[year_rel(1), main["inn"], 1, "Случаев снижения платы не было"],
                    [year_rel(1), main["inn"], 3, "Фактов выявления ненадлежащего качества работ не было"]])

        sql.line("COMMIT;")
        sql.line("SET foreign_key_checks = 1;")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("mode", choices=["demo", "large"])
    ap.add_argument("--buildings", type=int)
    ap.add_argument("--orgs", type=int)
    ap.add_argument("--addr-objects", type=int)
    ap.add_argument("--requests", type=int)
    ap.add_argument("--readings", type=int)
    ap.add_argument("--seed", type=int, default=20240601)
    ap.add_argument("-o", "--output")
    args = ap.parse_args()
    defaults = ({"buildings": 200, "orgs": 21, "addr_objects": 26, "requests": 60, "readings": 1500}
                if args.mode == "demo" else
                {"buildings": 20000, "orgs": 200, "addr_objects": 2000, "requests": 50000,
                 "readings": 200000})
    for k, v in defaults.items():
        if getattr(args, k) is None:
            setattr(args, k, v)
    out = open(args.output, "w", encoding="utf-8", newline="\n") if args.output else sys.stdout
    try:
        DataSet(args, demo=args.mode == "demo").write(out)
    finally:
        if args.output:
            out.close()


if __name__ == "__main__":
    main()
