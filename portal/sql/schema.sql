-- Local portal database "ostrel": every table and column Domarix reads or writes, plus the tables
-- the portal itself fills (personal accounts, flats, meters, readings, payments, balances).
--
-- Conventions:
--   * INNs are text (VARCHAR(12)): an INN may begin with 0 and must never be stored as a number.
--   * FIAS and file GUIDs are CHAR(36).
--   * Money and volumes are DECIMAL(.., 4).
--   * Facilities.facility_path lists the ancestors' ids and the facility's own id, each enclosed in
--     commas (",1,12,112,"), so a facility is matched exactly with LIKE '%,<id>,%'.
-- Loaded by portal/scripts/load-database.sh into a freshly created utf8mb4 database.

SET NAMES utf8mb4;
SET foreign_key_checks = 0;

-- ---------------------------------------------------------------------------------------------
-- Organizations and users
-- ---------------------------------------------------------------------------------------------

CREATE TABLE Org_types (
    otype_id   INT          NOT NULL,
    otype_name VARCHAR(60)  NOT NULL,
    PRIMARY KEY (otype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Organizations (
    org_inn       VARCHAR(12)  NOT NULL,
    otype_id      INT          NOT NULL DEFAULT 0,
    org_name      VARCHAR(60)  NOT NULL DEFAULT '',
    org_full_name VARCHAR(160) NOT NULL DEFAULT '',
    org_about     TEXT         NULL,
    address       VARCHAR(160) NULL,
    address_fact  VARCHAR(160) NULL,
    org_KPP       VARCHAR(9)   NULL,
    OGRN          VARCHAR(15)  NULL,
    reg_organ     VARCHAR(160) NULL,
    reg_date      DATE         NULL,
    FIO_director  VARCHAR(120) NULL,
    JTL_director  VARCHAR(60)  NULL,
    telephones    VARCHAR(160) NULL,
    FAX           VARCHAR(16)  NULL,
    http          VARCHAR(120) NULL,
    email         VARCHAR(80)  NULL,
    email_hide    TINYINT(1)   NOT NULL DEFAULT 0,
    work_tyme_1   VARCHAR(11)  NULL,
    work_tyme_2   VARCHAR(11)  NULL,
    work_tyme_3   VARCHAR(11)  NULL,
    work_tyme_4   VARCHAR(11)  NULL,
    work_tyme_5   VARCHAR(11)  NULL,
    work_tyme_6   VARCHAR(11)  NULL,
    work_tyme_7   VARCHAR(11)  NULL,
    work_tyme_d   VARCHAR(11)  NULL,
    SRO1_name     VARCHAR(160) NULL,
    SRO2_name     VARCHAR(160) NULL,
    SRO3_name     VARCHAR(160) NULL,
    SRO1_addr     VARCHAR(200) NULL,
    SRO2_addr     VARCHAR(200) NULL,
    SRO3_addr     VARCHAR(200) NULL,
    SRO1_http     VARCHAR(60)  NULL,
    SRO2_http     VARCHAR(60)  NULL,
    SRO3_http     VARCHAR(60)  NULL,
    PRIMARY KEY (org_inn),
    KEY ix_org_name (org_name),
    KEY ix_org_type (otype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Portal accounts. user_pass_hash is "pbkdf2-sha256$<iterations>$<salt-hex>$<hash-hex>"
-- (PBKDF2-HMAC-SHA256, 32-byte key). user_hash is the upper-case MD5 hex of login + password in the
-- client's 8-bit code page; the portal stores it at sign-in, and the client sends it with uploads and
-- when it leaves.
CREATE TABLE Users (
    user_id            INT          NOT NULL AUTO_INCREMENT,
    user_login         VARCHAR(64)  NOT NULL,
    user_pass_hash     VARCHAR(255) NOT NULL,
    user_hash          CHAR(32)     NULL,
    org_inn            VARCHAR(12)  NULL,
    is_admin           TINYINT(1)   NOT NULL DEFAULT 0,
    userf              VARCHAR(60)  NOT NULL DEFAULT '',
    usern              VARCHAR(60)  NOT NULL DEFAULT '',
    usero              VARCHAR(60)  NOT NULL DEFAULT '',
    user_tel           VARCHAR(40)  NULL,
    user_email         VARCHAR(80)  NULL,
    is_blocked         TINYINT(1)   NOT NULL DEFAULT 0,
    user_created       DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
    last_user_login    DATETIME     NULL,
    last_user_activity DATETIME     NULL,
    last_user_leave    DATETIME     NULL,
    PRIMARY KEY (user_id),
    UNIQUE KEY ux_user_login (user_login),
    KEY ix_user_hash (user_hash),
    KEY ix_user_org (org_inn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Address register (FIAS) and buildings
-- ---------------------------------------------------------------------------------------------

-- AOLEVEL: 1 region, 3 district, 4 city, 6 settlement, 7 street, 90 additional territory, 91 its
-- street. child_count is kept by whoever loads the register; build_count and build_count_actual
-- are kept by the triggers on Buildings.
CREATE TABLE AddrObj (
    AOGUID             CHAR(36)     NOT NULL,
    AOLEVEL            SMALLINT     NOT NULL,
    FORMALNAME         VARCHAR(120) NOT NULL,
    OFFNAME            VARCHAR(120) NULL,
    SHORTNAME          VARCHAR(10)  NOT NULL,
    REGIONCODE         CHAR(2)      NOT NULL,
    PARENTGUID         CHAR(36)     NULL,
    POSTALCODE         CHAR(6)      NULL,
    child_count        INT          NOT NULL DEFAULT 0,
    build_count        INT          NOT NULL DEFAULT 0,
    build_count_actual INT          NOT NULL DEFAULT 0,
    PRIMARY KEY (AOGUID),
    KEY ix_addr_parent (PARENTGUID, AOLEVEL, FORMALNAME),
    KEY ix_addr_level (AOLEVEL, REGIONCODE)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Build_types (
    btype_id   INT         NOT NULL,
    btype_name VARCHAR(60) NOT NULL,
    PRIMARY KEY (btype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Build_conditions (
    ctype_id   INT         NOT NULL,
    ctype_name VARCHAR(60) NOT NULL,
    PRIMARY KEY (ctype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Wall_materials (
    wmat_id   INT         NOT NULL,
    wmat_name VARCHAR(60) NOT NULL,
    PRIMARY KEY (wmat_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Roof_types (
    rtype_id   INT         NOT NULL,
    rtype_name VARCHAR(60) NOT NULL,
    PRIMARY KEY (rtype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Foundation_types (
    ftype_id   INT         NOT NULL,
    ftype_name VARCHAR(60) NOT NULL,
    PRIMARY KEY (ftype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Heating_types (
    htype_id   INT         NOT NULL,
    htype_name VARCHAR(60) NOT NULL,
    PRIMARY KEY (htype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Energy_classes (
    eclass_id   INT         NOT NULL,
    eclass_name VARCHAR(60) NOT NULL,
    PRIMARY KEY (eclass_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A building and its passport. org_UO_inn is the managing organization (NULL when nobody serves
-- the building); build_index_2 is the building's code in that organization's billing system.
CREATE TABLE Buildings (
    HOUSEGUID          CHAR(36)      NOT NULL,
    AOGUID             CHAR(36)      NOT NULL,
    addr_town          VARCHAR(160)  NOT NULL DEFAULT '',
    addr_street        VARCHAR(120)  NOT NULL DEFAULT '',
    addr_street_st     VARCHAR(20)   NOT NULL DEFAULT '',
    addr_build         VARCHAR(20)   NOT NULL DEFAULT '',
    addr_ord           INT           NOT NULL DEFAULT 0,
    POSTALCODE         CHAR(6)       NULL,
    org_UO_inn         VARCHAR(12)   NULL,
    actual             TINYINT(1)    NOT NULL DEFAULT 1,
    is_notfromfias     TINYINT(1)    NOT NULL DEFAULT 0,
    btype_id           INT           NOT NULL DEFAULT 1,
    ctype_id           INT           NOT NULL DEFAULT 2,
    build_index_2      INT           NULL,
    -- passport
    cadastral_num      VARCHAR(40)   NULL,
    series_name        VARCHAR(60)   NULL,
    build_year         SMALLINT      NULL,
    commission_date    DATE          NULL,
    wmat_id            INT           NULL,
    ftype_id           INT           NULL,
    rtype_id           INT           NULL,
    htype_id           INT           NULL,
    eclass_id          INT           NULL,
    floors_max         SMALLINT      NULL,
    floors_min         SMALLINT      NULL,
    entrances          SMALLINT      NULL,
    flats_count        INT           NULL,
    nonres_count       INT           NULL,
    residents_count    INT           NULL,
    total_area         DECIMAL(12,4) NULL,
    living_area        DECIMAL(12,4) NULL,
    nonliving_area     DECIMAL(12,4) NULL,
    common_area        DECIMAL(12,4) NULL,
    land_area          DECIMAL(12,4) NULL,
    wear_percent       DECIMAL(7,4)  NULL,
    has_elevator       TINYINT(1)    NOT NULL DEFAULT 0,
    elevators_count    SMALLINT      NULL,
    has_gas            TINYINT(1)    NOT NULL DEFAULT 0,
    has_garbage_chute  TINYINT(1)    NOT NULL DEFAULT 0,
    has_hot_water      TINYINT(1)    NOT NULL DEFAULT 1,
    has_common_meters  TINYINT(1)    NOT NULL DEFAULT 0,
    is_emergency       TINYINT(1)    NOT NULL DEFAULT 0,
    emergency_date     DATE          NULL,
    last_overhaul_year SMALLINT      NULL,
    manage_contract    VARCHAR(40)   NULL,
    manage_start_date  DATE          NULL,
    build_note         VARCHAR(255)  NULL,
    PRIMARY KEY (HOUSEGUID),
    KEY ix_build_addr (AOGUID, actual, addr_street, addr_ord, addr_build),
    KEY ix_build_org (org_UO_inn, addr_town, addr_street, addr_ord),
    KEY ix_build_index (org_UO_inn, build_index_2)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Metadata of the record inspector
-- ---------------------------------------------------------------------------------------------

CREATE TABLE Tables_properties (
    table_id      INT          NOT NULL,
    table_name    VARCHAR(64)  NOT NULL,
    table_alias   VARCHAR(10)  NOT NULL,
    table_note    VARCHAR(255) NULL,
    fixed_cols    SMALLINT     NOT NULL DEFAULT 0,
    SQL_inner     TEXT         NULL,
    ins_role      VARCHAR(40)  NULL,
    edt_role      VARCHAR(40)  NULL,
    del_role      VARCHAR(40)  NULL,
    editor_width  SMALLINT     NOT NULL DEFAULT 0,
    editor_height SMALLINT     NOT NULL DEFAULT 0,
    PRIMARY KEY (table_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- value_kind: 0 read-only, 1 text, 2 yes/no, 3 integer, 4 decimal, 6 date, 10 organization,
-- 11 look-up, 61..100 coded list (list_table/list_alias/list_id/list_field).
CREATE TABLE Fields_properties (
    table_id      INT          NOT NULL,
    node_id       SMALLINT     NOT NULL,
    node_level    SMALLINT     NOT NULL DEFAULT 0,
    node_name     VARCHAR(160) NOT NULL DEFAULT '',
    node_ed       VARCHAR(20)  NULL,
    table_alias   VARCHAR(10)  NULL,
    field_name    VARCHAR(64)  NULL,
    field_alias   VARCHAR(64)  NULL,
    list_table    VARCHAR(64)  NULL,
    list_alias    VARCHAR(10)  NULL,
    list_id       VARCHAR(64)  NULL,
    list_field    VARCHAR(64)  NULL,
    is_field      TINYINT(1)   NOT NULL DEFAULT 0,
    is_PK         TINYINT(1)   NOT NULL DEFAULT 0,
    is_notnull    TINYINT(1)   NOT NULL DEFAULT 0,
    is_calculated TINYINT(1)   NOT NULL DEFAULT 0,
    is_property   TINYINT(1)   NOT NULL DEFAULT 0,
    is_readonly   TINYINT(1)   NOT NULL DEFAULT 0,
    is_insonly    TINYINT(1)   NOT NULL DEFAULT 0,
    value_kind    SMALLINT     NOT NULL DEFAULT 0,
    length        INT          NOT NULL DEFAULT 0,
    min_value     BIGINT       NOT NULL DEFAULT 0,
    max_value     BIGINT       NOT NULL DEFAULT 0,
    scale         SMALLINT     NOT NULL DEFAULT 0,
    edit_format   VARCHAR(30)  NULL,
    cast_type     SMALLINT     NOT NULL DEFAULT 0,
    is_column     TINYINT(1)   NOT NULL DEFAULT 0,
    col_caption   VARCHAR(120) NULL,
    col_wight     SMALLINT     NOT NULL DEFAULT 80,
    col_vertical  TINYINT(1)   NOT NULL DEFAULT 0,
    col_footer    SMALLINT     NOT NULL DEFAULT 0,
    col_unhidden  TINYINT(1)   NOT NULL DEFAULT 0,
    col_alclick   TINYINT(1)   NOT NULL DEFAULT 0,
    is_hide       TINYINT(1)   NOT NULL DEFAULT 0,
    PRIMARY KEY (table_id, node_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Service organizations of a building
-- ---------------------------------------------------------------------------------------------

-- function_level: 0 section, 1 subsection, 2 function that takes an organization.
CREATE TABLE Serv_functions (
    function_id    INT          NOT NULL,
    parent_id      INT          NULL,
    function_name  VARCHAR(200) NOT NULL,
    function_level SMALLINT     NOT NULL DEFAULT 2,
    PRIMARY KEY (function_id),
    KEY ix_sf_parent (parent_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Serv_PD (
    HOUSEGUID   CHAR(36)    NOT NULL,
    function_id INT         NOT NULL,
    org_PD_INN  VARCHAR(12) NOT NULL,
    PRIMARY KEY (HOUSEGUID, function_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Facility and measure catalogue, tariffs, plans and completed works
-- ---------------------------------------------------------------------------------------------

-- facility_type: 0 group, 1 facility with a tariff and measures. wgroup: '1' works, '2' services.
-- Ids are given in tree order (each facility after its parent and before the next sibling).
CREATE TABLE Facilities (
    facility_id    INT          NOT NULL,
    facility_code  VARCHAR(20)  NOT NULL DEFAULT '',
    facility_name  VARCHAR(200) NOT NULL,
    facility_type  SMALLINT     NOT NULL DEFAULT 0,
    facility_ed    VARCHAR(20)  NOT NULL DEFAULT '',
    facility_level SMALLINT     NOT NULL DEFAULT 1,
    wgroup         VARCHAR(2)   NOT NULL DEFAULT '',
    facility_path  VARCHAR(255) NOT NULL,
    is_hide        TINYINT(1)   NOT NULL DEFAULT 0,
    PRIMARY KEY (facility_id),
    KEY ix_fc_level (facility_level, is_hide)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Measures (
    measure_id   INT          NOT NULL,
    facility_id  INT          NOT NULL,
    measure_name VARCHAR(255) NOT NULL,
    measure_ed   VARCHAR(20)  NOT NULL DEFAULT '',
    measure_ed_2 VARCHAR(20)  NOT NULL DEFAULT '',
    PP_opt       INT          NOT NULL DEFAULT 0,
    measure_ord  INT          NOT NULL DEFAULT 0,
    PRIMARY KEY (measure_id),
    KEY ix_ms_facility (facility_id, measure_ord)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Rates (
    org_UO_inn  VARCHAR(12)   NOT NULL,
    HOUSEGUID   CHAR(36)      NOT NULL,
    facility_id INT           NOT NULL,
    R1          DECIMAL(15,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (org_UO_inn, HOUSEGUID, facility_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- PP: planned times a year; PV: planned volume, -1 = as needed.
CREATE TABLE Plan_works (
    year       SMALLINT      NOT NULL,
    org_UO_inn VARCHAR(12)   NOT NULL,
    HOUSEGUID  CHAR(36)      NOT NULL,
    measure_id INT           NOT NULL,
    PP         INT           NOT NULL DEFAULT 0,
    PV         DECIMAL(19,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (year, org_UO_inn, HOUSEGUID, measure_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Contractors that report completed works of a building and year.
CREATE TABLE Fact_orgs (
    year       SMALLINT    NOT NULL,
    org_UO_inn VARCHAR(12) NOT NULL,
    HOUSEGUID  CHAR(36)    NOT NULL,
    org_PD_inn VARCHAR(12) NOT NULL,
    deleted    TINYINT(1)  NOT NULL DEFAULT 0,
    PRIMARY KEY (year, org_UO_inn, HOUSEGUID, org_PD_inn)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Completed works per month: volume 1, volume 2 and costs.
CREATE TABLE Fact_works (
    year       SMALLINT      NOT NULL,
    org_UO_inn VARCHAR(12)   NOT NULL,
    org_PD_inn VARCHAR(12)   NOT NULL,
    HOUSEGUID  CHAR(36)      NOT NULL,
    measure_id INT           NOT NULL,
    FV1_01 DECIMAL(19,4) NOT NULL DEFAULT 0, FV1_02 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV1_03 DECIMAL(19,4) NOT NULL DEFAULT 0, FV1_04 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV1_05 DECIMAL(19,4) NOT NULL DEFAULT 0, FV1_06 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV1_07 DECIMAL(19,4) NOT NULL DEFAULT 0, FV1_08 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV1_09 DECIMAL(19,4) NOT NULL DEFAULT 0, FV1_10 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV1_11 DECIMAL(19,4) NOT NULL DEFAULT 0, FV1_12 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV2_01 DECIMAL(19,4) NOT NULL DEFAULT 0, FV2_02 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV2_03 DECIMAL(19,4) NOT NULL DEFAULT 0, FV2_04 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV2_05 DECIMAL(19,4) NOT NULL DEFAULT 0, FV2_06 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV2_07 DECIMAL(19,4) NOT NULL DEFAULT 0, FV2_08 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV2_09 DECIMAL(19,4) NOT NULL DEFAULT 0, FV2_10 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FV2_11 DECIMAL(19,4) NOT NULL DEFAULT 0, FV2_12 DECIMAL(19,4) NOT NULL DEFAULT 0,
    FS_01  DECIMAL(19,4) NOT NULL DEFAULT 0, FS_02  DECIMAL(19,4) NOT NULL DEFAULT 0,
    FS_03  DECIMAL(19,4) NOT NULL DEFAULT 0, FS_04  DECIMAL(19,4) NOT NULL DEFAULT 0,
    FS_05  DECIMAL(19,4) NOT NULL DEFAULT 0, FS_06  DECIMAL(19,4) NOT NULL DEFAULT 0,
    FS_07  DECIMAL(19,4) NOT NULL DEFAULT 0, FS_08  DECIMAL(19,4) NOT NULL DEFAULT 0,
    FS_09  DECIMAL(19,4) NOT NULL DEFAULT 0, FS_10  DECIMAL(19,4) NOT NULL DEFAULT 0,
    FS_11  DECIMAL(19,4) NOT NULL DEFAULT 0, FS_12  DECIMAL(19,4) NOT NULL DEFAULT 0,
    PRIMARY KEY (year, org_UO_inn, HOUSEGUID, org_PD_inn, measure_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Documents and photos (the files themselves live in the portal's file area)
-- ---------------------------------------------------------------------------------------------

-- dgroup_type: 1 documents shown on building pages, 2 organization documents.
-- dgroup_level: 0 section, 1 group of the section listed before it (ids follow the display order).
CREATE TABLE Doc_groups (
    dgroup_id    INT          NOT NULL,
    dgroup_name  VARCHAR(200) NOT NULL,
    dgroup_type  SMALLINT     NOT NULL,
    dgroup_level SMALLINT     NOT NULL DEFAULT 1,
    PRIMARY KEY (dgroup_id),
    KEY ix_dg_type (dgroup_type, dgroup_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Documents (
    doc_guid       CHAR(36)     NOT NULL,
    year           SMALLINT     NOT NULL,
    org_inn        VARCHAR(12)  NOT NULL,
    dgroup_id      INT          NOT NULL,
    file_name      VARCHAR(255) NOT NULL DEFAULT '',
    file_ext       VARCHAR(20)  NOT NULL DEFAULT '',
    file_size      INT          NOT NULL DEFAULT 0,
    download_count INT          NOT NULL DEFAULT 0,
    dtreg          DATETIME     NULL,
    PRIMARY KEY (doc_guid),
    KEY ix_doc_org_year (org_inn, year, file_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Build_docs (
    HOUSEGUID CHAR(36) NOT NULL,
    doc_guid  CHAR(36) NOT NULL,
    PRIMARY KEY (HOUSEGUID, doc_guid),
    KEY ix_bd_doc (doc_guid),
    CONSTRAINT fk_bd_doc FOREIGN KEY (doc_guid) REFERENCES Documents (doc_guid) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Albums are numbered per organization; 0 is the default album.
CREATE TABLE Photo_albums (
    org_inn    VARCHAR(12)  NOT NULL,
    album_id   INT          NOT NULL,
    album_note VARCHAR(200) NOT NULL DEFAULT '',
    PRIMARY KEY (org_inn, album_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Photos (
    photo_guid CHAR(36)     NOT NULL,
    org_inn    VARCHAR(12)  NOT NULL,
    album_id   INT          NOT NULL DEFAULT 0,
    photo_name VARCHAR(255) NOT NULL DEFAULT '',
    photo_note VARCHAR(255) NOT NULL DEFAULT '',
    photo_date DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (photo_guid),
    KEY ix_ph_org (org_inn, album_id, photo_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Purchased utility resources
-- ---------------------------------------------------------------------------------------------

CREATE TABLE Com_resources (
    cres_id   INT         NOT NULL,
    cres_name VARCHAR(80) NOT NULL,
    cres_ed   VARCHAR(20) NOT NULL DEFAULT '',
    PRIMARY KEY (cres_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Pur_resources (
    pres_id     INT           NOT NULL AUTO_INCREMENT,
    cres_id     INT           NOT NULL,
    org_UO_inn  VARCHAR(12)   NOT NULL,
    org_SP_inn  VARCHAR(12)   NOT NULL,
    doc_num     VARCHAR(30)   NOT NULL DEFAULT '',
    bdate       DATE          NULL,
    edate       DATE          NULL,
    pres_price  DECIMAL(15,4) NOT NULL DEFAULT 0,
    pres_volume DECIMAL(19,4) NOT NULL DEFAULT 0,
    act_recv    VARCHAR(160)  NULL,
    PRIMARY KEY (pres_id),
    KEY ix_pr_org (org_UO_inn, bdate, edate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Poor-quality work findings
-- ---------------------------------------------------------------------------------------------

CREATE TABLE Bad_works (
    bwork_id   INT          NOT NULL AUTO_INCREMENT,
    org_INN    VARCHAR(12)  NOT NULL,
    doc_name   VARCHAR(60)  NOT NULL DEFAULT '',
    doc_num    VARCHAR(30)  NOT NULL DEFAULT '',
    doc_date   DATE         NULL,
    doc_note   VARCHAR(255) NOT NULL DEFAULT '',
    doc_guid   VARCHAR(36)  NOT NULL DEFAULT '',
    file_name  VARCHAR(255) NOT NULL DEFAULT '',
    file_ext   VARCHAR(20)  NOT NULL DEFAULT '',
    file_size  INT          NOT NULL DEFAULT 0,
    adm_case   TINYINT(1)   NOT NULL DEFAULT 0,
    eliminated TINYINT(1)   NOT NULL DEFAULT 0,
    PRIMARY KEY (bwork_id),
    KEY ix_bw_org (org_INN, doc_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Bworks_builds (
    bwork_id  INT      NOT NULL,
    HOUSEGUID CHAR(36) NOT NULL,
    PRIMARY KEY (bwork_id, HOUSEGUID),
    CONSTRAINT fk_bb_bwork FOREIGN KEY (bwork_id) REFERENCES Bad_works (bwork_id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Fee reductions, terminated contracts and the yearly notes of the registers
-- ---------------------------------------------------------------------------------------------

CREATE TABLE Serv_groups (
    sgroup_id   INT         NOT NULL,
    sgroup_name VARCHAR(80) NOT NULL,
    PRIMARY KEY (sgroup_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Services (
    serv_id   INT          NOT NULL,
    sgroup_id INT          NOT NULL,
    serv_name VARCHAR(120) NOT NULL,
    PRIMARY KEY (serv_id),
    KEY ix_sv_group (sgroup_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Applicants of a fee reduction: 1 owner, 2 resource supplier.
CREATE TABLE Appl_groups (
    agroup_id   INT         NOT NULL,
    agroup_name VARCHAR(60) NOT NULL,
    PRIMARY KEY (agroup_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The reporting year of a case is the year of its application date.
CREATE TABLE Reduced_fees (
    org_UO_inn VARCHAR(12)  NOT NULL,
    HOUSEGUID  CHAR(36)     NOT NULL,
    reg_num    INT          NOT NULL,
    reg_date   DATE         NOT NULL,
    year       SMALLINT     AS (YEAR(reg_date)) PERSISTENT,
    act_num    VARCHAR(30)  NOT NULL DEFAULT '',
    act_date   DATE         NULL,
    count_days INT          NOT NULL DEFAULT 1,
    elim_date  DATE         NULL,
    agroup_id  INT          NOT NULL DEFAULT 1,
    serv_id    INT          NOT NULL,
    cause_note VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (org_UO_inn, HOUSEGUID, reg_num),
    KEY ix_rf_year (org_UO_inn, year, HOUSEGUID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Del_builds (
    HOUSEGUID  CHAR(36)     NOT NULL,
    org_UO_inn VARCHAR(12)  NOT NULL,
    year       SMALLINT     NOT NULL,
    del_note   VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (HOUSEGUID, org_UO_inn, year),
    KEY ix_db_org (org_UO_inn, year)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- rep_id: 1 fee reductions, 2 terminated contracts, 3 poor-quality work findings.
CREATE TABLE Rep_notes (
    year     SMALLINT     NOT NULL,
    org_inn  VARCHAR(12)  NOT NULL,
    rep_id   SMALLINT     NOT NULL,
    rep_text VARCHAR(255) NOT NULL DEFAULT '',
    PRIMARY KEY (year, org_inn, rep_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------------------------
-- Residents: flats, personal accounts, requests, announcements
-- ---------------------------------------------------------------------------------------------

CREATE TABLE Flats (
    HOUSEGUID  CHAR(36)      NOT NULL,
    flat_num   VARCHAR(20)   NOT NULL,
    flat_area  DECIMAL(10,4) NULL,
    deleted    TINYINT(1)    NOT NULL DEFAULT 0,
    date_upd   DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (HOUSEGUID, flat_num)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- A personal account of an organization. debt and charged come from the billing system as of
-- info_date.
CREATE TABLE Accounts (
    org_inn    VARCHAR(12)   NOT NULL,
    account_id BIGINT        NOT NULL,
    HOUSEGUID  CHAR(36)      NOT NULL,
    flat_num   VARCHAR(20)   NOT NULL DEFAULT '',
    debt       DECIMAL(15,4) NOT NULL DEFAULT 0,
    charged    DECIMAL(15,4) NOT NULL DEFAULT 0,
    info_date  DATE          NULL,
    deleted    TINYINT(1)    NOT NULL DEFAULT 0,
    date_upd   DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (org_inn, account_id),
    KEY ix_acc_build (HOUSEGUID, flat_num)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Payments (
    paym_id     BIGINT        NOT NULL AUTO_INCREMENT,
    org_inn     VARCHAR(12)   NOT NULL,
    account_id  BIGINT        NOT NULL,
    paym_date   DATE          NOT NULL,
    paym_value  DECIMAL(15,4) NOT NULL,
    paym_source VARCHAR(60)   NOT NULL DEFAULT '',
    date_imp    DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (paym_id),
    UNIQUE KEY ux_paym (org_inn, account_id, paym_date, paym_value, paym_source)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Account_balance (
    org_inn     VARCHAR(12)   NOT NULL,
    account_id  BIGINT        NOT NULL,
    beg_date    DATE          NOT NULL,
    end_date    DATE          NOT NULL,
    credited    DECIMAL(15,4) NOT NULL DEFAULT 0,
    paid        DECIMAL(15,4) NOT NULL DEFAULT 0,
    end_balance DECIMAL(15,4) NOT NULL DEFAULT 0,
    date_imp    DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
    PRIMARY KEY (org_inn, account_id, beg_date, end_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Meter types: 1 cold water, 2 hot water, 3 heat, 4 electricity, 5 sewage.
CREATE TABLE Counter_types (
    ctype_id   INT         NOT NULL,
    ctype_name VARCHAR(60) NOT NULL,
    ctype_ed   VARCHAR(20) NOT NULL DEFAULT '',
    PRIMARY KEY (ctype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Meters of the personal accounts, replaced per organization by every meter import; levid_* is
-- the last reading the billing system accepted.
CREATE TABLE Counters (
    counter_id  BIGINT        NOT NULL AUTO_INCREMENT,
    org_inn     VARCHAR(12)   NOT NULL,
    account_id  BIGINT        NOT NULL,
    HOUSEGUID   CHAR(36)      NOT NULL,
    flat_num    VARCHAR(20)   NOT NULL DEFAULT '',
    ctype_id    INT           NOT NULL,
    count_code  VARCHAR(20)   NOT NULL DEFAULT '',
    count_num   VARCHAR(30)   NOT NULL DEFAULT '',
    count_note  VARCHAR(80)   NOT NULL DEFAULT '',
    levid_value DECIMAL(15,4) NULL,
    levid_date  DATE          NULL,
    date_imp    DATETIME      NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (counter_id),
    KEY ix_cnt_acc (org_inn, account_id, ctype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Readings residents submit through the portal (shown by the meter readings window).
CREATE TABLE Counters_evid (
    evid_id    BIGINT        NOT NULL AUTO_INCREMENT,
    org_inn    VARCHAR(12)   NOT NULL,
    account_id BIGINT        NOT NULL,
    HOUSEGUID  CHAR(36)      NOT NULL,
    flat_num   VARCHAR(20)   NOT NULL DEFAULT '',
    ctype_id   INT           NOT NULL,
    count_code VARCHAR(20)   NOT NULL DEFAULT '',
    count_num  VARCHAR(30)   NOT NULL DEFAULT '',
    prev_value DECIMAL(15,4) NULL,
    prev_date  DATE          NULL,
    evid_value DECIMAL(15,4) NOT NULL,
    evid_date  DATETIME      NOT NULL,
    user_id    INT           NULL,
    PRIMARY KEY (evid_id),
    KEY ix_ev_org (org_inn, ctype_id, evid_date),
    KEY ix_ev_acc (org_inn, account_id, ctype_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Demand_groups (
    dgroup_id   INT         NOT NULL,
    dgroup_name VARCHAR(80) NOT NULL,
    PRIMARY KEY (dgroup_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- demand_status: 0 not read, 1 read (answered), 2 closed by the applicant.
CREATE TABLE Demands (
    demand_id     INT         NOT NULL AUTO_INCREMENT,
    dgroup_id     INT         NOT NULL,
    demand_date   DATETIME    NOT NULL,
    org_inn       VARCHAR(12) NOT NULL,
    account_id    BIGINT      NOT NULL DEFAULT 0,
    user_id       INT         NOT NULL,
    demand_text   TEXT        NOT NULL,
    demand_status SMALLINT    NOT NULL DEFAULT 0,
    date_upd      DATETIME    NULL,
    PRIMARY KEY (demand_id),
    KEY ix_dm_org (org_inn, demand_status, demand_date),
    KEY ix_dm_acc (org_inn, account_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Demand_notes (
    dnote_id   INT      NOT NULL AUTO_INCREMENT,
    demand_id  INT      NOT NULL,
    user_id    INT      NOT NULL,
    dnote_text TEXT     NOT NULL,
    dnote_date DATETIME NOT NULL,
    PRIMARY KEY (dnote_id),
    KEY ix_dn_demand (demand_id, dnote_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- all_build is 1 exactly when the announcement has no rows in Build_bulletins.
CREATE TABLE Bulletins (
    bull_id    INT          NOT NULL AUTO_INCREMENT,
    user_id    INT          NOT NULL,
    bull_note  VARCHAR(255) NOT NULL DEFAULT '',
    bull_text  TEXT         NOT NULL,
    bull_cdate DATETIME     NOT NULL,
    bull_edate DATE         NOT NULL,
    all_build  TINYINT(1)   NOT NULL DEFAULT 1,
    PRIMARY KEY (bull_id),
    KEY ix_bl_edate (bull_edate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE Build_bulletins (
    HOUSEGUID CHAR(36) NOT NULL,
    bull_id   INT      NOT NULL,
    PRIMARY KEY (HOUSEGUID, bull_id),
    KEY ix_bb_bull (bull_id),
    CONSTRAINT fk_bb_bull FOREIGN KEY (bull_id) REFERENCES Bulletins (bull_id) ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

SET foreign_key_checks = 1;
